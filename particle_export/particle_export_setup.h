#pragma once
// The Particle Export tab's settings: what to export, where, which frames,
// and the per-item header settings; with the tab's saved block.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "host/setting_rows.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "particle_export/particle_file_settings.h"

namespace kestrano::particle_export {

inline constexpr const char *kParticleExportBlock = "VX_ParticleExport";

struct ParticleExportSetup {
    ParticleExportSetup();
    /// The defaults, with the host's "Content" folder and preview range where
    /// the host gives them (0 to 60 otherwise).
    static ParticleExportSetup withHostDefaults();

    KhItemId selectedItem = KH_NO_ITEM;
    core::StringSetting Dir;
    core::StringSetting Name;
    std::int32_t Padding = 0;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 0;
    std::int32_t IncFrame = 0;
    std::int32_t VertexExport = 0;
    /// Header settings per item, in creation order; records are never removed.
    std::vector<std::unique_ptr<ParticleFileSettings>> settings;
    /// The record of `selectedItem`, owned by `settings`; null without a selection.
    ParticleFileSettings *current = nullptr;

    /// The first record for `item` in list order, or null.
    ParticleFileSettings *findSettings(KhItemId item) const;
    /// The first record for `item`, or a new one with the defaults (its fluid
    /// name the tab's `Name` now) appended.
    ParticleFileSettings &settingsFor(KhItemId item);

    /// The inner block: tag, keys, one group per record, "End".
    void save(host::BlockWriter &writer) const;
    /// Reads the inner block from its tag; a first line that is not the tag
    /// starts the older positional layout instead.
    void load(host::BlockReader &reader, const KhLoadState &state);
    /// The older positional layout from its first item on.
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

private:
    void loadPositionalValues(host::BlockReader &reader);
    /// One record's group up to its "End"; false when the input ended first
    /// or the group's first line is "End" (then the block's own).
    bool loadGroup(host::BlockReader &reader);
};

/// The tab's own settings, one row each; the block holds them in this order.
namespace export_settings {
using Row = host::SettingRow<ParticleExportSetup>;
using host::member;
inline constexpr Row kDir{"Dir", member<&ParticleExportSetup::Dir>, "Directory", {}, {}, 0};
inline constexpr Row kName{"Name", member<&ParticleExportSetup::Name>, "Name", {}, {}, 1};
inline constexpr Row kPadding{"Padding", member<&ParticleExportSetup::Padding>, "Padding", {1, 10, 1}, 5, 2};
inline constexpr Row kStartFrame{"StartFrame", member<&ParticleExportSetup::StartFrame>, "Start Frame", {}, 0, 3};
inline constexpr Row kEndFrame{"EndFrame", member<&ParticleExportSetup::EndFrame>, "End Frame", {}, 60, 4};
inline constexpr Row kIncFrame{"IncFrame", member<&ParticleExportSetup::IncFrame>, "Inc Frame", {1, 10, 1}, 1, 5};
inline constexpr Row kVertexExport{
    "VertexExport", member<&ParticleExportSetup::VertexExport>, "Export vertices of ", {}, 0};
inline constexpr Row kRows[] = {kDir, kName, kPadding, kStartFrame, kEndFrame, kIncFrame, kVertexExport};
/// Saved after the rows above as the item exported, or 0.
inline constexpr Row kVertexItem{"VertexItem", member<&ParticleExportSetup::selectedItem>};
}  // namespace export_settings

}  // namespace kestrano::particle_export

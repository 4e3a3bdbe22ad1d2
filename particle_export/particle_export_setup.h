#pragma once
// The Particle Export tab's settings: what to export, where, which frames,
// and the per-item header settings; with the tab's saved block.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "particle_export/particle_file_settings.h"

namespace kestrano::particle_export {

inline constexpr const char *kParticleExportBlock = "VX_ParticleExport";

struct ParticleExportSetup {
    /// The defaults, with the host's "Content" folder and preview range where
    /// the host gives them (0 to 60 otherwise).
    static ParticleExportSetup withHostDefaults();

    KhItemId selectedItem = KH_NO_ITEM;
    core::StringSetting Dir;
    core::StringSetting Name;
    std::int32_t Padding = 5;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 60;
    std::int32_t IncFrame = 1;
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

}  // namespace kestrano::particle_export

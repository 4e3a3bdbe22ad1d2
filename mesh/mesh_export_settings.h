#pragma once
// What the Mesh Export tab keeps: the object, where its frames go and how
// they are named, the frame range and what each frame carries.

#include <cstdint>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "host/setting_rows.h"
#include "hostapi/scene.h"

namespace kestrano::mesh {

struct MeshExportSettings {
    MeshExportSettings();

    KhItemId Item = KH_NO_ITEM;
    core::StringSetting Dir;
    core::StringSetting Name;
    std::int32_t Padding = 0;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 0;
    std::int32_t IncFrame = 0;
    std::int32_t TextureExport = 0;
    std::int32_t VelocityExport = 0;
    std::int32_t RecalcVelocity = 0;
    std::int32_t NumFluids = 0;
};

/// The tab's settings, one row each, in saved order.
namespace mesh_export_settings {
using Row = host::SettingRow<MeshExportSettings>;
using host::member;
inline constexpr Row kItem{"Item", member<&MeshExportSettings::Item>, "Item"};
inline constexpr Row kDir{"Dir", member<&MeshExportSettings::Dir>, "Directory"};
inline constexpr Row kName{"Name", member<&MeshExportSettings::Name>, "Name"};
inline constexpr Row kPadding{"Padding", member<&MeshExportSettings::Padding>, "Padding", {1, 10, 1}, 5};
inline constexpr Row kStartFrame{"StartFrame", member<&MeshExportSettings::StartFrame>, "Start Frame", {}, 0};
inline constexpr Row kEndFrame{"EndFrame", member<&MeshExportSettings::EndFrame>, "End Frame", {}, 60};
inline constexpr Row kIncFrame{"IncFrame", member<&MeshExportSettings::IncFrame>, "Inc Frame", {1, 10, 1}, 1};
inline constexpr Row kTextureExport{
    "TextureExport", member<&MeshExportSettings::TextureExport>, "Export Texture", {}, 0};
inline constexpr Row kVelocityExport{
    "VelocityExport", member<&MeshExportSettings::VelocityExport>, "Export Velocity", {}, 0};
inline constexpr Row kRecalcVelocity{
    "RecalcVelocity", member<&MeshExportSettings::RecalcVelocity>, "Recalculate", {}, 0};
inline constexpr Row kNumFluids{"NumFluids", member<&MeshExportSettings::NumFluids>, "Number of Fluids", {}, 1};
inline constexpr Row kRows[] = {kItem,     kDir,           kName,           kPadding,        kStartFrame, kEndFrame,
                                kIncFrame, kTextureExport, kVelocityExport, kRecalcVelocity, kNumFluids};
}  // namespace mesh_export_settings

/// The defaults, with the folder and the frame range the host offers: its
/// "Content" folder and its preview range.
MeshExportSettings defaultMeshExportSettings();

inline constexpr const char *kMeshExportBlock = "VX_MeshExport";

/// The block: its tag, the keys in their order, "End".
void saveMeshExportBlock(const MeshExportSettings &settings, host::BlockWriter &writer);
/// Reads the block's tag, then keys in any order up to "End"; a first line
/// that is not the tag reads nothing.
void loadMeshExportBlock(MeshExportSettings &settings, host::BlockReader &reader);

}  // namespace kestrano::mesh

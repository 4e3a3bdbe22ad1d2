#pragma once
// What the Mesh Export tab keeps: the object, where its frames go and how
// they are named, the frame range and what each frame carries.

#include <cstdint>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"

namespace kestrano::mesh {

struct MeshExportSettings {
    KhItemId Item = KH_NO_ITEM;
    core::StringSetting Dir;
    core::StringSetting Name;
    std::int32_t Padding = 5;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 60;
    std::int32_t IncFrame = 1;
    std::int32_t TextureExport = 0;
    std::int32_t VelocityExport = 0;
    std::int32_t RecalcVelocity = 0;
    std::int32_t NumFluids = 1;
};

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

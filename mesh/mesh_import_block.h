#pragma once
// The VX_MeshImport block in scene files, and the older positional layout.

#include "host/setting_rows.h"
#include "hostapi/states.h"
#include "mesh/mesh_import_settings.h"

namespace kestrano::mesh {

inline constexpr const char *kMeshImportBlockName = "VX_MeshImport";

/// The frame number's digits: saved in the block, shown on the panel.
inline constexpr host::SettingRow<MeshImportSettings> kPaddingSetting{
    "Padding", host::member<&MeshImportSettings::sequence, &sequence::SequenceDescriptor::Padding>,
    "Padding", {1, 10, 1},
    {},        3};

/// The tag, then (when File is set and not empty) every key in saved order, then "End".
void saveMeshImportBlock(const MeshImportSettings &settings, const KhSaveState &state);

/// Reads the tagged block (keys in any order) or the older positional layout.
/// After the tagged block an empty SurfaceFile becomes Name, and Type is
/// derived from File as after a pick (no messages).
void loadMeshImportBlock(MeshImportSettings &settings, const KhLoadState &state);

}  // namespace kestrano::mesh

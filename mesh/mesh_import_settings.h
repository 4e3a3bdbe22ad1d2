#pragma once
// What a VX_MeshImport instance stores: its sequence, object folder, motion
// blur length, surface choice and the vertex settings its panel edits.

#include <cstdint>

#include "core/string_setting.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::mesh {

struct MeshImportSettings {
    sequence::SequenceDescriptor sequence;
    /// Where the sequence's own surface file lives.
    core::StringSetting ObjDir;
    std::int32_t VelocityMode = 0;  ///< 0 "Keep", 1 "Add", 2 "No"
    float Velocity[3] = {};
    std::int32_t TextureMode = 0;
    float Texture[3] = {};
    double BlurLength = 1.0;
    /// Use SurfacePath instead of the sequence's own surface file.
    std::int32_t CustomSurface = 0;
    core::StringSetting SurfacePath;
    /// Base name of the sequence's own surface file in ObjDir.
    core::StringSetting SurfaceFile;
};

/// The sequence's own surface file: ObjDir (as held), SurfaceFile, ".srf".
/// An unset ObjDir counts as empty.
std::string ownSurfaceFile(const MeshImportSettings &settings);

}  // namespace kestrano::mesh

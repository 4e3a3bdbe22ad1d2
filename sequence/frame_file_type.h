#pragma once
// Type codes of frame-file sequences, as saved in scenes.

#include <cstdint>

namespace kestrano::sequence {

/// Type code of a frame-file sequence. Stored as a plain int32: a scene may
/// hold any value, and unknown values build names with an empty extension.
enum FrameFileType : std::int32_t {
    ParticleBin = 0,
    ParticleProxy = 1,
    MeshBin = 2,
    MeshLwo = 3,
    MeshMd = 4,
    ParticleCache = 5,
};

/// File extension (no dot) that frame names of `type` use; "" for unknown codes.
const char *frameFileExtension(std::int32_t type);

/// True for the particle codes 0, 1 and 5.
bool isParticleFrameType(std::int32_t type);
/// True for the mesh codes 2, 3 and 4.
bool isMeshFrameType(std::int32_t type);

}  // namespace kestrano::sequence

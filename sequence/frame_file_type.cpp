#include "sequence/frame_file_type.h"

namespace kestrano::sequence {

const char *frameFileExtension(std::int32_t type) {
    switch (type) {
    case ParticleBin:
    case MeshBin: return "bin";
    case ParticleProxy: return "pxy";
    case MeshLwo: return "lwo";
    case MeshMd: return "md";
    case ParticleCache: return "vpc";
    default: return "";
    }
}

bool isParticleFrameType(std::int32_t type) {
    return type == ParticleBin || type == ParticleProxy || type == ParticleCache;
}

bool isMeshFrameType(std::int32_t type) {
    return type == MeshBin || type == MeshLwo || type == MeshMd;
}

}  // namespace kestrano::sequence

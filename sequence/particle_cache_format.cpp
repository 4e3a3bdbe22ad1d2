// The compressed particle cache frame's row of the format table. A picked
// .vpc is taken by its extension without looking at its content.
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/particle_cache.h"

namespace kestrano::sequence {

const FrameFormat kParticleCacheFormat = {
    ParticleCache,
    FrameFamily::Particle,
    "particle-cache",
    {"vpc", ""},
    "",
    nullptr,
    readAsFrameValue<ParticleCacheFrame, readParticleCache>,
    nullptr,
    nullptr,
    readParticleCacheDemand,
};

}  // namespace kestrano::sequence

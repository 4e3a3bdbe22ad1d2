// The particle proxy frame's row of the format table. The format has no
// identifier, so its extension alone decides.
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/particle_proxy.h"

namespace kestrano::sequence {

const FrameFormat kParticleProxyFormat = {
    ParticleProxy,
    FrameFamily::Particle,
    "particle-proxy",
    {"pxy", ""},
    "proxy",
    nullptr,
    readAsFrameValue<ParticleProxyFrame, readParticleProxy>,
    nullptr,
    readReusingAsFrameValue<ParticleProxyFrame, readParticleProxyReusing>,
};

}  // namespace kestrano::sequence

/*
 * Finds a proxy particle by scanning ids in stored order.
 */
#include "sequence/particle_proxy.h"

#include <algorithm>

namespace kestrano::sequence {

const ProxyParticle *findProxyParticleById(const ParticleProxyFrame &frame, std::int64_t id) {
    const auto found = std::find_if(frame.particles.begin(), frame.particles.end(),
                                    [id](const ProxyParticle &p) { return p.id == id; });
    // Points into storage that readParticleProxyReusing may overwrite or free when given this
    // frame as spare.
    return found == frame.particles.end() ? nullptr : &*found;
}

}  // namespace kestrano::sequence

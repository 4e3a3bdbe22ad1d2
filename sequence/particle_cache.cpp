#include "sequence/particle_cache.h"

#include <algorithm>

namespace kestrano::sequence {

std::unique_ptr<ParticleCacheFrame> openParticleCache(const std::string &path, bool forWriting) {
    return openFrameFile<ParticleCacheFrame>(path, forWriting);
}

void closeParticleCache(ParticleCacheFrame &frame) { frame.close(); }

const CacheChannel *findCacheChannel(const ParticleCacheFrame &frame, std::string_view name) {
    const auto found = std::find_if(frame.channels.begin(), frame.channels.end(),
                                    [name](const CacheChannel &c) { return c.name == name; });
    return found == frame.channels.end() ? nullptr : &*found;
}

}  // namespace kestrano::sequence

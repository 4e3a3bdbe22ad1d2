/*
 * Sizes a cache frame and finds its channels by name, changing neither.
 */
#include "sequence/particle_cache.h"

#include <algorithm>

namespace kestrano::sequence {

std::size_t ParticleCacheFrame::memoryBytes() const {
    std::size_t bytes = sizeof *this;
    // elementCount is what thinning kept: 500 elements of 12 bytes add 6000.
    for (const CacheChannel &c : channels)
        bytes += sizeof c + c.name.capacity() + c.elementValues.capacity() + c.componentValues.capacity() +
                 c.elementCount * c.elementSize;
    return bytes;
}

const CacheChannel *findCacheChannel(const ParticleCacheFrame &frame, std::string_view name) {
    const auto found = std::find_if(frame.channels.begin(), frame.channels.end(),
                                    [name](const CacheChannel &c) { return c.name == name; });
    // Points into the frame's vector, valid until that reallocates or is destroyed.
    return found == frame.channels.end() ? nullptr : &*found;
}

}  // namespace kestrano::sequence

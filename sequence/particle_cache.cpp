#include "sequence/particle_cache.h"

#include <algorithm>
#include <exception>

namespace kestrano::sequence {

std::unique_ptr<ParticleCacheFrame> openParticleCache(const std::string &path, bool forWriting) {
    try {
        core::FileStream stream = core::openFileStream(path, forWriting ? "wb" : "rb");
        if (!stream)
            return nullptr;
        auto frame = std::make_unique<ParticleCacheFrame>();
        frame->path = path;
        frame->stream_ = std::move(stream);
        frame->forWriting_ = forWriting;
        return frame;
    } catch (const std::exception &) {  // out of memory
        return nullptr;
    }
}

void closeParticleCache(ParticleCacheFrame &frame) {
    frame.stream_.reset();
    frame.forWriting_ = false;
}

const CacheChannel *findCacheChannel(const ParticleCacheFrame &frame, std::string_view name) {
    const auto found = std::find_if(frame.channels.begin(), frame.channels.end(),
                                    [name](const CacheChannel &c) { return c.name == name; });
    return found == frame.channels.end() ? nullptr : &*found;
}

}  // namespace kestrano::sequence

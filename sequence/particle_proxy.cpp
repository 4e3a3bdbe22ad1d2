#include "sequence/particle_proxy.h"

#include <algorithm>
#include <exception>

namespace kestrano::sequence {

std::unique_ptr<ParticleProxyFrame> openParticleProxy(const std::string &path, bool forWriting) {
    try {
        core::FileStream stream = core::openFileStream(path, forWriting ? "wb" : "rb");
        if (!stream)
            return nullptr;
        auto frame = std::make_unique<ParticleProxyFrame>();
        frame->path = path;
        frame->stream_ = std::move(stream);
        frame->forWriting_ = forWriting;
        return frame;
    } catch (const std::exception &) {  // out of memory
        return nullptr;
    }
}

void closeParticleProxy(ParticleProxyFrame &frame) {
    frame.stream_.reset();
    frame.forWriting_ = false;
}

const ProxyParticle *findProxyParticleById(const ParticleProxyFrame &frame, std::int64_t id) {
    const auto found = std::find_if(frame.particles.begin(), frame.particles.end(),
                                    [id](const ProxyParticle &p) { return p.id == id; });
    return found == frame.particles.end() ? nullptr : &*found;
}

}  // namespace kestrano::sequence

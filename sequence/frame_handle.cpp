#include "sequence/frame_handle.h"

#include <algorithm>
#include <exception>

#include "sequence/frame_file_type.h"

namespace kestrano::sequence {

std::unique_ptr<FrameHandle> openFrameHandle(std::int32_t type, const std::string &path, bool forWriting) {
    try {
        auto handle = std::make_unique<FrameHandle>(type);
        switch (type) {
        case ParticleBin: handle->particleBin_ = openParticleBin(path, forWriting); break;
        case ParticleProxy: handle->particleProxy_ = openParticleProxy(path, forWriting); break;
        case ParticleCache: handle->particleCache_ = openParticleCache(path, forWriting); break;
        default: return nullptr;
        }
        if (!handle->particleBin() && !handle->particleProxy() && !handle->particleCache())
            return nullptr;
        return handle;
    } catch (const std::exception &) {  // out of memory
        return nullptr;
    }
}

bool readFrameHandle(FrameHandle *handle, std::int32_t levelOfDetail) {
    if (!handle)
        return true;
    if (ParticleBinFrame *f = handle->particleBin())
        return readParticleBin(*f, levelOfDetail);
    if (ParticleProxyFrame *f = handle->particleProxy())
        return readParticleProxy(*f, levelOfDetail);
    if (ParticleCacheFrame *f = handle->particleCache())
        return readParticleCache(*f, levelOfDetail);
    return true;
}

bool closeFrameHandle(FrameHandle *handle) {
    if (!handle)
        return true;
    if (ParticleBinFrame *f = handle->particleBin())
        closeParticleBin(*f);
    else if (ParticleProxyFrame *f = handle->particleProxy())
        closeParticleProxy(*f);
    else if (ParticleCacheFrame *f = handle->particleCache())
        closeParticleCache(*f);
    return true;
}

std::int32_t keptParticleCount(const FrameHandle *handle) {
    if (!handle)
        return 0;
    if (const ParticleBinFrame *f = handle->particleBin())
        return static_cast<std::int32_t>(f->particles.size());
    if (const ParticleProxyFrame *f = handle->particleProxy())
        return f->keptCount();
    if (const ParticleCacheFrame *f = handle->particleCache())
        return f->keptCount;
    return 0;
}

namespace {

template <typename Records>
std::int32_t lowIdAt(const Records &records, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= records.size())
        return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(records[static_cast<std::size_t>(index)].id));
}

template <typename Records>
std::int32_t firstWithId(const Records &records, std::int64_t id) {
    const auto found = std::find_if(records.begin(), records.end(), [id](const auto &r) { return r.id == id; });
    return found == records.end() ? -1 : static_cast<std::int32_t>(found - records.begin());
}

}  // namespace

std::int32_t particleIdentifier(const FrameHandle *handle, std::int32_t index) {
    if (!handle)
        return -1;
    if (const ParticleBinFrame *f = handle->particleBin())
        return lowIdAt(f->particles, index);
    if (const ParticleProxyFrame *f = handle->particleProxy())
        return lowIdAt(f->particles, index);
    if (const ParticleCacheFrame *f = handle->particleCache()) {
        const CacheChannel *id = findCacheChannel(*f, "id");
        if (!id || index < 0 || static_cast<std::size_t>(index) >= id->elementCount)
            return -1;
        return id->integer(static_cast<std::size_t>(index));
    }
    return -1;
}

std::int32_t findParticleIdentifier(const FrameHandle *handle, std::int32_t identifier) {
    if (!handle)
        return -1;
    if (const ParticleBinFrame *f = handle->particleBin())
        return firstWithId(f->particles, identifier);
    if (const ParticleProxyFrame *f = handle->particleProxy())
        return firstWithId(f->particles, identifier);
    if (const ParticleCacheFrame *f = handle->particleCache()) {
        const CacheChannel *id = findCacheChannel(*f, "id");
        if (!id)
            return -1;
        for (std::size_t j = 0; j < id->elementCount; ++j)
            if (id->integer(j) == identifier)
                return static_cast<std::int32_t>(j);
    }
    return -1;
}

std::unique_ptr<FrameHandle> loadFrameHandle(std::int32_t type, const std::string &path, std::int32_t levelOfDetail) {
    std::unique_ptr<FrameHandle> handle = openFrameHandle(type, path, false);
    if (!handle)
        return nullptr;
    const bool read = readFrameHandle(handle.get(), levelOfDetail);
    closeFrameHandle(handle.get());
    if (!read)
        return nullptr;
    return handle;
}

}  // namespace kestrano::sequence

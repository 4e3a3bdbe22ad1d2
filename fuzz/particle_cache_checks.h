#pragma once
// What every read of a compressed particle cache frame must satisfy, whatever
// the file holds: shared by the fuzz targets over raw and over built files.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sequence/cache_id_thinning.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_handle.h"
#include "sequence/particle_cache.h"

namespace kestrano::fuzz {

namespace cache_checks {
using namespace kestrano::sequence;

constexpr std::int32_t kThinnedLevels[] = {50, 25, 1, 0, -20};

inline void checkChannels(const ParticleCacheFrame &frame, std::uint64_t fileSize) {
    KESTRANO_FUZZ_CHECK(frame.channels.size() == frame.channelCount);
    // A count no channel holds never becomes particles, and what a frame
    // holds is bounded by what its blocks can inflate to.
    KESTRANO_FUZZ_CHECK(frame.count == 0 || !frame.channels.empty());
    std::uint64_t held = 0;
    for (const CacheChannel &c : frame.channels)
        held += std::uint64_t{c.elementCount} * c.elementSize;
    KESTRANO_FUZZ_CHECK(held <= 1032 * fileSize);
    KESTRANO_FUZZ_CHECK(frame.keptCount >= 0 && static_cast<std::uint32_t>(frame.keptCount) <= frame.count);
    for (const CacheChannel &c : frame.channels) {
        KESTRANO_FUZZ_CHECK(isCacheElementType(c.elementType));
        KESTRANO_FUZZ_CHECK(c.elementSize == cacheElementSize(c.elementType));
        KESTRANO_FUZZ_CHECK(c.dataSize == std::uint64_t{frame.count} * c.elementSize);
        KESTRANO_FUZZ_CHECK(c.elementCount == static_cast<std::size_t>(frame.keptCount));
        KESTRANO_FUZZ_CHECK(c.elementCount == 0 || c.data != nullptr);
        float sink = 0;
        for (std::size_t j = 0; j <= c.elementCount; ++j) {  // one past the end reads as zero
            const auto v = c.vector(j);
            sink += c.number(j) + v[0] + v[1] + v[2] + static_cast<float>(c.integer(j)) +
                    static_cast<float>(c.unsigned64(j));
        }
        KESTRANO_FUZZ_CHECK(c.element(c.elementCount) == nullptr);
        (void)sink;
    }
}

}  // namespace cache_checks

/// Reads the frame at `path` in full, thinned at several levels and through
/// the frame handle, checking each result against the full read. Gives the
/// full read, or none when it failed.
inline std::unique_ptr<sequence::ParticleCacheFrame> checkCacheFile(const std::string &path, std::uint64_t fileSize) {
    using namespace cache_checks;
    auto fullRead = readParticleCache(path, 100);
    std::unique_ptr<ParticleCacheFrame> full;
    if (fullRead) {
        full = std::make_unique<ParticleCacheFrame>(std::move(fullRead).value());
        checkChannels(*full, fileSize);
        KESTRANO_FUZZ_CHECK(static_cast<std::uint32_t>(full->keptCount) == full->count);
        // What the header and table promise is what the read holds.
        const auto demand = sequence::readParticleCacheDemand(path);
        KESTRANO_FUZZ_CHECK(demand && demand->count == full->count);
        std::uint64_t perParticle = 0;
        for (const CacheChannel &c : full->channels)
            perParticle += c.elementSize;
        KESTRANO_FUZZ_CHECK(demand && demand->bytesPerParticle == perParticle);
    } else {
        KESTRANO_FUZZ_CHECK(!fullRead.fault().ok() && fullRead.fault().offset <= fileSize);
    }

    for (const std::int32_t level : kThinnedLevels) {
        auto frame = readParticleCache(path, level);
        if (!frame) {
            KESTRANO_FUZZ_CHECK(!frame.fault().ok());
            continue;
        }
        checkChannels(*frame, fileSize);
        if (!full) {
            // Every block a thinned read with particles inflates, the full read inflates too.
            KESTRANO_FUZZ_CHECK(frame->keptCount == 0);
            continue;
        }
        const CacheChannel *ids = findCacheChannel(*full, "id");
        if (!ids || level <= 0) {
            KESTRANO_FUZZ_CHECK(frame->keptCount == 0);
            continue;
        }
        std::vector<std::size_t> expected;
        for (std::size_t j = 0; j < ids->elementCount; ++j)
            if (keepsCacheParticle(static_cast<std::uint32_t>(ids->unsigned64(j)), level))
                expected.push_back(j);
        KESTRANO_FUZZ_CHECK(static_cast<std::size_t>(frame->keptCount) == expected.size());
        for (std::size_t c = 0; c < frame->channels.size(); ++c) {
            const CacheChannel &thin = frame->channels[c];
            const CacheChannel &all = full->channels[c];
            for (std::size_t k = 0; k < expected.size(); ++k)
                KESTRANO_FUZZ_CHECK(std::memcmp(thin.element(k), all.element(expected[k]), thin.elementSize) == 0);
        }
    }

    // The frame handle reads ids as integers from the first "id" channel.
    const auto loaded = loadFrameHandle(ParticleCache, path, 100);
    KESTRANO_FUZZ_CHECK(loaded.ok() == (full != nullptr));
    if (loaded) {
        const auto &handle = *loaded;
        const std::int32_t kept = keptParticleCount(handle.get());
        KESTRANO_FUZZ_CHECK(kept == full->keptCount);
        const CacheChannel *ids = findCacheChannel(*handle->particleCache(), "id");
        for (std::int32_t i = 0; i < kept && i < 64; ++i) {
            const std::int32_t id = particleIdentifier(handle.get(), i);
            KESTRANO_FUZZ_CHECK(ids ? id == ids->integer(static_cast<std::size_t>(i)) : id == -1);
            const std::int32_t first = findParticleIdentifier(handle.get(), id);
            KESTRANO_FUZZ_CHECK(ids ? (first >= 0 && first <= i) : first == -1);
        }
        KESTRANO_FUZZ_CHECK(particleIdentifier(handle.get(), kept) == -1);
    }
    return full;
}

}  // namespace kestrano::fuzz

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "sequence/cache_block_inflate.h"
#include "sequence/cache_id_thinning.h"
#include "sequence/particle_cache.h"

namespace kestrano::sequence {

// Compressed particle cache layout (little-endian):
//
// Header, 40 bytes:
//   off size type      field
//     0    4 u32       identifier 0x70FABADA
//     4    4 u32       version (read from 3 up)
//     8    4 u32       particle count
//    12    4 u32       channel count
//    16   12 3 x f32   first triple (unused)
//    28   12 3 x f32   second triple (unused)
//
// Channel table entry, entries one after another right after the header:
//   size     type      field
//   4        u32       name length L
//   L        bytes     name, with its terminating zero
//   4        u32       element type 1 ... 11 (S bytes, C components)
//   8        u64       unused
//   8        u64       compressed size of the channel's block
//   3 x S    bytes     three element values (unused)
//   2 x S/C  bytes     two component values (unused)
//
// Data blocks right after the table, one per channel in table order: a zlib
// stream of exactly the compressed size inflating to particle count x S bytes.

namespace {

// The smallest table entry: empty name, one-byte elements.
constexpr std::uint64_t kMinEntrySize = 4 + 0 + 4 + 8 + 8 + 3 * 1 + 2 * 1;
static_assert(kParticleCacheHeaderSize == 4 * 4 + 2 * 12);

// zlib's deflate cannot expand data by more than this factor on inflating, so
// a block that claims more is damaged and never sizes an allocation.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Reads exact byte counts from the stream, never past the end of the file.
class TableReader {
public:
    TableReader(std::FILE *file, std::uint64_t fileSize) : file_(file), fileSize_(fileSize) {}

    std::uint64_t left() const { return fileSize_ - position_; }
    std::uint64_t position() const { return position_; }

    bool bytes(void *dest, std::uint64_t n) {
        if (n > left())
            return false;
        const auto size = static_cast<std::size_t>(n);
        if (size && std::fread(dest, 1, size, file_) != size)
            return false;
        position_ += n;
        return true;
    }
    template <core::FixedScalar T>
    bool value(T &out) {
        unsigned char raw[sizeof(T)];
        if (!bytes(raw, sizeof raw))
            return false;
        out = core::loadLittle<T>(raw);
        return true;
    }
    bool block(std::vector<unsigned char> &out, std::uint64_t n) {
        if (n > left())
            return false;
        out.resize(static_cast<std::size_t>(n));
        return bytes(out.data(), n);
    }

private:
    std::FILE *file_;
    std::uint64_t fileSize_;
    std::uint64_t position_ = 0;
};

bool readHeader(TableReader &in, ParticleCacheFrame &frame) {
    unsigned char raw[kParticleCacheHeaderSize];
    if (!in.bytes(raw, sizeof raw))
        return false;
    core::ByteCursor c(raw, sizeof raw);
    frame.identifier = c.u32();
    frame.version = c.u32();
    frame.count = c.u32();
    frame.channelCount = c.u32();
    for (float &v : frame.firstTriple)
        v = c.f32();
    for (float &v : frame.secondTriple)
        v = c.f32();
    return true;
}

bool readEntry(TableReader &in, std::uint32_t particleCount, CacheChannel &channel) {
    std::uint32_t nameLength = 0;
    if (!in.value(nameLength) || nameLength > in.left())
        return false;
    std::vector<unsigned char> name;
    if (!in.block(name, nameLength))
        return false;
    const auto zero = std::find(name.begin(), name.end(), 0);
    channel.name.assign(name.begin(), zero);

    std::uint64_t unused = 0;
    if (!in.value(channel.elementType) || !isCacheElementType(channel.elementType))
        return false;
    if (!in.value(unused) || !in.value(channel.compressedSize))
        return false;
    channel.elementSize = cacheElementSize(channel.elementType);
    const std::uint32_t componentSize = channel.elementSize / cacheElementComponents(channel.elementType);
    if (!in.block(channel.elementValues, 3u * channel.elementSize) || !in.block(channel.componentValues, 2u * componentSize))
        return false;
    channel.dataSize = std::uint64_t{particleCount} * channel.elementSize;
    return true;
}

// The table must describe blocks the file holds and that can inflate to
// their elements; checked before any block is sized.
bool blocksFit(const std::vector<CacheChannel> &channels, std::uint64_t bytesAfterTable) {
    std::uint64_t left = bytesAfterTable;
    for (const CacheChannel &c : channels) {
        if (c.compressedSize > left)
            return false;
        left -= c.compressedSize;
        if (c.dataSize / kMaxInflateRatio > c.compressedSize)
            return false;
        if (c.dataSize > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
            return false;
    }
    return true;
}

// Inflates channel `c`'s whole block, which starts at byte `offset`.
bool inflateWhole(std::FILE *file, std::uint64_t offset, CacheChannel &c, std::uint32_t particleCount) {
    auto data = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(std::max<std::uint64_t>(c.dataSize, 1)));
    if (!core::seekFileStream(file, offset) || !inflateCacheBlock(file, c.compressedSize, data.get(), c.dataSize))
        return false;
    c.data = std::move(data);
    c.elementCount = particleCount;
    return true;
}

// Replaces the channel's elements by those at `kept`, in that order.
void keepOnly(CacheChannel &c, const std::vector<std::int32_t> &kept) {
    const std::size_t s = c.elementSize;
    auto data = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(kept.size() * s, 1));
    for (std::size_t i = 0; i < kept.size(); ++i)
        std::memcpy(data.get() + i * s, c.data.get() + static_cast<std::size_t>(kept[i]) * s, s);
    c.data = std::move(data);
    c.elementCount = kept.size();
}

}  // namespace

bool readParticleCache(ParticleCacheFrame &frame, std::int32_t levelOfDetail) {
    std::FILE *file = frame.readingStream();
    if (file == nullptr)
        return false;
    frame.channels.clear();
    frame.keptCount = 0;
    try {
        if (!core::seekFileStream(file, 0))
            return false;
        const auto fileSize = core::fileStreamSize(file);
        if (!fileSize)
            return false;
        TableReader in(file, *fileSize);
        if (!readHeader(in, frame))
            return false;
        if (frame.identifier != kParticleCacheMagic || frame.version < kParticleCacheMinVersion)
            return false;
        // Kept counts and particle indices are 32-bit ints further on.
        if (frame.count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            return false;
        if (frame.channelCount > in.left() / kMinEntrySize)
            return false;

        std::vector<CacheChannel> channels(frame.channelCount);
        for (CacheChannel &c : channels)
            if (!readEntry(in, frame.count, c))
                return false;
        const std::uint64_t tableEnd = in.position();
        if (!blocksFit(channels, in.left()))
            return false;
        std::vector<std::uint64_t> offsets;
        offsets.reserve(channels.size());
        for (std::uint64_t at = tableEnd; const CacheChannel &c : channels) {
            offsets.push_back(at);
            at += c.compressedSize;
        }

        // Thinning reads the "id" block first and keeps it for the pass below.
        const bool thinning = levelOfDetail < 100;
        std::vector<std::int32_t> kept;
        std::size_t idIndex = channels.size();
        std::int64_t keptCount = frame.count;
        if (thinning) {
            const auto id = std::find_if(channels.begin(), channels.end(), [](const CacheChannel &c) { return c.name == "id"; });
            keptCount = 0;
            if (id != channels.end() && levelOfDetail > 0 && frame.count > 0) {
                idIndex = static_cast<std::size_t>(id - channels.begin());
                if (!inflateWhole(file, offsets[idIndex], *id, frame.count))
                    return false;
                kept = selectCacheParticlesById(*id, levelOfDetail);
                keptCount = static_cast<std::int64_t>(kept.size());
            }
        }
        if (keptCount <= 0) {
            for (CacheChannel &c : channels) {
                c.data.reset();
                c.elementCount = 0;
            }
            frame.channels = std::move(channels);
            return true;
        }

        const bool compact = thinning && keptCount < static_cast<std::int64_t>(frame.count);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (i != idIndex && !inflateWhole(file, offsets[i], channels[i], frame.count))
                return false;
            if (compact)
                keepOnly(channels[i], kept);
        }
        frame.channels = std::move(channels);
        frame.keptCount = static_cast<std::int32_t>(keptCount);
        return true;
    } catch (const std::exception &) {  // out of memory
        frame.channels.clear();
        frame.keptCount = 0;
        return false;
    }
}

}  // namespace kestrano::sequence

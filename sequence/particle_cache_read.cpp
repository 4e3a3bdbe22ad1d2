#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "core/file_window.h"
#include "core/input_file.h"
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

using core::ReadFault;
using core::ReadResult;
using core::ReadStatus;

// The smallest table entry: empty name, one-byte elements.
constexpr std::uint64_t kMinEntrySize = 4 + 0 + 4 + 8 + 8 + 3 * 1 + 2 * 1;
static_assert(kParticleCacheHeaderSize == 4 * 4 + 2 * 12);
constexpr std::uint64_t kCountOffset = 8;
constexpr std::uint64_t kChannelCountOffset = 12;

// zlib's deflate cannot expand data by more than this factor on inflating, so
// a block that claims more is damaged and never sizes an allocation.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// The table is read through a window of this size; names and stored values
// larger than it get a window of their own size.
constexpr std::size_t kTableWindow = 1u << 16;

// Reads the channel table's fields one after another, never past the end of
// the file: a field the file does not hold whole is a fault at its offset.
class TableReader {
public:
    explicit TableReader(core::InputFile &file) : window_(file, kTableWindow) {}

    std::uint64_t position() const { return position_; }
    std::uint64_t left() const { return window_.fileSize() - position_; }
    const ReadFault &fault() const { return fault_; }

    /// A cursor over the next `n` bytes, or none (and the fault set) when the file ends first.
    bool take(std::uint64_t n, std::string_view field, core::ByteCursor &out) {
        if (!fault_.ok())
            return false;
        if (n > left()) {
            fault_ = ReadFault{ReadStatus::CutShort, position_, field};
            return false;
        }
        out = window_.at(position_, static_cast<std::size_t>(n));
        position_ += n;
        return true;
    }
    void fail(ReadStatus status, std::uint64_t offset, std::string_view field) {
        if (fault_.ok())
            fault_ = ReadFault{status, offset, field};
    }

private:
    core::FileWindow window_;
    std::uint64_t position_ = 0;
    ReadFault fault_;
};

bool readHeader(TableReader &in, ParticleCacheFrame &frame) {
    core::ByteCursor c;
    if (!in.take(kParticleCacheHeaderSize, "header", c))
        return false;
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

std::vector<unsigned char> copyOf(core::ByteCursor c) {
    const auto rest = c.rest();
    return std::vector<unsigned char>(rest.begin(), rest.end());
}

bool readEntry(TableReader &in, std::uint32_t particleCount, CacheChannel &channel, std::uint64_t &sizeOffset) {
    core::ByteCursor c;
    if (!in.take(4, "channel name length", c))
        return false;
    const std::uint32_t nameLength = c.u32();
    if (!in.take(nameLength, "channel name", c))
        return false;
    const auto name = c.rest();
    const auto zero = std::find(name.begin(), name.end(), 0);
    channel.name.assign(name.begin(), zero);

    const std::uint64_t typeOffset = in.position();
    if (!in.take(4 + 8 + 8, "channel entry", c))
        return false;
    channel.elementType = c.u32();
    if (!isCacheElementType(channel.elementType)) {
        in.fail(ReadStatus::Unsupported, typeOffset, "element type");
        return false;
    }
    c.skip(8);  // not used
    sizeOffset = typeOffset + 12;
    channel.compressedSize = c.u64();
    channel.elementSize = cacheElementSize(channel.elementType);
    const std::uint32_t componentSize = channel.elementSize / cacheElementComponents(channel.elementType);
    if (!in.take(3u * channel.elementSize, "element values", c))
        return false;
    channel.elementValues = copyOf(c);
    if (!in.take(2u * componentSize, "component values", c))
        return false;
    channel.componentValues = copyOf(c);
    channel.dataSize = std::uint64_t{particleCount} * channel.elementSize;
    return true;
}

// The table must describe blocks the file holds and that can inflate to
// their elements; checked before any block is sized.
ReadFault checkBlocks(const std::vector<CacheChannel> &channels, const std::vector<std::uint64_t> &sizeOffsets,
                      std::uint64_t bytesAfterTable) {
    std::uint64_t left = bytesAfterTable;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const CacheChannel &c = channels[i];
        if (c.compressedSize > left)
            return ReadFault{ReadStatus::CutShort, sizeOffsets[i], "compressed size"};
        left -= c.compressedSize;
        if (c.dataSize / kMaxInflateRatio > c.compressedSize ||
            c.dataSize > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
            return ReadFault{ReadStatus::ImpossibleCount, kCountOffset, "particle count"};
    }
    return {};
}

// Inflates channel `c`'s whole block, which starts at byte `offset`.
ReadFault inflateWhole(core::InputFile &file, std::uint64_t offset, CacheChannel &c, std::uint32_t particleCount) {
    auto data = std::make_unique_for_overwrite<unsigned char[]>(
        static_cast<std::size_t>(std::max<std::uint64_t>(c.dataSize, 1)));
    const bool inflated =
        file.seek(offset) && inflateCacheBlock(file.stream(), c.compressedSize, data.get(), c.dataSize);
    file.forgetPosition();
    if (!inflated)
        return ReadFault{ReadStatus::DamagedBlock, offset, "channel data"};
    c.data = std::move(data);
    c.elementCount = particleCount;
    return {};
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

ReadResult<ParticleCacheFrame> readFrom(core::InputFile &file, std::int32_t levelOfDetail) {
    ParticleCacheFrame frame;
    TableReader in(file);
    if (!readHeader(in, frame))
        return in.fault();
    if (frame.identifier != kParticleCacheMagic)
        return ReadFault{ReadStatus::WrongIdentifier, 0, "identifier"};
    if (frame.version < kParticleCacheMinVersion)
        return ReadFault{ReadStatus::OldVersion, 4, "version"};
    // Kept counts and particle indices are 32-bit ints further on.
    if (frame.count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return ReadFault{ReadStatus::ImpossibleCount, kCountOffset, "particle count"};
    // Particles live only in channels: a count without one is backed by nothing.
    if (frame.count > 0 && frame.channelCount == 0)
        return ReadFault{ReadStatus::ImpossibleCount, kCountOffset, "particle count"};
    if (frame.channelCount > in.left() / kMinEntrySize)
        return ReadFault{ReadStatus::ImpossibleCount, kChannelCountOffset, "channel count"};

    std::vector<CacheChannel> channels(frame.channelCount);
    std::vector<std::uint64_t> sizeOffsets(frame.channelCount);
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (!readEntry(in, frame.count, channels[i], sizeOffsets[i]))
            return in.fault();
    const std::uint64_t tableEnd = in.position();
    if (const ReadFault blocks = checkBlocks(channels, sizeOffsets, in.left()); !blocks.ok())
        return blocks;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(channels.size());
    frame.dataEnd = tableEnd;
    for (const CacheChannel &c : channels) {
        offsets.push_back(frame.dataEnd);
        frame.dataEnd += c.compressedSize;
    }

    // Thinning reads the "id" block first and keeps it for the pass below.
    const bool thinning = levelOfDetail < 100;
    std::vector<std::int32_t> kept;
    std::size_t idIndex = channels.size();
    std::int64_t keptCount = frame.count;
    if (thinning) {
        const auto id =
            std::find_if(channels.begin(), channels.end(), [](const CacheChannel &c) { return c.name == "id"; });
        keptCount = 0;
        if (id != channels.end() && levelOfDetail > 0 && frame.count > 0) {
            idIndex = static_cast<std::size_t>(id - channels.begin());
            if (const ReadFault f = inflateWhole(file, offsets[idIndex], *id, frame.count); !f.ok())
                return f;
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
        return frame;
    }

    const bool compact = thinning && keptCount < static_cast<std::int64_t>(frame.count);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (i != idIndex)
            if (const ReadFault f = inflateWhole(file, offsets[i], channels[i], frame.count); !f.ok())
                return f;
        if (compact)
            keepOnly(channels[i], kept);
    }
    frame.channels = std::move(channels);
    frame.keptCount = static_cast<std::int32_t>(keptCount);
    return frame;
}

}  // namespace

core::ReadResult<ParticleDemand> readParticleCacheDemand(const std::string &path) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        ParticleCacheFrame frame;
        TableReader in(*file);
        if (!readHeader(in, frame))
            return in.fault();
        // The read's own checks of the header and table come first: a file
        // that cannot back its count is damaged, whatever memory it would take.
        if (frame.identifier != kParticleCacheMagic)
            return ReadFault{ReadStatus::WrongIdentifier, 0, "identifier"};
        if (frame.version < kParticleCacheMinVersion)
            return ReadFault{ReadStatus::OldVersion, 4, "version"};
        if (frame.count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
            (frame.count > 0 && frame.channelCount == 0))
            return ReadFault{ReadStatus::ImpossibleCount, kCountOffset, "particle count"};
        if (frame.channelCount > in.left() / kMinEntrySize)
            return ReadFault{ReadStatus::ImpossibleCount, kChannelCountOffset, "channel count"};
        std::vector<CacheChannel> channels(frame.channelCount);
        std::vector<std::uint64_t> sizeOffsets(frame.channelCount);
        ParticleDemand demand{frame.count, 0, kCountOffset};
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (!readEntry(in, frame.count, channels[i], sizeOffsets[i]))
                return in.fault();
            demand.bytesPerParticle += channels[i].elementSize;
        }
        if (const ReadFault blocks = checkBlocks(channels, sizeOffsets, in.left()); !blocks.ok())
            return blocks;
        return demand;
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "channel table"};
    }
}

core::ReadResult<ParticleCacheFrame> readParticleCache(const std::string &path, std::int32_t levelOfDetail) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        return readFrom(*file, levelOfDetail);
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "channel data"};
    }
}

}  // namespace kestrano::sequence

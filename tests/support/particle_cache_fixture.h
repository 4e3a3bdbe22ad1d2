#pragma once
// Compressed particle cache bytes built from the file layout, independently
// of the reader, with zlib's compress2 for the data blocks. Every field can be
// overridden so that a fixture shows one fault.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kestrano::testing {

template <typename T>
void appendCacheValue(std::vector<unsigned char> &out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));  // the test machines are little-endian
}

/// Element bytes of `values`, each stored as T.
template <typename T, typename Range>
std::vector<unsigned char> cacheElements(const Range &values) {
    std::vector<unsigned char> out;
    for (const auto &v : values)
        appendCacheValue(out, static_cast<T>(v));
    return out;
}

/// zlib stream of `bytes` at `level`.
inline std::vector<unsigned char> compressCacheBlock(const std::vector<unsigned char> &bytes,
                                                     int level = Z_DEFAULT_COMPRESSION) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<unsigned char> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

/// A zlib stream inflating to `bytes` zero bytes, made without ever holding
/// them: after a full flush deflate starts afresh, so the output of one more
/// chunk of zeros repeats and is copied; the trailer's checksum is then
/// written for the whole. Empty if deflate does not repeat itself.
inline std::vector<unsigned char> zeroCacheBlock(std::uint64_t bytes) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const std::vector<unsigned char> zeros(kChunk, 0);
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    const auto pass = [&](std::size_t n, int flush) {
        std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(n)) + 64);
        z.next_in = const_cast<Bytef *>(zeros.data());
        z.avail_in = static_cast<uInt>(n);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    const std::uint64_t chunks = bytes / kChunk;
    std::vector<unsigned char> out;
    std::vector<unsigned char> repeated;
    for (std::uint64_t k = 0; k < chunks; ++k) {
        if (k < 3) {
            std::vector<unsigned char> part = pass(kChunk, Z_FULL_FLUSH);
            if (k == 2 && part != repeated) {
                deflateEnd(&z);
                return {};
            }
            repeated = part;
        }
        out.insert(out.end(), repeated.begin(), repeated.end());
    }
    std::vector<unsigned char> last = pass(static_cast<std::size_t>(bytes % kChunk), Z_FINISH);
    deflateEnd(&z);
    // Of n zero bytes: the sum of bytes stays 1, the sum of sums is n.
    const std::uint32_t adler = static_cast<std::uint32_t>(bytes % 65521u) << 16 | 1u;
    for (int i = 0; i < 4; ++i)
        last[last.size() - 4 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(adler >> (24 - 8 * i));
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

inline std::uint32_t fixtureElementSize(std::uint32_t type) {
    static const std::uint32_t sizes[] = {0, 12, 24, 8, 8, 2, 1, 4, 1, 4, 8, 16};
    return type < 12 ? sizes[type] : 4;
}
inline std::uint32_t fixtureComponents(std::uint32_t type) {
    static const std::uint32_t components[] = {1, 3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 4};
    return type < 12 ? components[type] : 1;
}

struct CacheFixtureChannel {
    std::string name;
    std::uint32_t type = 1;
    std::vector<unsigned char> elements;              ///< uncompressed block
    std::optional<std::uint32_t> nameLength;          ///< stored L; default name size + 1
    std::optional<std::vector<unsigned char>> block;  ///< stored block; default compress2(elements)
    std::optional<std::uint64_t> compressedSize;      ///< stored size; default block size
};

/// A channel stored as the layout says, with no fault.
inline CacheFixtureChannel cacheChannel(std::string name, std::uint32_t type, std::vector<unsigned char> elements) {
    CacheFixtureChannel c;
    c.name = std::move(name);
    c.type = type;
    c.elements = std::move(elements);
    return c;
}

struct CacheFixture {
    std::uint32_t identifier = 0x70FABADA;
    std::uint32_t version = 3;
    std::uint32_t count = 0;
    std::optional<std::uint32_t> channelCount;  ///< default channels.size()
    std::vector<CacheFixtureChannel> channels;
};

/// Header, channel table, then the blocks in table order.
inline std::vector<unsigned char> cacheFixtureFile(const CacheFixture &f) {
    std::vector<unsigned char> out;
    appendCacheValue(out, f.identifier);
    appendCacheValue(out, f.version);
    appendCacheValue(out, f.count);
    appendCacheValue(out, f.channelCount.value_or(static_cast<std::uint32_t>(f.channels.size())));
    for (int i = 0; i < 6; ++i)
        appendCacheValue(out, 0.5f + static_cast<float>(i));
    std::vector<std::vector<unsigned char>> blocks;
    for (const CacheFixtureChannel &c : f.channels) {
        blocks.push_back(c.block.value_or(compressCacheBlock(c.elements)));
        appendCacheValue(out, c.nameLength.value_or(static_cast<std::uint32_t>(c.name.size() + 1)));
        out.insert(out.end(), c.name.begin(), c.name.end());
        out.push_back(0);
        appendCacheValue(out, c.type);
        appendCacheValue(out, std::uint64_t{0x1122334455667788});  // unused by readers
        appendCacheValue(out, c.compressedSize.value_or(blocks.back().size()));
        const std::uint32_t s = fixtureElementSize(c.type);
        out.insert(out.end(), 3 * s + 2 * (s / fixtureComponents(c.type)), 0xAB);
    }
    for (const auto &b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

/// The usual three channels for `ids.size()` particles: "position" and
/// "velocity" (three floats) derived from each id, and "id" (int32).
inline CacheFixture standardCacheFixture(const std::vector<std::int32_t> &ids) {
    std::vector<float> position, velocity;
    for (std::int32_t id : ids)
        for (int k = 0; k < 3; ++k) {
            position.push_back(static_cast<float>(id) + 0.1f * static_cast<float>(k));
            velocity.push_back(-static_cast<float>(id) - 0.1f * static_cast<float>(k));
        }
    CacheFixture f;
    f.count = static_cast<std::uint32_t>(ids.size());
    f.channels.push_back(cacheChannel("position", 1, cacheElements<float>(position)));
    f.channels.push_back(cacheChannel("velocity", 1, cacheElements<float>(velocity)));
    f.channels.push_back(cacheChannel("id", 7, cacheElements<std::int32_t>(ids)));
    return f;
}

inline std::vector<std::int32_t> sequentialIds(int n, int first = 0) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(first + i);
    return ids;
}

}  // namespace kestrano::testing

#include "sequence/cache_block_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace kestrano::sequence {

namespace {

// Owns an initialised inflate stream; every way out of a read releases it.
class InflateStream {
public:
    InflateStream() { live_ = inflateInit(&z_) == Z_OK; }
    ~InflateStream() {
        if (live_)
            inflateEnd(&z_);
    }
    InflateStream(const InflateStream &) = delete;
    InflateStream &operator=(const InflateStream &) = delete;

    bool live() const { return live_; }
    z_stream &z() { return z_; }

private:
    z_stream z_{};  // zero: default allocators, no input
    bool live_ = false;
};

constexpr std::uint64_t kMaxOutputStep = std::numeric_limits<uInt>::max();

}  // namespace

bool inflateCacheBlock(std::FILE *file, std::uint64_t compressedSize, unsigned char *out, std::uint64_t outSize) {
    if (!file || (outSize > 0 && !out))
        return false;
    InflateStream stream;
    if (!stream.live())
        return false;
    z_stream &z = stream.z();

    const std::size_t chunkSize = static_cast<std::size_t>(std::min<std::uint64_t>(compressedSize, kCacheInflateChunk));
    const auto chunk = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(chunkSize, 1));
    unsigned char spare = 0;  // zlib refuses a null output even when it has no room
    z.next_out = out ? out : &spare;
    z.avail_out = 0;

    std::uint64_t inputLeft = compressedSize;
    std::uint64_t outputLeft = outSize;
    for (;;) {
        if (z.avail_in == 0) {
            if (inputLeft == 0)
                return false;  // the block ended before its stream did
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(inputLeft, chunkSize));
            if (std::fread(chunk.get(), 1, n, file) != n)
                return false;
            inputLeft -= n;
            z.next_in = chunk.get();
            z.avail_in = static_cast<uInt>(n);
        }
        if (z.avail_out == 0 && outputLeft > 0) {
            const auto step = static_cast<uInt>(std::min(outputLeft, kMaxOutputStep));
            z.avail_out = step;
            outputLeft -= step;
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR here means no progress is possible: the stream wants
        // more room than the block's elements take.
        if (result != Z_OK)
            return false;
    }
    // The stream must end with the block's last byte, having filled the buffer.
    return z.avail_in == 0 && inputLeft == 0 && z.avail_out == 0 && outputLeft == 0;
}

}  // namespace kestrano::sequence

#pragma once
// The bytes of a frame, from memory or from an open file, handed out in
// sequential pieces. A file is read through small windows that stay in cache
// while they are decoded, instead of into one buffer as large as the file,
// whose first touch costs more than the read itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/input_file.h"

namespace kestrano::mesh {

class FrameSource {
public:
    /// Bytes of a window: large enough to keep reads few, small enough to stay in cache.
    static constexpr std::size_t kWindow = std::size_t{1} << 20;

    /// Over bytes in memory, borrowed.
    explicit FrameSource(std::span<const unsigned char> bytes) : memory_(bytes), size_(bytes.size()) {}
    /// Over the open file `file`, borrowed.
    explicit FrameSource(core::InputFile &file) : file_(&file), size_(file.size()) {}

    std::uint64_t size() const { return size_; }

    /// Copies the `n` bytes at `offset` to `out`; false when they are not all there.
    bool read(std::uint64_t offset, void *out, std::size_t n);

    /// Sequential pieces of the bytes from `offset` on, each asked for by its
    /// size (best at most kWindow). A piece that is not all in the source, or
    /// cannot be read or held, comes back null.
    class Stream {
    public:
        /// The next `n` bytes, which the stream then passes.
        const unsigned char *take(std::size_t n) {
            const unsigned char *piece = peek(n);
            if (piece)
                advance(n);
            return piece;
        }
        /// The next `n` bytes, left in place.
        const unsigned char *peek(std::size_t n);
        /// Passes `n` bytes of what the last peek showed.
        void advance(std::size_t n) {
            used_ += n;
            next_ += n;
        }

    private:
        friend class FrameSource;
        Stream(FrameSource &source, std::uint64_t offset) : source_(&source), next_(offset) {}
        FrameSource *source_;
        std::uint64_t next_;  // file offset of the first byte not handed out
        std::unique_ptr<unsigned char[]> window_;
        std::size_t capacity_ = 0, held_ = 0, used_ = 0;
    };
    Stream stream(std::uint64_t offset) { return Stream(*this, offset); }

private:
    std::span<const unsigned char> memory_;
    core::InputFile *file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace kestrano::mesh

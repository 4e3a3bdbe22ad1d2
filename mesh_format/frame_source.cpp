/*
 * Serves byte ranges by bounds-checked copy or as sequential pieces. Memory sources give pointers
 * straight into the borrowed bytes; file sources refill a window that the stream owns.
 */
#include "mesh_format/frame_source.h"

#include <algorithm>
#include <cstring>

namespace kestrano::mesh {

bool FrameSource::read(std::uint64_t offset, void *out, std::size_t n) {
    // Subtracting after the first test avoids the overflow that `offset + n` could have.
    if (offset > size_ || n > size_ - offset)
        return false;
    if (!file_) {
        if (n)
            std::memcpy(out, memory_.data() + offset, n);
        return true;
    }
    return file_->read(offset, out, n) == n;
}

const unsigned char *FrameSource::Stream::peek(std::size_t n) {
    FrameSource &s = *source_;
    if (next_ > s.size_ || n > s.size_ - next_)
        return nullptr;
    if (!s.file_)
        return s.memory_.data() + next_;
    // With 10 bytes left and 16 asked for, those 10 move to the front and reading resumes at
    // `next_ + 10`. Any refill invalidates pointers from earlier peeks.
    if (held_ - used_ < n) {
        // Keep what is left, then fill the window from the file. A piece
        // larger than the window (a vertex of very many fluids) widens it.
        const std::size_t left = held_ - used_;
        const std::size_t capacity = std::max(kWindow, n);
        if (capacity > capacity_) {
            std::unique_ptr<unsigned char[]> wider(new unsigned char[capacity]);
            if (left)
                std::memcpy(wider.get(), window_.get() + used_, left);
            window_ = std::move(wider);
            capacity_ = capacity;
        } else if (left) {
            // The two ranges can overlap, which memcpy does not allow.
            std::memmove(window_.get(), window_.get() + used_, left);
        }
        const std::uint64_t from = next_ + left;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - left, s.size_ - from));
        const std::size_t got = s.file_->read(from, window_.get() + left, want);
        held_ = left + got;
        used_ = 0;
        // A short read is accepted as long as it covers this request.
        if (held_ < n)
            return nullptr;
    }
    return window_.get() + used_;
}

}  // namespace kestrano::mesh

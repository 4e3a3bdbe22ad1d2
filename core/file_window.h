#pragma once
// Reading a large file a window at a time: a reader asks for the bytes at an
// offset and gets a cursor over them, decoding from memory without holding the
// whole file. The window refills only when a request leaves it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_cursor.h"
#include "core/input_file.h"

namespace kestrano::core {

/// Windows over a borrowed InputFile, in the byte order `Order`.
template <ByteOrder Order>
class BasicFileWindow {
public:
    /// Each refill reads at least `windowBytes` (more when a request needs it).
    BasicFileWindow(InputFile &file, std::size_t windowBytes)
        : file_(file), windowBytes_(std::max<std::size_t>(windowBytes, 1)) {}

    /// A cursor over the `n` bytes at `offset`. Bytes past the end of the file
    /// are not in it: the cursor reads them as zeros and reports a short read.
    /// Valid until the next call.
    BasicByteCursor<Order> at(std::uint64_t offset, std::size_t n) {
        if (offset < first_ || offset - first_ > held_ || n > held_ - static_cast<std::size_t>(offset - first_))
            load(offset, n);
        const auto skip = static_cast<std::size_t>(offset - first_);
        return BasicByteCursor<Order>(bytes_.data() + skip, std::min(n, held_ - skip));
    }

    std::uint64_t fileSize() const { return file_.size(); }

private:
    void load(std::uint64_t offset, std::size_t n) {
        const std::size_t want = std::max(n, windowBytes_);
        const std::uint64_t inFile = offset < file_.size() ? file_.size() - offset : 0;
        const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(want, inFile));
        if (bytes_.size() < room)
            bytes_.resize(room);
        first_ = offset;
        held_ = file_.read(offset, bytes_.data(), room);
    }

    InputFile &file_;
    std::size_t windowBytes_;
    std::vector<unsigned char> bytes_;
    std::uint64_t first_ = 0;
    std::size_t held_ = 0;
};

/// The simulator's formats.
using FileWindow = BasicFileWindow<ByteOrder::Little>;
/// IFF object and surface files.
using BigEndianFileWindow = BasicFileWindow<ByteOrder::Big>;

}  // namespace kestrano::core

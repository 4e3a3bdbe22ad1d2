#pragma once
// Fixed-size records read from a frame's stream a window at a time, so that a
// reader decodes from memory without holding the whole file. Bytes the file
// does not have read as zeros, and nothing outside the window is touched.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file_stream.h"

namespace kestrano::sequence {

class RecordWindow {
public:
    /// `recordCount` records of `recordSize` bytes start at `firstRecordOffset`;
    /// at most `windowRecords` of them are held at a time.
    RecordWindow(std::FILE *file, std::uint64_t firstRecordOffset, std::size_t recordSize, std::int64_t recordCount,
                 std::int64_t windowRecords)
        : file_(file), firstRecordOffset_(firstRecordOffset), recordSize_(recordSize), recordCount_(recordCount),
          windowRecords_(windowRecords),
          bytes_(static_cast<std::size_t>(std::min(windowRecords, recordCount)) * recordSize) {}

    /// Record `index` (below `recordCount`), reading its window when not held.
    const unsigned char *record(std::int64_t index) {
        if (index < first_ || index >= first_ + held_)
            load(index);
        return bytes_.data() + static_cast<std::size_t>(index - first_) * recordSize_;
    }

private:
    void load(std::int64_t index) {
        first_ = index;
        held_ = std::min(windowRecords_, recordCount_ - index);
        const std::size_t want = static_cast<std::size_t>(held_) * recordSize_;
        const std::uint64_t offset = firstRecordOffset_ + static_cast<std::uint64_t>(index) * recordSize_;
        std::size_t got = 0;
        if (offset == streamAt_ || core::seekFileStream(file_, offset))
            got = std::fread(bytes_.data(), 1, want, file_);
        streamAt_ = offset + got;
        if (got < want) {
            std::memset(bytes_.data() + got, 0, want - got);
            streamAt_ = ~std::uint64_t{0};  // position unknown after a short read
        }
    }

    std::FILE *file_;
    std::uint64_t firstRecordOffset_;
    std::size_t recordSize_;
    std::int64_t recordCount_;
    std::int64_t windowRecords_;
    std::vector<unsigned char> bytes_;
    std::int64_t first_ = 0;
    std::int64_t held_ = 0;
    std::uint64_t streamAt_ = ~std::uint64_t{0};
};

}  // namespace kestrano::sequence

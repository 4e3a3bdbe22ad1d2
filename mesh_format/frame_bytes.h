#pragma once
// A frame file's bytes, read whole into memory that is not filled first and
// that large frames get in huge pages: the first touch of a fresh buffer is
// what costs most when a frame is read.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "core/read_result.h"

namespace kestrano::mesh {

class FrameBytes {
public:
    FrameBytes() = default;
    FrameBytes(std::unique_ptr<unsigned char[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}
    std::span<const unsigned char> span() const { return {data_.get(), size_}; }
    operator std::span<const unsigned char>() const { return span(); }

private:
    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_ = 0;
};

/// Every byte of the regular file at `path`; DidNotOpen or NotRegularFile as
/// the file opens, OutOfMemory when it does not fit.
core::ReadResult<FrameBytes> readFrameBytes(const std::string &path);

}  // namespace kestrano::mesh

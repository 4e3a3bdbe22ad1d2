/*
 * Loads a whole file into one buffer with its byte count. A stream that reports its size is read
 * straight into a buffer made to fit; otherwise the file is read by path and copied. Failing to
 * allocate that buffer gives OutOfMemory, not an exception.
 */
#include "mesh/frame_bytes.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "core/file_bytes.h"
#include "core/file_stream.h"
#include "core/large_buffer.h"

namespace kestrano::mesh {

core::ReadResult<FrameBytes> readFrameBytes(const std::string &path) {
    const core::ReadFault didNotOpen{core::ReadStatus::DidNotOpen, 0, {}};
    core::FileStream file = core::openFileStream(path, "rb");
    if (!file)
        return didNotOpen;
    const auto size = core::fileStreamSize(file.get());
    if (!size) {
        // A stream without a size is read until it ends.
        auto bytes = core::readWholeFile(path);
        if (!bytes)
            return didNotOpen;
        std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes->size() + 1]);
        if (!data)
            return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "file bytes"};
        // An empty vector may give a null pointer, which memcpy must not be passed even for zero
        // bytes.
        if (!bytes->empty())
            std::memcpy(data.get(), bytes->data(), bytes->size());
        return FrameBytes(std::move(data), bytes->size());
    }
    // The largest size_t is refused too, since adding 1 for the allocation would wrap to 0.
    if (*size >= std::numeric_limits<std::size_t>::max())
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "file bytes"};
    const auto bytes = static_cast<std::size_t>(*size);
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes + 1]);
    if (!data)
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "file bytes"};
    core::adviseLargeBuffer(data.get(), bytes);
    // A file that shrank meanwhile gives what it still holds.
    std::size_t got = 0;
    while (got < bytes) {
        const std::size_t n = std::fread(data.get() + got, 1, bytes - got, file.get());
        if (n == 0)
            break;
        got += n;
    }
    // fread returns 0 both at the end and on an error: 600 of 1000 bytes are kept in the first
    // case, none in the second.
    if (std::ferror(file.get()))
        return didNotOpen;
    return FrameBytes(std::move(data), got);
}

}  // namespace kestrano::mesh

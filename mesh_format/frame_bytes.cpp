/*
 * Opens a file, allocates for the size it reports and reads it in one call, returning faults as
 * values.
 */
#include "mesh_format/frame_bytes.h"

#include <limits>
#include <new>

#include "core/input_file.h"
#include "core/large_buffer.h"

namespace kestrano::mesh {

core::ReadResult<FrameBytes> readFrameBytes(const std::string &path) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    const std::uint64_t size = file->size();
    // Keeps `bytes + 1` below from wrapping to 0, and the cast from cutting the size where size_t
    // is narrower than 64 bits.
    if (size >= std::numeric_limits<std::size_t>::max())
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "file bytes"};
    const auto bytes = static_cast<std::size_t>(size);
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes + 1]);
    if (!data)
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "file bytes"};
    core::adviseLargeBuffer(data.get(), bytes);
    // A file that shrank meanwhile gives what it still holds.
    const std::size_t got = file->read(0, data.get(), bytes);
    // The array starts uninitialised, so the span must end at `got`, not `bytes`.
    return FrameBytes(std::move(data), got);
}

}  // namespace kestrano::mesh

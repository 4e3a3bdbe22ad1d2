// Large-file offsets for 32-bit POSIX builds; must precede every include.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "core/file_stream.h"

#include <cstdio>
#include <limits>

namespace kestrano::core {

namespace {

#if defined(_WIN32)
bool seekTo(std::FILE *file, std::int64_t offset, int whence) { return _fseeki64(file, offset, whence) == 0; }
std::int64_t tell(std::FILE *file) { return _ftelli64(file); }
#else
bool seekTo(std::FILE *file, std::int64_t offset, int whence) {
    // Where off_t is narrower than 64 bits, the cast below would change a larger offset and seek
    // to the wrong place.
    if (offset > std::numeric_limits<off_t>::max())
        return false;
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}
std::int64_t tell(std::FILE *file) { return static_cast<std::int64_t>(ftello(file)); }
#endif

}  // namespace

FileStream openFileStream(const std::string &path, const char *mode) {
    return FileStream(std::fopen(path.c_str(), mode));
}

bool seekFileStream(std::FILE *file, std::uint64_t offset) {
    // Offsets above the largest signed 64-bit value would turn negative in the cast, so they are
    // refused first.
    if (!file || offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    return seekTo(file, static_cast<std::int64_t>(offset), SEEK_SET);
}

// Finds the size by seeking to the end and back. At position 10 of a 100-byte file it notes 10,
// reads 100 as the end, and returns to 10.
std::optional<std::uint64_t> fileStreamSize(std::FILE *file) {
    if (!file)
        return std::nullopt;
    const std::int64_t here = tell(file);
    if (here < 0 || !seekTo(file, 0, SEEK_END))
        return std::nullopt;
    const std::int64_t end = tell(file);
    // Goes back before the end position is checked, so the stream is restored even when that query
    // failed.
    const bool back = seekTo(file, here, SEEK_SET);
    if (end < 0 || !back)
        return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

}  // namespace kestrano::core

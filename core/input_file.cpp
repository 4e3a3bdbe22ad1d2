// Large-file offsets for 32-bit POSIX builds; must precede every include.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "core/input_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrano::core {

namespace {

// Also builds the Ok result, so openChecked has one return type for success and failure.
ReadFault fault(ReadStatus status) { return ReadFault{status, 0, {}}; }

#if defined(_WIN32)

ReadFault openChecked(const std::string &path, FileStream &stream, std::uint64_t &size) {
    struct _stat64 before;
    // Checks the type by path first, because opening something other than a regular file could
    // already block.
    if (_stat64(path.c_str(), &before) != 0)
        return fault(ReadStatus::DidNotOpen);
    if ((before.st_mode & _S_IFMT) != _S_IFREG)
        return fault(ReadStatus::NotRegularFile);
    stream.reset(std::fopen(path.c_str(), "rb"));
    if (!stream)
        return fault(ReadStatus::DidNotOpen);
    struct _stat64 opened;
    // Checks again on the open handle, since the path may have come to name something else after
    // the first check. The size is taken from this handle too.
    if (_fstat64(_fileno(stream.get()), &opened) != 0 || (opened.st_mode & _S_IFMT) != _S_IFREG)
        return fault(ReadStatus::NotRegularFile);
    size = static_cast<std::uint64_t>(opened.st_size);
    return fault(ReadStatus::Ok);
}

#else

ReadFault openChecked(const std::string &path, FileStream &stream, std::uint64_t &size) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting
    // for a writer; what was opened is then checked before any read.
#if defined(O_CLOEXEC)
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#else
    const int flags = O_RDONLY | O_NONBLOCK;
#endif
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return fault(ReadStatus::DidNotOpen);
    struct stat opened;
    // Inspects the descriptor, not the path, so the file checked is the one that will be read. No
    // stream owns the descriptor yet, so it is closed by hand.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fault(ReadStatus::NotRegularFile);
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was only needed for the open; this clears that one flag and keeps the
    // others.
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    // On success the stream owns the descriptor and closes it; only a failed fdopen leaves that to
    // this function.
    stream.reset(::fdopen(fd, "rb"));
    if (!stream) {
        ::close(fd);
        return fault(ReadStatus::DidNotOpen);
    }
    size = static_cast<std::uint64_t>(opened.st_size);
    return fault(ReadStatus::Ok);
}

#endif

}  // namespace

ReadResult<FileStream> openRegularFileStream(const std::string &path) {
    FileStream stream;
    std::uint64_t size = 0;
    const ReadFault checked = openChecked(path, stream, size);
    if (!checked.ok())
        return checked;
    return stream;
}

ReadResult<InputFile> InputFile::open(const std::string &path) {
    FileStream stream;
    std::uint64_t size = 0;
    const ReadFault checked = openChecked(path, stream, size);
    if (!checked.ok())
        return checked;
    return InputFile(std::move(stream), size);
}

// Skips the real seek when the stream is already in place: after reading 100 bytes from 0, a read
// at 100 continues directly. A failed seek marks the position unknown.
bool InputFile::seek(std::uint64_t offset) {
    if (position_ == offset)
        return true;
    if (!seekFileStream(stream_.get(), offset)) {
        position_ = kUnknown;
        return false;
    }
    position_ = offset;
    return true;
}

std::size_t InputFile::read(std::uint64_t offset, void *dest, std::size_t n) {
    // The limit is the size noted at opening, so a read starting at or past it returns 0 even if
    // the file has since grown.
    if (n == 0 || offset >= size_ || !seek(offset))
        return 0;
    const std::size_t got = std::fread(dest, 1, n, stream_.get());
    if (got < n)
        position_ = kUnknown;  // end of file or an error: the position is not trusted
    else
        position_ += got;
    return got;
}

}  // namespace kestrano::core

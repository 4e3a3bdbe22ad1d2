#pragma once
// Opening a file that comes from outside (a frame, an SD, object, surface or
// scene file) for reading. Only regular files are read: a FIFO, device or
// socket named like a frame would block the host for good on its first read,
// so it is refused before anything can wait on it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/file_stream.h"
#include "core/read_result.h"

namespace kestrano::core {

/// `path` opened for reading untranslated bytes as a plain stream, with the
/// checks of InputFile::open (DidNotOpen, NotRegularFile; never blocks), for
/// readers that keep a stream of their own.
ReadResult<FileStream> openRegularFileStream(const std::string &path);

/// A regular file open for reading untranslated bytes; closes with the object.
class InputFile {
public:
    /// Opens `path`. DidNotOpen when it does not exist or cannot be opened,
    /// NotRegularFile for anything but a regular file (checked without
    /// blocking before the open where the platform allows it, and again on
    /// what was opened). Never waits on a FIFO.
    static ReadResult<InputFile> open(const std::string &path);

    /// The file's size when it was opened.
    std::uint64_t size() const { return size_; }

    /// Copies up to `n` bytes from byte `offset` into `dest`; the number
    /// copied, fewer where the file ends or a read fails.
    std::size_t read(std::uint64_t offset, void *dest, std::size_t n);

    /// The stream, for sequential reads; `read` keeps track of its position,
    /// so callers that read it directly call `forgetPosition` afterwards.
    std::FILE *stream() const { return stream_.get(); }
    /// Moves the stream to `offset`; false when it refuses.
    bool seek(std::uint64_t offset);
    void forgetPosition() { position_ = kUnknown; }

private:
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    InputFile(FileStream stream, std::uint64_t size) : stream_(std::move(stream)), size_(size), position_(0) {}

    FileStream stream_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = kUnknown;
};

}  // namespace kestrano::core

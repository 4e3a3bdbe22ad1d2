#pragma once
// The file side every frame type shares: a frame is opened for reading or
// writing by path, read or written once from the start, and closed.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "core/file_stream.h"

namespace kestrano::sequence {

/// A frame's path and its stream while open. The frame types derive from it;
/// a frame owns its stream, which closes with it.
class FrameFile {
public:
    FrameFile(const FrameFile &) = delete;
    FrameFile &operator=(const FrameFile &) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    bool isOpenForWriting() const { return stream_ != nullptr && forWriting_; }
    /// The stream when the frame is open for reading; null otherwise.
    std::FILE *readingStream() const { return stream_ && !forWriting_ ? stream_.get() : nullptr; }
    /// The stream when the frame is open for writing; null otherwise.
    std::FILE *writingStream() const { return stream_ && forWriting_ ? stream_.get() : nullptr; }
    /// Closes the stream; what was read stays. Safe to call twice.
    void close() {
        stream_.reset();
        forWriting_ = false;
    }

    std::string path;

protected:
    FrameFile() = default;
    ~FrameFile() = default;

private:
    template <typename Frame>
    friend std::unique_ptr<Frame> openFrameFile(const std::string &path, bool forWriting);

    core::FileStream stream_;
    bool forWriting_ = false;
};

/// A new `Frame` for `path` with its stream open ("rb", or "wb", which creates
/// or empties the file); none when the file cannot be opened or memory runs out.
template <typename Frame>
std::unique_ptr<Frame> openFrameFile(const std::string &path, bool forWriting) {
    try {
        core::FileStream stream = core::openFileStream(path, forWriting ? "wb" : "rb");
        if (!stream) return nullptr;
        auto frame = std::make_unique<Frame>();
        frame->path = path;
        frame->stream_ = std::move(stream);
        frame->forWriting_ = forWriting;
        return frame;
    } catch (const std::exception &) {  // out of memory
        return nullptr;
    }
}

}  // namespace kestrano::sequence

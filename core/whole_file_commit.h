#pragma once
// Writing a file so that its name only ever shows a complete file: the bytes
// go to a pending file created new beside it, which takes the file's name
// once every byte is down. A failed write keeps the last good file.

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "core/file_stream.h"
#include "core/write_status.h"

namespace kestrano::core {

/// The first name a file is written under before it takes `path`.
std::string temporaryNameFor(const std::string &path);

/// One file on its way to `path`. Dropped without a successful commit, it
/// removes its pending file and `path` keeps what it held.
class PendingFile {
public:
    /// Creates the pending file: `path` + ".part", or, when that name is
    /// taken (a leftover of a crash, another writer's file, anything planted
    /// there), the first free of `path` + ".1.part" ... ".99.part". Nothing
    /// that holds a name is opened, followed or removed. None, with the
    /// reason in `why`, when `path` is not a regular file, a link or free
    /// (NotRegularFile), every name is taken (NameTaken), or the folder
    /// refuses (DidNotCreate).
    static std::optional<PendingFile> create(const std::string &path, WriteStatus *why = nullptr);
    PendingFile(PendingFile &&other) noexcept;
    PendingFile &operator=(PendingFile &&) = delete;
    ~PendingFile();

    /// The open pending file, for writers that write as they go; null after
    /// the commit.
    std::FILE *stream() const { return file_.get(); }
    /// Writes `bytes` at the stream's position; false when not all of them
    /// were taken (the commit then fails too).
    bool write(std::span<const unsigned char> bytes);
    /// Closes the pending file and renames it to the path. False when any
    /// byte failed to reach the disk or the rename is refused; the pending
    /// file is then gone and the path keeps what it held.
    bool commit();
    /// write(bytes), then commit().
    bool commit(std::span<const unsigned char> bytes);

    /// Why the last step failed; Written while none has.
    WriteStatus status() const { return status_; }
    const std::string &path() const { return path_; }
    const std::string &pendingPath() const { return pendingPath_; }

private:
    PendingFile(std::string path, std::string pendingPath, FileStream file);
    void discard();

    std::string path_;
    std::string pendingPath_;
    FileStream file_;
    WriteStatus status_ = WriteStatus::Written;
    bool pending_ = true;
};

/// PendingFile::create(path), then commit(bytes); false with the reason in
/// `why` when the file could not be written whole.
bool commitWholeFile(const std::string &path, std::span<const unsigned char> bytes, WriteStatus *why = nullptr);

}  // namespace kestrano::core

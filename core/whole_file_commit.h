#pragma once
// Writing a file so that its name only ever shows a complete file: the bytes
// go to a temporary name beside it, which takes the file's name once every
// byte is down.

#include <optional>
#include <span>
#include <string>

#include "core/file_stream.h"

namespace kestrano::core {

/// The temporary name a file is written under before it takes `path`.
std::string temporaryNameFor(const std::string &path);

/// One file on its way to `path`. Dropped without a successful commit, it
/// removes its temporary file and `path` keeps what it held.
class PendingFile {
public:
    /// Creates the temporary file; none when it cannot be created (a missing
    /// or unwritable folder).
    static std::optional<PendingFile> create(const std::string &path);
    PendingFile(PendingFile &&other) noexcept;
    PendingFile &operator=(PendingFile &&) = delete;
    ~PendingFile();

    /// Writes `bytes`, closes the file and renames it to the path. False when
    /// any byte fails to reach the disk or the rename is refused.
    bool commit(std::span<const unsigned char> bytes);
    const std::string &path() const { return path_; }

private:
    PendingFile(std::string path, FileStream file);
    void discard();

    std::string path_;
    FileStream file_;
    bool pending_ = true;
};

/// PendingFile::create(path), then commit(bytes).
bool commitWholeFile(const std::string &path, std::span<const unsigned char> bytes);

}  // namespace kestrano::core

/*
 * Writes the bytes to a temporary file, closes it and renames it over the target. The pending_
 * flag says whether this object still has a temporary file to remove; moving from it, committing
 * and discarding each clear the flag.
 */
#include "core/whole_file_commit.h"

#include <cstdio>
#include <utility>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace kestrano::core {

namespace {

bool replaceFile(const std::string &from, const std::string &to) {
#if defined(_WIN32)
    // The standard rename refuses an existing target here.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

std::string temporaryNameFor(const std::string &path) { return path + ".part"; }

std::optional<PendingFile> PendingFile::create(const std::string &path) {
    FileStream file = openFileStream(temporaryNameFor(path), "wb");
    if (!file)
        return std::nullopt;
    return PendingFile(path, std::move(file));
}

PendingFile::PendingFile(std::string path, FileStream file) : path_(std::move(path)), file_(std::move(file)) {}

PendingFile::PendingFile(PendingFile &&other) noexcept
    : path_(std::move(other.path_)), file_(std::move(other.file_)), pending_(other.pending_) {
    // Otherwise the moved-from object's destructor would delete the file that the new owner is
    // still writing.
    other.pending_ = false;
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
    if (!pending_)
        return;
    pending_ = false;
    // Closed before removal, because Windows does not normally delete an open file.
    file_.reset();
    std::remove(temporaryNameFor(path_).c_str());
}

bool PendingFile::commit(std::span<const unsigned char> bytes) {
    if (!pending_ || !file_)
        return false;
    std::FILE *file = file_.get();
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    // release() gives up ownership, so the stream is not closed a second time. The close runs even
    // after a failed write, and the rename below only when all three steps succeeded.
    const bool closed = std::fclose(file_.release()) == 0;
    if (!(written && flushed && closed && replaceFile(temporaryNameFor(path_), path_))) {
        // pending_ is still true here, so this removes the temporary file.
        discard();
        return false;
    }
    pending_ = false;
    return true;
}

bool commitWholeFile(const std::string &path, std::span<const unsigned char> bytes) {
    std::optional<PendingFile> file = PendingFile::create(path);
    return file && file->commit(bytes);
}

}  // namespace kestrano::core

/*
 * A PendingFile goes from create() through any number of writes to one commit(), which closes the
 * stream and renames the file. The flag pending_ says that this object still has a pending file to
 * remove, and discard() acts on it from the destructor and from a failed commit. A failure stays
 * in status_, so a commit after a failed write cannot replace the good file.
 */
#include "core/whole_file_commit.h"

#include <utility>

#include "core/exclusive_file.h"

namespace kestrano::core {

namespace {

// Enough for leftovers of many crashes; beyond it something is wrong with the folder.
constexpr int kPendingNames = 100;

// Attempt 0 gives "a.bin.part", attempt 1 "a.bin.1.part", and the last, 99, "a.bin.99.part".
std::string pendingName(const std::string &path, int attempt) {
    return attempt == 0 ? temporaryNameFor(path) : path + "." + std::to_string(attempt) + ".part";
}

}  // namespace

std::string temporaryNameFor(const std::string &path) { return path + ".part"; }

std::optional<PendingFile> PendingFile::create(const std::string &path, WriteStatus *why) {
    // An empty path would make a pending file named ".part" in the working folder.
    WriteStatus status = path.empty() ? WriteStatus::DidNotCreate : replaceableStatus(path);
    if (status == WriteStatus::Written) {
        // A taken name is passed over rather than removed: it may be another
        // writer's file in progress, and a leftover costs only its space.
        for (int attempt = 0; attempt < kPendingNames; ++attempt) {
            std::string pending = pendingName(path, attempt);
            FileStream file = createExclusiveFile(pending, path, status);
            if (file)
                return PendingFile(path, std::move(pending), std::move(file));
            // Only a taken name is worth another try. Any other failure ends the loop, and its
            // status is the one reported.
            if (status != WriteStatus::NameTaken)
                break;
        }
    }
    // On success `why` is not written, so a caller must look at the returned optional first.
    if (why)
        *why = status;
    return std::nullopt;
}

PendingFile::PendingFile(std::string path, std::string pendingPath, FileStream file)
    : path_(std::move(path)), pendingPath_(std::move(pendingPath)), file_(std::move(file)) {}

PendingFile::PendingFile(PendingFile &&other) noexcept
    : path_(std::move(other.path_)),
      pendingPath_(std::move(other.pendingPath_)),
      file_(std::move(other.file_)),
      status_(other.status_),
      pending_(other.pending_) {
    // Otherwise the destructor of the moved-from object would still try to remove a pending file
    // that now belongs to this one.
    other.pending_ = false;
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
    if (!pending_)
        return;
    pending_ = false;
    // The stream is closed before the name is removed, because Windows can refuse to delete an
    // open file.
    file_.reset();
    removeName(pendingPath_);
}

bool PendingFile::write(std::span<const unsigned char> bytes) {
    if (!pending_ || !file_) {
        status_ = WriteStatus::CutShort;
        return false;
    }
    // An empty span may hold a null pointer, which must not reach fwrite.
    if (bytes.empty())
        return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
        status_ = WriteStatus::CutShort;
        return false;
    }
    return true;
}

bool PendingFile::commit() {
    if (!pending_ || !file_) {
        status_ = WriteStatus::CutShort;
        return false;
    }
    std::FILE *file = file_.get();
    // Buffered bytes may fail only now, and ferror also catches failed writes that a caller made
    // directly through stream().
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    // release() gives up ownership first, so that file_ cannot close the stream a second time. The
    // close runs even after a failed flush, and before the rename, which Windows can refuse for an
    // open file.
    const bool closed = std::fclose(file_.release()) == 0;
    if (status_ == WriteStatus::Written && !(flushed && closed))
        status_ = WriteStatus::CutShort;
    if (status_ == WriteStatus::Written && !replaceFile(pendingPath_, path_))
        status_ = WriteStatus::DidNotRename;
    if (status_ != WriteStatus::Written) {
        discard();
        return false;
    }
    // The pending name is no longer ours: another writer may take it, and the destructor must not
    // remove that file.
    pending_ = false;
    return true;
}

bool PendingFile::commit(std::span<const unsigned char> bytes) {
    const bool written = write(bytes);
    // Runs even when the write failed: the status kept by write() makes this commit fail, which
    // closes and removes the pending file.
    const bool committed = commit();
    return written && committed;
}

bool commitWholeFile(const std::string &path, std::span<const unsigned char> bytes, WriteStatus *why) {
    std::optional<PendingFile> file = PendingFile::create(path, why);
    if (!file)
        return false;
    const bool committed = file->commit(bytes);
    if (why)
        *why = file->status();
    return committed;
}

}  // namespace kestrano::core

/*
 * Opens, positions and closes one SD file, and supplies the byte-level reads and writes the record
 * readers and writers are built on. Bytes go through a plain stream in stream_ or a pending file
 * in pending_; stream() picks the pending one when there is one. position_ mirrors the stream's
 * offset, so seeks, reads and writes all update it, and faults and bytesLeft() depend on it. A
 * file made by create() gets its name through commit(), which has to come before close() drops the
 * pending file.
 */
#include "sd_format/sd_file.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "core/input_file.h"
#include "sd_format/sd_layout.h"

namespace kestrano::sd {

// The name must not be a view of sceneName itself, since that array is cleared before the copy.
void SdHeader::setSceneName(std::string_view name) {
    // Clearing the whole array first keeps the tail of a longer earlier name out of the zero
    // padding, which writeHeader() writes in full.
    std::memset(sceneName, 0, sizeof sceneName);
    const std::size_t zero = name.find('\0');
    if (zero != std::string_view::npos)
        name = name.substr(0, zero);
    // One byte is held back for a terminator: a 40-character name keeps its first 29 characters in
    // the 30-byte field.
    const std::size_t n = std::min(name.size(), sizeof sceneName - 1);
    std::memcpy(sceneName, name.data(), n);
}

// readHeader() copies the 30 bytes as stored, so they may hold no zero; the search is bounded and
// then yields the full 30. The view points into this header and changes with it.
std::string_view SdHeader::sceneNameText() const {
    const void *zero = std::memchr(sceneName, 0, sizeof sceneName);
    const std::size_t n =
        zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - sceneName) : sizeof sceneName;
    return {sceneName, n};
}

namespace {

constexpr std::size_t kLongestPath = 511;  // the path is kept as a 512-byte setting elsewhere

}  // namespace

std::unique_ptr<SdFile> SdFile::create(const std::string &path, core::WriteStatus *why) {
    if (path.empty() || path.size() > kLongestPath) {
        if (why)
            *why = core::WriteStatus::DidNotCreate;
        return nullptr;
    }
    try {
        std::optional<core::PendingFile> pending = core::PendingFile::create(path, why);
        if (!pending)
            return nullptr;
        std::unique_ptr<SdFile> file(new SdFile());
        file->path_ = path;
        file->pending_.emplace(std::move(*pending));
        // Together with pending_ this makes isOpenForWriting() true; stream_ stays empty, and
        // readFixed() refuses to read.
        file->forWriting_ = true;
        file->position_ = 0;
        return file;
    } catch (const std::exception &) {  // out of memory
        return nullptr;
    }
}

// A file opened with open() has no pending file, so it is closed here and reported as CutShort.
// The status has to be fetched before close(), which destroys pending_.
bool SdFile::commit(core::WriteStatus *why) {
    bool committed = false;
    if (pending_) {
        committed = pending_->commit();
        if (why)
            *why = pending_->status();
    } else if (why) {
        *why = core::WriteStatus::CutShort;
    }
    close();
    return committed;
}

std::unique_ptr<SdFile> SdFile::open(const std::string &path, bool forWriting) {
    if (path.empty() || path.size() > kLongestPath)
        return nullptr;
    try {
        std::unique_ptr<SdFile> file(new SdFile());
        // reopen() opens by path_, so the path must be stored before it is called.
        file->path_ = path;
        if (forWriting) {
            // Mode "wb" empties an existing file at once, unlike create(), which leaves it alone
            // until commit().
            file->stream_ = core::openFileStream(path, "wb");
            if (!file->stream_)
                return nullptr;
            file->forWriting_ = true;
            file->position_ = 0;
            return file;
        }
        if (!file->reopen())
            return nullptr;
        return file;
    } catch (const std::exception &) {  // out of memory
        return nullptr;
    }
}

// Whatever was open is closed first, a pending file included, so a failure leaves nothing open.
// The new stream moves into stream_ once its size is known, because the count checks compare
// against fileSize_.
bool SdFile::reopen(Buffering buffering) {
    close();
    // A FIFO or device named like an SD file would block the host for good.
    core::ReadResult<core::FileStream> opened = core::openRegularFileStream(path_);
    if (!opened)
        return false;
    core::FileStream stream = std::move(opened).value();
    // Whole records need no stream buffer: it would only add a read and a copy.
    if (buffering == Buffering::WholeRecords)
        std::setvbuf(stream.get(), nullptr, _IONBF, 0);
    const std::optional<std::uint64_t> size = core::fileStreamSize(stream.get());
    if (!size)
        return false;
    stream_ = std::move(stream);
    forWriting_ = false;
    position_ = 0;
    fileSize_ = *size;
    return true;
}

bool SdFile::flush() {
    std::FILE *out = stream();
    // The error flag of a stream is sticky, so ferror also reports an earlier failed write that a
    // successful fflush would hide.
    return out && std::fflush(out) == 0 && std::ferror(out) == 0;
}

void SdFile::close() {
    stream_.reset();
    pending_.reset();
    forWriting_ = false;
}

bool SdFile::seek(std::uint64_t offset) {
    if (!stream() || !core::seekFileStream(stream(), offset))
        return false;
    // Updated after the stream has moved, so a refused seek leaves the old position.
    position_ = offset;
    return true;
}

bool SdFile::skip(std::uint64_t count) {
    // Compared by subtraction because the sum itself could wrap: 10 below the maximum, a count of
    // 20 is refused.
    if (count > std::numeric_limits<std::uint64_t>::max() - position_)
        return false;
    return seek(position_ + count);
}

core::ReadFault SdFile::fault(core::ReadStatus status, std::string_view field) const {
    return core::ReadFault{status, position_, field};
}

core::ReadFault SdFile::readFixed(unsigned char *into, std::size_t n, std::string_view field) {
    if (!stream_ || forWriting_)
        return core::ReadFault{core::ReadStatus::DidNotOpen, 0, field};
    if (n == 0)
        return {};  // an empty array's storage may be null
    const std::size_t got = std::fread(into, 1, n, stream_.get());
    position_ += got;
    if (got < n) {
        // A short read leaves no stale bytes: with 5 of 12 bytes read, the last 7 become zero and
        // the fault carries the position after the fifth.
        std::memset(into + got, 0, n - got);
        return fault(core::ReadStatus::CutShort, field);
    }
    return {};
}

// Must be called straight after the 4-byte length was read, since the fault offset is position_ -
// 4. A length of 600 puts 512 bytes into textBuffer_ and skips 88, so the next field is still read
// from its right place.
core::ReadFault SdFile::readText(std::int32_t length, std::string_view field, std::string_view &text) {
    text = {};
    // The fault names the length field, just read.
    if (length < 0 || static_cast<std::uint64_t>(length) > bytesLeft())
        return core::ReadFault{core::ReadStatus::ImpossibleCount, position_ - 4, field};
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof textBuffer_);
    if (core::ReadFault f = readFixed(reinterpret_cast<unsigned char *>(textBuffer_), kept, field); !f.ok())
        return f;
    // The rest of a text too long for any buffer it goes into is passed over.
    if (static_cast<std::size_t>(length) > kept && !skip(static_cast<std::uint64_t>(length) - kept))
        return fault(core::ReadStatus::CutShort, field);
    text = std::string_view(textBuffer_, kept);
    return {};
}

// A seek may go past the end, where a plain subtraction would wrap to a huge count; 0 is returned
// instead.
std::uint64_t SdFile::bytesLeft() const { return position_ < fileSize_ ? fileSize_ - position_ : 0; }

bool SdFile::writeBytes(const std::vector<unsigned char> &bytes) {
    if (!isOpenForWriting())
        return false;
    const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), stream());
    // Counts the bytes the stream took even when the write fell short, to stay in step with it.
    position_ += put;
    return put == bytes.size();
}

}  // namespace kestrano::sd

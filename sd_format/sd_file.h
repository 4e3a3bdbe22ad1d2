#pragma once
// The reader and writer of one SD file. Each read takes one record at the
// current position and fills the matching part of the SdFile (an object frame
// goes into a record the caller names, so that two frames can be kept side by
// side); each write writes the current content of the matching part. Reads and
// writes follow the version and layout code of `header`: the one read last, or
// the one set for writing (6.0, layout code 1 unless changed).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/read_result.h"
#include "core/whole_file_commit.h"
#include "sd_format/sd_records.h"

namespace kestrano::sd {

class SdFile {
public:
    /// A new SdFile on `path`, opened for reading or, when `forWriting`, for
    /// writing in place (created or emptied: for fixtures and tools; a file
    /// an artist keeps is written with create()), both binary; none when the
    /// stream cannot be opened or the path is longer than 511 characters.
    static std::unique_ptr<SdFile> open(const std::string &path, bool forWriting);
    /// A new SdFile whose writes go to a pending file beside `path` (see
    /// core::PendingFile), which takes the name only at commit(); none, with
    /// the reason in `why`, when it cannot be created or the path is longer
    /// than 511 characters.
    static std::unique_ptr<SdFile> create(const std::string &path, core::WriteStatus *why = nullptr);
    /// Gives a file made by create() its name once every byte is down; false
    /// when a byte did not reach the disk or the name could not be taken (the
    /// pending file is then gone and the name keeps what it held). Closes the file.
    bool commit(core::WriteStatus *why = nullptr);

    SdFile(const SdFile &) = delete;
    SdFile &operator=(const SdFile &) = delete;
    ~SdFile() = default;

    /// How the reads after a reopen go: many small records (buffered), or
    /// a few whole records read at once (readObjectRecord; unbuffered).
    enum class Buffering { SmallRecords, WholeRecords };
    /// Opens the stream again for reading by the kept path, at byte 0; false
    /// when it does not open (the SdFile stays closed).
    bool reopen(Buffering buffering = Buffering::SmallRecords);
    /// Closes the stream; the path and every record stay. Safe to call twice.
    void close();
    /// Hands what the stream still holds to the system; false when it cannot
    /// take it (a full disk) or a write failed before, or nothing is open.
    bool flush();
    bool isOpen() const { return stream() != nullptr; }
    bool isOpenForWriting() const { return stream() != nullptr && forWriting_; }
    const std::string &path() const { return path_; }

    /// Moves to byte `offset` from the start; false when the stream refuses.
    bool seek(std::uint64_t offset);
    /// Moves `count` bytes forward; false when the stream refuses or the
    /// position would wrap.
    bool skip(std::uint64_t count);
    std::uint64_t position() const { return position_; }
    /// Bytes in the file when it was opened for reading.
    std::uint64_t fileSize() const { return fileSize_; }

    // Reads: a fault names what was wrong, the byte where it showed and the
    // field. A length or count the rest of the file cannot hold is refused
    // before anything is taken for it; a record that runs past the end of the
    // file is "cut short". After a fault the position is unspecified.
    core::ReadFault readHeader();
    core::ReadFault readObjectHeader();
    core::ReadFault readVertex();
    core::ReadFault readFace();
    core::ReadFault readCameraHeader();
    core::ReadFault readFrameNumber();
    core::ReadFault readObjectFrame(SdObjectFrame &into);
    /// An object's whole frame record, `info.frameRecordSize` bytes read at
    /// once: the record into `into` and, for a Vertex object, its points into
    /// `points` (resized to hold them; left alone for a Matrix object). A
    /// record whose name length disagrees with its object header is refused.
    core::ReadFault readObjectRecord(const SdObjectInfo &info, SdObjectFrame &into, std::vector<SdTriple> &points);
    /// `count` point triples of a Vertex object's record into `into`, resized to hold them.
    core::ReadFault readPoints(std::int32_t count, std::vector<SdTriple> &into);
    core::ReadFault readCameraFrame();

    // Writes: false when the file is not open for writing or the stream does
    // not take every byte.
    bool writeHeader();
    bool writeObjectHeader();
    bool writeVertex();
    bool writeFace();
    bool writeCameraHeader();
    bool writeFrameNumber();
    bool writeObjectFrame(const SdObjectFrame &record);
    bool writePoints(std::span<const SdTriple> points);
    bool writeCameraFrame();

    SdHeader header;
    SdObjectHeader objectHeader;
    SdTriple vertex;
    SdFace face;
    SdCameraHeader cameraHeader;
    std::int32_t frameNumber = 0;
    SdObjectFrame objectFrame;
    SdCameraFrame cameraFrame;

private:
    SdFile() = default;
    core::ReadFault readFixed(unsigned char *into, std::size_t n, std::string_view field);
    /// A stored text of `length` bytes: its first 512 bytes in `text` (valid
    /// until the next read), the rest passed over.
    core::ReadFault readText(std::int32_t length, std::string_view field, std::string_view &text);
    std::uint64_t bytesLeft() const;
    bool writeBytes(const std::vector<unsigned char> &bytes);
    template <typename Encode>
    bool writeRecord(Encode &&encode);
    core::ReadFault fault(core::ReadStatus status, std::string_view field) const;

    std::string path_;
    std::FILE *stream() const { return pending_ ? pending_->stream() : stream_.get(); }

    core::FileStream stream_;
    std::optional<core::PendingFile> pending_;
    bool forWriting_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t fileSize_ = 0;
    char textBuffer_[512] = {};
    std::vector<unsigned char> record_;  ///< kept between reads, so that its memory is reused
};

}  // namespace kestrano::sd

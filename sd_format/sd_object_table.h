#pragma once
// The object table of an SD file: its header, a summary of every object and
// where every frame record lies, read once from the start of the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/read_result.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_records.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::sd {

struct SdObjectTable {
    SdHeader header;
    std::vector<SdObjectInfo> objects;
    std::vector<std::string> names;  ///< each object's stored name (cut at 255 characters)
    std::optional<SdCameraHeader> camera;
    SdFrameLayout layout;
    std::uint64_t fileSize = 0;
    /// Frame records that lie whole within the file, from the first: at most
    /// the header's frame count, fewer when the file is shorter than it promises.
    std::int64_t framesInFile = 0;

    bool shortOfFrames() const { return framesInFile < header.frameCount(); }
    /// Byte position of object `object`'s record for frame `frameNumber` (a
    /// frame number of the file, not counted from 0); none when the object or
    /// the frame is not in the file.
    std::optional<std::uint64_t> recordPosition(std::size_t object, std::int64_t frameNumber) const;
    /// Byte position of the frame record of `frameNumber`; none when the frame is not in the file.
    std::optional<std::uint64_t> framePosition(std::int64_t frameNumber) const;
};

/// Reads the header and every object header from the start of `file` (open
/// for reading), passing over the rest geometry, and the camera header when
/// the file has one. Fails on anything the objects need that the file does
/// not hold; a file with fewer frame records than its header promises is
/// read, with `framesInFile` telling how many it holds.
core::ReadResult<SdObjectTable> readSdObjectTable(SdFile &file);

}  // namespace kestrano::sd

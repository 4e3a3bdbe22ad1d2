/*
 * Reads the front of an SD file once, in stored order: header, object headers with their geometry
 * skipped, then the camera header. From the sizes gathered on the way it computes the frame layout
 * and how many whole frame records the file holds. The two position methods later work from that
 * result alone, without touching the file.
 */
#include "sd_format/sd_object_table.h"

#include <algorithm>
#include <exception>

namespace kestrano::sd {

namespace {

using core::ReadFault;
using core::ReadStatus;

}  // namespace

std::optional<std::uint64_t> SdObjectTable::framePosition(std::int64_t frameNumber) const {
    // Frame numbers start at firstFrame, the layout's index at 0: with firstFrame 10, frame 12 has
    // index 2.
    const std::int64_t k = frameNumber - header.firstFrame;
    if (k < 0 || k >= framesInFile)
        return std::nullopt;
    return sdFramePosition(layout, static_cast<std::uint64_t>(k));
}

std::optional<std::uint64_t> SdObjectTable::recordPosition(std::size_t object, std::int64_t frameNumber) const {
    const std::int64_t k = frameNumber - header.firstFrame;
    if (k < 0 || k >= framesInFile)
        return std::nullopt;
    // Only the frame is checked here; sdRecordPosition refuses an object index past the table.
    return sdRecordPosition(layout, object, static_cast<std::uint64_t>(k));
}

core::ReadResult<SdObjectTable> readSdObjectTable(SdFile &file) {
    if (!file.seek(0))
        return ReadFault{ReadStatus::DidNotOpen, 0, {}};
    try {
        SdObjectTable table;
        table.fileSize = file.fileSize();
        if (ReadFault f = file.readHeader(); !f.ok())
            return f;
        table.header = file.header;
        const float version = table.header.version;
        // readHeader has checked the object count against the file's size.
        for (std::int32_t i = 0; i < table.header.objectCount; ++i) {
            if (ReadFault f = file.readObjectHeader(); !f.ok())
                return f;
            // file.objectHeader serves every object in turn, so the summary and a copy of the name
            // are taken before the next read.
            const SdObjectInfo info = sdObjectInfo(version, file.objectHeader);
            table.objects.push_back(info);
            table.names.emplace_back(file.objectHeader.name.view());
            // The next object header starts right after this geometry, so a wrong size here would
            // misplace every later read.
            if (!file.skip(info.geometrySize))
                return ReadFault{ReadStatus::CutShort, file.position(), "rest geometry"};
        }
        if (table.header.hasCamera) {
            if (ReadFault f = file.readCameraHeader(); !f.ok())
                return f;
            table.camera = file.cameraHeader;
        }
        std::optional<SdFrameLayout> layout = sdFrameLayout(version, table.header.hasCamera != 0, table.objects);
        if (!layout)
            return ReadFault{ReadStatus::ImpossibleCount, file.position(), "frame record size"};
        table.layout = std::move(*layout);
        // The subtraction is unsigned and would wrap for a file that ends before its first frame
        // record, hence the 0.
        const std::uint64_t frameBytes =
            table.fileSize > table.layout.dataOffset ? table.fileSize - table.layout.dataOffset : 0;
        // The division drops a partly written last record: 250 bytes of 100-byte frames give 2,
        // even if the header promises 5.
        const std::uint64_t whole = frameBytes / table.layout.frameSize;  // frameSize is at least 4
        table.framesInFile = static_cast<std::int64_t>(
            std::min<std::uint64_t>(whole, static_cast<std::uint64_t>(table.header.frameCount())));
        return table;
    } catch (const std::exception &) {
        return ReadFault{ReadStatus::OutOfMemory, file.position(), "object table"};
    }
}

}  // namespace kestrano::sd

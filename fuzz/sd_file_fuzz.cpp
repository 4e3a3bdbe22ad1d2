// SD files from arbitrary bytes: the object table, the rest geometry and the
// frame records read at the positions the arithmetic gives. Nothing may be
// read or allocated outside the file, and every record the table places in
// the file must lie within it.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_object_table.h"
#include "sd_format/sd_sizes.h"

namespace {

using namespace kestrano::sd;

// Reads the rest geometry of the objects front to back, as an import does.
void readGeometry(SdFile &file, const SdObjectTable &table) {
    // The objects start right behind the file header, whose length depends on the version.
    KESTRANO_FUZZ_CHECK(file.seek(sdHeaderSize(table.header.version)));
    for (const SdObjectInfo &info : table.objects) {
        const std::uint64_t start = file.position();
        KESTRANO_FUZZ_CHECK(file.readObjectHeader().ok());
        // The header size in the table must be the number of bytes that reading the header
        // consumes, as the later positions are sums of these sizes.
        KESTRANO_FUZZ_CHECK(file.position() == start + info.headerSize);
        for (std::int32_t v = 0; v < std::min(info.vertexCount, 64); ++v)
            KESTRANO_FUZZ_CHECK(file.readVertex().ok());
        // The loop stops after 64 vertices, so the rest are skipped at 12 bytes each. For 100
        // vertices the faces begin 1200 bytes behind the object header. The cast makes the product
        // 64 bits wide.
        KESTRANO_FUZZ_CHECK(file.seek(start + info.headerSize + 12 * static_cast<std::uint64_t>(info.vertexCount)));
        for (std::int32_t f = 0; f < std::min(info.faceCount, 64); ++f)
            KESTRANO_FUZZ_CHECK(file.readFace().ok());
        // The geometry size covers vertices and faces together, so this lands on the next object
        // whatever number of faces was read.
        KESTRANO_FUZZ_CHECK(file.seek(start + info.headerSize + info.geometrySize));
    }
    if (table.header.hasCamera)
        KESTRANO_FUZZ_CHECK(file.readCameraHeader().ok());
    // With the camera header consumed, if there is one, the position must be where the table says
    // the frames begin.
    KESTRANO_FUZZ_CHECK(file.position() == table.layout.dataOffset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static kestrano::fuzz::InputFile input("sd");
    const std::string &path = input.write(data, size);
    auto file = SdFile::open(path, false);
    KESTRANO_FUZZ_CHECK(file != nullptr && file->fileSize() == size);

    const auto table = readSdObjectTable(*file);
    if (!table) {
        KESTRANO_FUZZ_CHECK(table.fault().offset <= size);
        return 0;
    }
    const SdObjectTable &t = *table;
    KESTRANO_FUZZ_CHECK(t.objects.size() == static_cast<std::size_t>(t.header.objectCount));
    KESTRANO_FUZZ_CHECK(t.names.size() == t.objects.size());
    KESTRANO_FUZZ_CHECK(t.layout.dataOffset <= size);
    KESTRANO_FUZZ_CHECK(t.framesInFile >= 0 && t.framesInFile <= t.header.frameCount());
    // The product is formed in 64 bits, so large frame counts and sizes cannot wrap in 32 bits and
    // pass by accident.
    KESTRANO_FUZZ_CHECK(t.layout.dataOffset + static_cast<std::uint64_t>(t.framesInFile) * t.layout.frameSize <= size);
    readGeometry(*file, t);

    const std::int64_t frames = std::min<std::int64_t>(t.framesInFile, 3);
    for (std::int64_t k = 0; k < frames; ++k) {
        // Frames are addressed by their number, not by a zero-based index: with a first frame of
        // 10, the second frame is 11.
        const std::int64_t number = t.header.firstFrame + k;
        const auto start = t.framePosition(number);
        KESTRANO_FUZZ_CHECK(start && file->seek(*start));
        KESTRANO_FUZZ_CHECK(file->readFrameNumber().ok());
        for (std::size_t i = 0; i < std::min<std::size_t>(t.objects.size(), 32); ++i) {
            const auto position = t.recordPosition(i, number);
            KESTRANO_FUZZ_CHECK(position && *position + t.objects[i].frameRecordSize <= size);
            KESTRANO_FUZZ_CHECK(file->seek(*position));
            SdObjectFrame whole;
            std::vector<SdTriple> wholePoints;
            // Each record is read twice from the same position. This read goes by the table's
            // entry and must end exactly one record further on; the one below gets no table entry.
            const auto wholeFault = file->readObjectRecord(t.objects[i], whole, wholePoints);
            KESTRANO_FUZZ_CHECK(wholeFault.ok() ? file->position() == *position + t.objects[i].frameRecordSize
                                                : wholeFault.offset <= size);
            KESTRANO_FUZZ_CHECK(file->seek(*position));
            SdObjectFrame record;
            const auto fault = file->readObjectFrame(record);
            // The record's own name length may disagree with its header's.
            if (!fault.ok()) {
                KESTRANO_FUZZ_CHECK(fault.offset <= size);
                // Stopping midway does no harm to the next object, which seeks to its own position
                // first.
                continue;
            }
            // In this mode the points are read on from where readObjectFrame stopped, so no seek
            // may come in between. If that fails, the points gathered must not exceed what the
            // file could hold.
            if (t.objects[i].mode == 1) {
                std::vector<SdTriple> points;
                const auto pointsFault = file->readPoints(t.objects[i].vertexCount, points);
                KESTRANO_FUZZ_CHECK(pointsFault.ok() || points.size() * 12 <= size);
            }
        }
        if (t.header.hasCamera) {
            // The camera offset counts from the start of the frame, not of the file.
            KESTRANO_FUZZ_CHECK(file->seek(*start + t.layout.cameraOffset));
            KESTRANO_FUZZ_CHECK(file->readCameraFrame().ok());
        }
    }
    // The number just past the last frame in the file must have no position. With no frames in the
    // file this is the first frame itself.
    KESTRANO_FUZZ_CHECK(!t.recordPosition(0, t.header.firstFrame + t.framesInFile));
    return 0;
}

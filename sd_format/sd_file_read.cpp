/*
 * Decodes the records of an SD file. readHeader() has to come first, because its version and
 * layout code decide the size and field order of the records after it; the other reads then follow
 * the file's order. Except for points, a reader fetches bytes, decodes them through a cursor into
 * a local record and assigns that at the end, so a fault leaves the earlier record unchanged.
 * Object frames can be read in pieces, with readObjectFrame() and then readPoints(), or in one go
 * with readObjectRecord().
 */
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_layout.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::sd {

namespace {

namespace layout = sd_layout;
using core::ReadFault;
using core::ReadStatus;

// readPoints() and readObjectRecord() lay file bytes directly over an array of triples, so any
// padding would shift the points after the first.
static_assert(sizeof(SdTriple) == layout::kVertexSize, "points are read straight into their triples");

// Each f32() advances the cursor, so the three calls must stay separate statements in file order.
SdTriple readTriple(core::ByteCursor &in) {
    SdTriple t;
    t.x = in.f32();
    t.y = in.f32();
    t.z = in.f32();
    return t;
}

// With reversed set, the stored floats 3, 2, 1 come back as x = 1, y = 2, z = 3.
SdTriple readOrderedTriple(core::ByteCursor &in, bool reversed) {
    const SdTriple stored = readTriple(in);
    return reversed ? SdTriple{stored.z, stored.y, stored.x} : stored;
}

// For faults found after their field was read, when position_ has already moved on; fault()
// reports position_ itself.
ReadFault faultAt(ReadStatus status, std::uint64_t offset, std::string_view field) {
    return ReadFault{status, offset, field};
}

}  // namespace

// Read in two steps because the version, at byte 30, decides how long the rest is. The first read
// takes 34 bytes; from version 5 the header has 83, which leaves 49, and before version 2 it has
// 74, which leaves 40.
ReadFault SdFile::readHeader() {
    const std::uint64_t start = position_;
    unsigned char bytes[layout::kHeaderSize];
    if (ReadFault f = readFixed(bytes, layout::kVersionOffset + 4, "version"); !f.ok())
        return f;
    SdHeader h;
    core::ByteCursor head(bytes, layout::kVersionOffset + 4);
    head.bytes(h.sceneName, sizeof h.sceneName);
    h.version = head.f32();

    const std::size_t restSize = static_cast<std::size_t>(sdHeaderSize(h.version)) - (layout::kVersionOffset + 4);
    // The same buffer is filled again from its start, so the name and version must be decoded
    // before this read.
    if (ReadFault f = readFixed(bytes, restSize, "header"); !f.ok())
        return f;
    core::ByteCursor in(bytes, restSize);
    if (sdHasFrameLayoutFields(h.version)) {
        h.dataOffset = in.i32();
        h.frameSize = in.i32();
    }
    // Files too old for the flag count as having no camera, which also keeps a camera header out
    // of the size check below.
    h.hasCamera = sdHasCameraFlag(h.version) ? in.u8() : 0;
    h.layoutCode = in.i32();
    in.bytes(h.reserved, sizeof h.reserved);
    h.objectCount = in.i32();
    h.firstFrame = in.i32();
    h.lastFrame = in.i32();

    // Every object header takes at least its fixed bytes, so a count the
    // rest of the file cannot hold is refused here, before any table is made.
    const std::uint64_t countOffset = start + sdHeaderSize(h.version) - 12;
    if (h.objectCount < 0)
        return faultAt(ReadStatus::ImpossibleCount, countOffset, "object count");
    // The cast makes the product 64 bits wide, so a large count cannot overflow it. In version 6,
    // 1000 objects with empty names and a camera need at least 1000 * 29 + 24 = 29024 bytes.
    const std::uint64_t least = static_cast<std::uint64_t>(h.objectCount) * sdObjectHeaderSize(h.version, 0, 0) +
                                (h.hasCamera ? sdCameraHeaderSize(h.version) : 0);
    if (least > bytesLeft())
        return faultAt(ReadStatus::ImpossibleCount, countOffset, "object count");
    header = h;
    return {};
}

// Reads in steps, as the two texts have lengths known only once their length fields are read. On
// success the position is at the object's first vertex, or past its geometry if it has none.
ReadFault SdFile::readObjectHeader() {
    unsigned char bytes[layout::kObjectHeaderFixed];
    // Mode, colour and name length, 17 bytes; the length comes last, as readText() needs for its
    // fault offset.
    if (ReadFault f = readFixed(bytes, 1 + 12 + 4, "object header"); !f.ok())
        return f;
    core::ByteCursor first(bytes, 1 + 12 + 4);
    SdObjectHeader h;
    h.mode = first.u8();
    h.color = readTriple(first);
    h.nameLength = first.i32();
    std::string_view text;
    if (ReadFault f = readText(h.nameLength, "object name length", text); !f.ok())
        return f;
    // Assigned before the texture is read, because the next readText() refills the buffer that
    // text points into. h.nameLength keeps the stored length even when the text was shortened.
    h.name.assign(text);
    if (sdHasTextures(header.version)) {
        if (ReadFault f = readFixed(bytes, 4, "texture name length"); !f.ok())
            return f;
        h.textureLength = core::loadLittle<std::int32_t>(bytes);
        if (ReadFault f = readText(h.textureLength, "texture name length", text); !f.ok())
            return f;
        h.texture.assign(text);
    }
    // Remembered before the read so that a bad count is reported at its own field, the face count
    // 4 bytes further on.
    const std::uint64_t countsAt = position_;
    if (ReadFault f = readFixed(bytes, 8, "vertex and face counts"); !f.ok())
        return f;
    h.vertexCount = core::loadLittle<std::int32_t>(bytes);
    h.faceCount = core::loadLittle<std::int32_t>(bytes + 4);
    if (h.vertexCount < 0)
        return faultAt(ReadStatus::ImpossibleCount, countsAt, "vertex count");
    if (h.faceCount < 0)
        return faultAt(ReadStatus::ImpossibleCount, countsAt + 4, "face count");
    // The rest geometry follows at once; counts it cannot back are refused
    // before any caller sizes an array by them.
    if (sdObjectInfo(header.version, h).geometrySize > bytesLeft())
        return faultAt(ReadStatus::ImpossibleCount, countsAt, "vertex and face counts");
    objectHeader = h;
    return {};
}

ReadFault SdFile::readVertex() {
    unsigned char bytes[layout::kVertexSize];
    if (ReadFault f = readFixed(bytes, sizeof bytes, "vertex"); !f.ok())
        return f;
    core::ByteCursor in(bytes, sizeof bytes);
    vertex = readTriple(in);
    return {};
}

// The buffer has room for the larger form, 64 bytes; before version 3 a face has 28, without
// texture coordinates, and out.uvw keeps its initial values.
ReadFault SdFile::readFace() {
    const auto size = static_cast<std::size_t>(sdFaceSize(header.version));
    unsigned char bytes[layout::kFaceSize];
    if (ReadFault f = readFixed(bytes, size, "face"); !f.ok())
        return f;
    core::ByteCursor in(bytes, size);
    SdFace out;
    for (std::int32_t &c : out.corners)
        c = in.i32();
    if (sdHasTextures(header.version))
        for (SdTriple &t : out.uvw)
            t = readTriple(in);
    for (std::int32_t &c : out.cornerFlags)
        c = in.i32();
    out.faceFlag = in.i32();
    face = out;
    return {};
}

// Versions before 6 store 12 bytes and no up vector, so upVector then keeps the initial value of
// SdCameraHeader.
ReadFault SdFile::readCameraHeader() {
    const auto size = static_cast<std::size_t>(sdCameraHeaderSize(header.version));
    unsigned char bytes[layout::kCameraHeaderSize];
    if (ReadFault f = readFixed(bytes, size, "camera header"); !f.ok())
        return f;
    core::ByteCursor in(bytes, size);
    SdCameraHeader out;
    out.fovVertical = in.f32();
    out.camValue1 = in.f32();
    out.camValue2 = in.f32();
    if (sdHasCameraExtras(header.version))
        out.upVector = readTriple(in);
    cameraHeader = out;
    return {};
}

// Comes before the object records of each frame; the number is stored as read and not compared
// with the header's frame range.
ReadFault SdFile::readFrameNumber() {
    unsigned char bytes[4];
    if (ReadFault f = readFixed(bytes, sizeof bytes, "frame number"); !f.ok())
        return f;
    frameNumber = core::loadLittle<std::int32_t>(bytes);
    return {};
}

namespace {

// The fixed fields of an object frame record, after its name.
void decodeObjectFrameFields(core::ByteCursor &in, const SdHeader &header, SdObjectFrame &out) {
    // The twelve matrix values keep their stored order; the layout code affects just the triples
    // after them.
    for (float &m : out.matrix)
        m = in.f32();
    const bool reversed = sdReversesTriples(header.layoutCode);
    out.origin = readOrderedTriple(in, reversed);
    out.rotation = readOrderedTriple(in, reversed);
    out.scale = readOrderedTriple(in, reversed);
    out.pivot = readOrderedTriple(in, reversed);
    if (sdHasReservedTriples(header.version)) {
        for (double(&t)[3] : out.reservedTriples) {
            double stored[3];
            for (double &v : stored)
                v = in.f64();
            // All three values are read before any is placed, since a reversed triple begins with
            // the last one: t[0] takes stored[2].
            for (int k = 0; k < 3; ++k)
                t[k] = reversed ? stored[2 - k] : stored[k];
        }
    }
}

// 96 bytes, or 168 with the reserved triples. The name, its length field and the points are not
// included.
std::size_t objectFrameFieldsSize(float version) {
    return layout::kObjectFrameFixed + (sdHasReservedTriples(version) ? layout::kReservedTriplesSize : 0);
}

}  // namespace

// Stops after the fixed fields, so for a Vertex object the position is then at its points, which
// readPoints() takes next.
ReadFault SdFile::readObjectFrame(SdObjectFrame &into) {
    SdObjectFrame out;
    if (sdHasFrameNames(header.version)) {
        unsigned char lengthBytes[4];
        if (ReadFault f = readFixed(lengthBytes, 4, "frame record name length"); !f.ok())
            return f;
        out.nameLength = core::loadLittle<std::int32_t>(lengthBytes);
        std::string_view text;
        if (ReadFault f = readText(out.nameLength, "frame record name length", text); !f.ok())
            return f;
        out.name.assign(text);
    }
    const std::size_t size = objectFrameFieldsSize(header.version);
    unsigned char bytes[layout::kObjectFrameFixed + layout::kReservedTriplesSize];
    if (ReadFault f = readFixed(bytes, size, "object frame record"); !f.ok())
        return f;
    core::ByteCursor in(bytes, size);
    decodeObjectFrameFields(in, header, out);
    into = out;
    return {};
}

// The info must have been made for the current header's version, because the name's share is found
// by subtracting the other parts from the record size. In version 6, with a 5-byte name and 10
// vertices, the record has 297 bytes: 120 of points, 168 of fixed fields and 9 for the name with
// its length.
ReadFault SdFile::readObjectRecord(const SdObjectInfo &info, SdObjectFrame &into, std::vector<SdTriple> &points) {
    const std::uint64_t start = position_;
    // Checked before the resize, so a record larger than the rest of the file takes no memory.
    if (info.frameRecordSize > bytesLeft())
        return fault(ReadStatus::CutShort, "object frame record");
    const bool vertexMode = info.mode == static_cast<std::int32_t>(SdMode::Vertex);
    const std::uint64_t pointBytes =
        vertexMode ? layout::kVertexSize * static_cast<std::uint64_t>(info.vertexCount) : 0;
    const std::uint64_t fields = objectFrameFieldsSize(header.version);
    const std::uint64_t nameBytes = info.frameRecordSize - pointBytes - fields;
    try {
        // Both vectors are sized before the read. A fault after this point can therefore leave
        // points with a new size while into is unchanged.
        record_.resize(static_cast<std::size_t>(info.frameRecordSize));
        if (vertexMode)
            points.resize(static_cast<std::size_t>(info.vertexCount));
    } catch (const std::exception &) {
        return fault(ReadStatus::OutOfMemory, "object frame record");
    }
    if (ReadFault f = readFixed(record_.data(), record_.size(), "object frame record"); !f.ok())
        return f;
    core::ByteCursor in(record_.data(), record_.size());
    SdObjectFrame out;
    if (sdHasFrameNames(header.version)) {
        // The record must hold the name its object header announced, or the
        // positions of every later record would be wrong too.
        out.nameLength = in.i32();
        // nameBytes includes the 4-byte length field: 9 bytes there require a stored length of 5.
        if (out.nameLength < 0 || static_cast<std::uint64_t>(out.nameLength) + 4 != nameBytes)
            return faultAt(ReadStatus::ImpossibleCount, start, "frame record name length");
        const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(out.nameLength), SdName::kMaxLength);
        out.name.assign(std::string_view(reinterpret_cast<const char *>(record_.data() + 4), kept));
        // Skips the full stored name, even when fewer characters were kept, so that the cursor
        // reaches the matrix.
        in.skip(static_cast<std::size_t>(out.nameLength));
    }
    decodeObjectFrameFields(in, header, out);
    // The cursor now stands at the first point: 4 + 5 + 168 = 177 in the example above, and 120
    // more bytes end the record at 297. With no points the copy is left out, as an empty vector's
    // data may be null.
    if (pointBytes > 0) {
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(points.data(), record_.data() + in.position(), static_cast<std::size_t>(pointBytes));
        else
            for (SdTriple &p : points)
                p = readTriple(in);
    }
    into = out;
    return {};
}

// The count comes from the object header, and the position must be at the points. They are read
// directly into the vector without a second buffer, so a short read leaves it resized and its tail
// zeroed.
ReadFault SdFile::readPoints(std::int32_t count, std::vector<SdTriple> &into) {
    if (count < 0)
        return fault(ReadStatus::ImpossibleCount, "point count");
    // Widened before multiplying: 200 million points need 2.4 billion bytes, more than a 32-bit
    // signed integer holds.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * layout::kVertexSize;
    if (bytes > bytesLeft())
        return fault(ReadStatus::CutShort, "points");
    try {
        into.resize(static_cast<std::size_t>(count));
    } catch (const std::exception &) {
        return fault(ReadStatus::OutOfMemory, "points");
    }
    if (ReadFault f =
            readFixed(reinterpret_cast<unsigned char *>(into.data()), static_cast<std::size_t>(bytes), "points");
        !f.ok())
        return f;
    if constexpr (std::endian::native != std::endian::little) {
        for (SdTriple &t : into) {
            // The triple is both source and target, so its raw bytes are copied out before the
            // decoded values replace them.
            unsigned char raw[layout::kVertexSize];
            std::memcpy(raw, &t, sizeof raw);
            core::ByteCursor in(raw, sizeof raw);
            t = readTriple(in);
        }
    }
    return {};
}

// Reads 104 bytes from version 6 and 100 before, where bank is set to 0. These triples are x first
// under any layout code, hence readTriple() and not readOrderedTriple().
ReadFault SdFile::readCameraFrame() {
    const auto size = static_cast<std::size_t>(sdCameraFrameSize(header.version));
    unsigned char bytes[layout::kCameraFrameSize];
    if (ReadFault f = readFixed(bytes, size, "camera frame record"); !f.ok())
        return f;
    core::ByteCursor in(bytes, size);
    SdCameraFrame out;
    for (float &m : out.matrix)
        m = in.f32();
    out.eye = readTriple(in);
    out.target = readTriple(in);
    out.up = readTriple(in);
    out.bank = sdHasCameraExtras(header.version) ? in.f32() : 0.0f;
    cameraFrame = out;
    return {};
}

}  // namespace kestrano::sd

/*
 * Encodes the SdFile's current records into the byte order and field order the readers expect.
 * Each writer passes an encoding function to writeRecord(), which builds the record in memory and
 * sends it on through writeBytes(). The header's version and layout code choose the fields, so
 * they must be set before the first write and stay the same until the last. The caller keeps the
 * file's order and writes as many records as the counts announce.
 */
#include <exception>
#include <vector>

#include "core/byte_writer.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_layout.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::sd {

namespace {

namespace layout = sd_layout;

void writeTriple(core::ByteWriter &out, const SdTriple &t) {
    out.f32(t.x);
    out.f32(t.y);
    out.f32(t.z);
}

// Swapping the first and last value undoes itself, so the same exchange serves reading and
// writing.
void writeOrderedTriple(core::ByteWriter &out, const SdTriple &t, bool reversed) {
    writeTriple(out, reversed ? SdTriple{t.z, t.y, t.x} : t);
}

// The text and its length, as the file keeps them (no terminator).
void writeText(core::ByteWriter &out, std::string_view text) {
    // The length is taken from the text; the nameLength and textureLength fields of a record are
    // not consulted when writing.
    out.i32(static_cast<std::int32_t>(text.size()));
    out.bytes(text.data(), text.size());
}

}  // namespace

// Every record is formed in memory and handed to the stream in one write.
template <typename Encode>
bool SdFile::writeRecord(Encode &&encode) {
    // Checked before encoding, so a closed or read-only file costs no work. If memory runs out
    // while encoding, nothing of the record has reached the stream.
    if (!isOpenForWriting())
        return false;
    try {
        std::vector<unsigned char> bytes;
        core::ByteWriter out(bytes);
        encode(out);
        return writeBytes(bytes);
    } catch (const std::exception &) {  // out of memory
        return false;
    }
}

// Writes the fields as they stand and computes none, so objectCount and the frame range must be
// right beforehand. From version 5 this gives 30 + 4 + 8 + 1 + 4 + 24 + 12 = 83 bytes.
bool SdFile::writeHeader() {
    const SdHeader &h = header;
    return writeRecord([&](core::ByteWriter &out) {
        out.bytes(h.sceneName, sizeof h.sceneName);
        out.f32(h.version);
        if (sdHasFrameLayoutFields(h.version)) {
            out.i32(h.dataOffset);
            out.i32(h.frameSize);
        }
        if (sdHasCameraFlag(h.version))
            out.u8(h.hasCamera);
        out.i32(h.layoutCode);
        out.bytes(h.reserved, sizeof h.reserved);
        out.i32(h.objectCount);
        out.i32(h.firstFrame);
        out.i32(h.lastFrame);
    });
}

// In version 6 a 5-byte name and an empty texture give 29 + 5 = 34 bytes; the empty texture still
// writes its zero length.
bool SdFile::writeObjectHeader() {
    const SdObjectHeader &h = objectHeader;
    return writeRecord([&](core::ByteWriter &out) {
        out.u8(h.mode);
        writeTriple(out, h.color);
        writeText(out, h.name.view());
        if (sdHasTextures(header.version))
            writeText(out, h.texture.view());
        out.i32(h.vertexCount);
        out.i32(h.faceCount);
    });
}

bool SdFile::writeVertex() {
    return writeRecord([&](core::ByteWriter &out) { writeTriple(out, vertex); });
}

// The order must match readFace(): corners, texture coordinates, corner flags, face flag.
bool SdFile::writeFace() {
    const SdFace &f = face;
    return writeRecord([&](core::ByteWriter &out) {
        for (std::int32_t c : f.corners)
            out.i32(c);
        if (sdHasTextures(header.version))
            for (const SdTriple &t : f.uvw)
                writeTriple(out, t);
        for (std::int32_t c : f.cornerFlags)
            out.i32(c);
        out.i32(f.faceFlag);
    });
}

// Before version 6 the up vector is left out, so a value set there does not reach the file.
bool SdFile::writeCameraHeader() {
    const SdCameraHeader &c = cameraHeader;
    return writeRecord([&](core::ByteWriter &out) {
        out.f32(c.fovVertical);
        out.f32(c.camValue1);
        out.f32(c.camValue2);
        if (sdHasCameraExtras(header.version))
            writeTriple(out, c.upVector);
    });
}

bool SdFile::writeFrameNumber() {
    return writeRecord([&](core::ByteWriter &out) { out.i32(frameNumber); });
}

// The record's name needs the same length as the one in its object header, or readObjectRecord()
// refuses it. Points are not part of this write; for a Vertex object, writePoints() must follow.
bool SdFile::writeObjectFrame(const SdObjectFrame &r) {
    const bool reversed = sdReversesTriples(header.layoutCode);
    return writeRecord([&](core::ByteWriter &out) {
        if (sdHasFrameNames(header.version))
            writeText(out, r.name.view());
        for (float m : r.matrix)
            out.f32(m);
        writeOrderedTriple(out, r.origin, reversed);
        writeOrderedTriple(out, r.rotation, reversed);
        writeOrderedTriple(out, r.scale, reversed);
        writeOrderedTriple(out, r.pivot, reversed);
        // A reserved triple of 1, 2, 3 goes out as 3, 2, 1 when reversed, which
        // decodeObjectFrameFields() turns back.
        if (sdHasReservedTriples(header.version))
            for (const double(&t)[3] : r.reservedTriples)
                for (int k = 0; k < 3; ++k)
                    out.f64(t[reversed ? 2 - k : k]);
    });
}

// Points go out x first whatever the layout code. No count is stored with them, so the span must
// match the object header's vertexCount.
bool SdFile::writePoints(std::span<const SdTriple> points) {
    return writeRecord([&](core::ByteWriter &out) {
        for (const SdTriple &p : points)
            writeTriple(out, p);
    });
}

// Closes a frame, after the records of its objects. Before version 6 bank is not stored, and
// readCameraFrame() then yields 0 for it.
bool SdFile::writeCameraFrame() {
    const SdCameraFrame &c = cameraFrame;
    return writeRecord([&](core::ByteWriter &out) {
        for (float m : c.matrix)
            out.f32(m);
        writeTriple(out, c.eye);
        writeTriple(out, c.target);
        writeTriple(out, c.up);
        if (sdHasCameraExtras(header.version))
            out.f32(c.bank);
    });
}

}  // namespace kestrano::sd

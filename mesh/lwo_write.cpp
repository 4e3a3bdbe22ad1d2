/*
 * Encodes points, an optional UV map and triangles as a big-endian LWO2 object, into memory or
 * into a file. Chunk sizes precede their contents, so the size functions work everything out first
 * and the chunk writers then emit exactly those bytes; a change to one side needs the same change
 * to the other. Both entry points get the form size from objectFormSize, which refuses objects too
 * large for 32 bits, and then share encodeObjectFile.
 */
#include <algorithm>
#include <exception>
#include <limits>

#include "core/block_writer.h"
#include "mesh/lwo_primitives.h"
#include "mesh/lwo_writer.h"

namespace kestrano::mesh {

namespace {

// A chunk's tag and its U4 size, which that size itself does not count.
constexpr std::uint64_t kChunkHeader = 8;

// Sizing and writing both convert through here, so they agree on an index's width even for a
// negative corner: -1 becomes 4294967295 in both.
std::uint32_t asIndex(std::int32_t corner) { return static_cast<std::uint32_t>(corner); }

}  // namespace

// Counts the type tag, the dimension, the name and one entry per point. Points below
// kLongVertexIndex take a two-byte index and two floats, 10 bytes; the rest take 12. Three short
// entries give 6 + 30 bytes plus the name.
std::uint64_t uvMapChunkSize(std::uint64_t nameLength, std::uint64_t pointCount) {
    const std::uint64_t shortIndices = std::min<std::uint64_t>(pointCount, kLongVertexIndex);
    return 4 + 2 + nameStringSize(nameLength) + shortIndices * (2 + 8) + (pointCount - shortIndices) * (4 + 8);
}

// Starts with the 4 bytes of "FACE". A triangle with two-byte indices adds 2 + 3 x 2 = 8, so two
// of them give 20.
std::uint64_t faceChunkSize(std::span<const MeshFace> triangles) {
    std::uint64_t size = 4;
    for (const MeshFace &t : triangles) {
        size += 2;
        for (const std::int32_t c : t.corner)
            size += vertexIndexSize(asIndex(c));
    }
    return size;
}

// Counts what follows the form's own size field, beginning with the 4 bytes of "LWO2"; the file is
// 8 bytes longer. Three points and one short-index triangle without a map give 4 + 8 +
// kLayerChunkSize + 44 + 20.
std::uint64_t formSize(std::uint64_t pointCount, std::optional<std::uint64_t> uvNameLength,
                       std::span<const MeshFace> triangles) {
    std::uint64_t size = 4 + (kChunkHeader + kLayerChunkSize) + (kChunkHeader + 12 * pointCount);
    if (uvNameLength)
        size += kChunkHeader + uvMapChunkSize(*uvNameLength, pointCount);
    return size + kChunkHeader + faceChunkSize(triangles);
}

template <typename Out>
void writeFormHeader(Out &out, std::uint32_t size) {
    writeTag(out, lwoTag("FORM"));
    out.u32(size);
    writeTag(out, lwoTag("LWO2"));
}

template <typename Out>
void writeLayerChunk(Out &out) {
    writeTag(out, lwoTag("LAYR"));
    // The constant has to equal the bytes written below, name string included, or a reader would
    // look for the next chunk in the wrong place.
    out.u32(kLayerChunkSize);
    out.u16(0);  // layer number
    out.u16(0);  // flags
    for (int k = 0; k < 3; ++k)
        out.f32(0.0f);  // pivot
    writeNameString(out, "l0");
    out.u16(0xFFFF);  // no parent
}

template <typename Out>
void writePointsChunk(Out &out, std::span<const float> points) {
    // Floats past the last whole point are left out: 7 floats make 2 points and a 24-byte chunk.
    const std::size_t count = points.size() / 3;
    writeTag(out, lwoTag("PNTS"));
    // Multiplied in 64 bits, then narrowed; the value is right only if the caller has bounded the
    // size, as objectFormSize does.
    out.u32(static_cast<std::uint32_t>(12 * static_cast<std::uint64_t>(count)));
    for (std::size_t i = 0; i < 3 * count; ++i)
        out.f32(points[i]);
}

template <typename Out>
void writeUvMapChunk(Out &out, std::string_view name, std::span<const float> uv) {
    const std::size_t count = uv.size() / 2;
    writeTag(out, lwoTag("VMAP"));
    out.u32(static_cast<std::uint32_t>(uvMapChunkSize(name.size(), count)));
    writeTag(out, lwoTag("TXUV"));
    out.u16(2);
    writeNameString(out, name);
    for (std::size_t i = 0; i < count; ++i) {
        // Entry i belongs to point i, so the UV pairs must be in point order.
        writeVertexIndex(out, static_cast<std::uint32_t>(i));
        out.f32(uv[2 * i]);
        out.f32(uv[2 * i + 1]);
    }
}

template <typename Out>
void writeFaceChunk(Out &out, std::span<const MeshFace> triangles) {
    writeTag(out, lwoTag("POLS"));
    out.u32(static_cast<std::uint32_t>(faceChunkSize(triangles)));
    writeTag(out, lwoTag("FACE"));
    for (const MeshFace &t : triangles) {
        out.u16(3);
        for (const std::int32_t c : t.corner)
            writeVertexIndex(out, asIndex(c));
    }
}

namespace {

/// The "FORM" size of the object, or none when it is too large for the
/// format's 32-bit sizes.
std::optional<std::uint32_t> objectFormSize(std::span<const float> points, std::optional<std::string_view> uvName,
                                            std::span<const float> uv, std::span<const MeshFace> triangles) {
    const std::uint64_t pointCount = points.size() / 3;
    // This may differ from the point count. formSize prices the map by points, so the difference
    // is added below. With fewer pairs the unsigned subtraction wraps, and the addition wraps back
    // to the right total: 500 + (100 - 130) gives 470.
    const std::uint64_t uvCount = uv.size() / 2;
    const std::optional<std::uint64_t> nameLength =
        uvName ? std::optional<std::uint64_t>(uvName->size()) : std::nullopt;
    // The form size bounds every chunk size; the map has its own entry count.
    const std::uint64_t size =
        formSize(pointCount, nameLength, triangles) +
        (uvName ? uvMapChunkSize(uvName->size(), uvCount) - uvMapChunkSize(uvName->size(), pointCount) : 0);
    // The second test matters where size_t has 32 bits: a form of 4294967290 bytes fits its field,
    // but the file with its 8 leading bytes does not fit in memory.
    if (size > std::numeric_limits<std::uint32_t>::max() || size + 8 > std::numeric_limits<std::size_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(size);
}

template <typename Out>
void encodeObjectFile(Out &out, std::uint32_t size, std::span<const float> points,
                      std::optional<std::string_view> uvName, std::span<const float> uv,
                      std::span<const MeshFace> triangles) {
    writeFormHeader(out, size);
    writeLayerChunk(out);
    writePointsChunk(out, points);
    if (uvName)
        writeUvMapChunk(out, *uvName, uv);
    writeFaceChunk(out, triangles);
}

}  // namespace

// The templates are defined in this file, so other files can link just the instantiations listed
// here; the block writer's are made implicitly by writeObjectFile.
template void writeFormHeader(core::BigEndianWriter &, std::uint32_t);
template void writeLayerChunk(core::BigEndianWriter &);
template void writePointsChunk(core::BigEndianWriter &, std::span<const float>);
template void writeUvMapChunk(core::BigEndianWriter &, std::string_view, std::span<const float>);
template void writeFaceChunk(core::BigEndianWriter &, std::span<const MeshFace>);

std::optional<std::vector<unsigned char>> objectFileBytes(std::span<const float> points,
                                                          std::optional<std::string_view> uvName,
                                                          std::span<const float> uv,
                                                          std::span<const MeshFace> triangles) {
    const std::optional<std::uint32_t> size = objectFormSize(points, uvName, uv, triangles);
    if (!size)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    // Reserves the whole file, "FORM" and its size field included, so that appending need not
    // reallocate.
    bytes.reserve(static_cast<std::size_t>(std::uint64_t{*size} + 8));
    core::BigEndianWriter out(bytes);
    encodeObjectFile(out, *size, points, uvName, uv, triangles);
    return bytes;
}

bool writeObjectFile(const std::string &path, std::span<const float> points, std::optional<std::string_view> uvName,
                     std::span<const float> uv, std::span<const MeshFace> triangles, core::WriteStatus *why) {
    try {
        // Checked before the pending file is created, so an object that is too large never gets as
        // far as the disk.
        const std::optional<std::uint32_t> size = objectFormSize(points, uvName, uv, triangles);
        if (!size) {
            if (why)
                *why = core::WriteStatus::TooLarge;
            return false;
        }
        std::optional<core::PendingFile> file = core::PendingFile::create(path, why);
        if (!file)
            return false;
        core::BigEndianBlockWriter out(*file);
        encodeObjectFile(out, *size, points, uvName, uv, triangles);
        // The writer is finished before the file is committed, and the result is true only when
        // both succeed.
        const bool finished = out.finish();
        const bool committed = file->commit() && finished;
        if (why)
            *why = file->status();
        return committed;
    } catch (const std::exception &) {  // out of memory
        return false;
    }
}

}  // namespace kestrano::mesh

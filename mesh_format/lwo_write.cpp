/*
 * Turns points, optional UVs and triangles into one big-endian LWO2 object, in memory or through a
 * pending file. Each size field precedes its data and is never patched afterwards, so objectSizes
 * counts everything first and encodeObjectFile then writes the chunks in order. Both entry points
 * share these two steps and must hand them the same spans, or the sizes would not match the bytes.
 * The chunk writers are templates over the output, so one encoding serves the vector and the block
 * writer.
 */
#include <algorithm>
#include <exception>
#include <limits>

#include "core/block_writer.h"
#include "mesh_format/lwo_primitives.h"
#include "mesh_format/lwo_writer.h"

namespace kestrano::mesh {

namespace {

// Tag and size field, four bytes each; a chunk's own size leaves them out.
constexpr std::uint64_t kChunkHeader = 8;

// A negative corner becomes a large unsigned value, so counting and writing both take it as a long
// index: -1 is written as FF FF FF FF.
std::uint32_t asIndex(std::int32_t corner) { return static_cast<std::uint32_t>(corner); }

}  // namespace

// An entry takes 10 bytes with a short index and 12 with a long one. A 3-character name and 2
// points give 4 + 2 + 4 + 20 = 30.
std::uint64_t uvMapChunkSize(std::uint64_t nameLength, std::uint64_t pointCount) {
    const std::uint64_t shortIndices = std::min<std::uint64_t>(pointCount, kLongVertexIndex);
    return 4 + 2 + nameStringSize(nameLength) + shortIndices * (2 + 8) + (pointCount - shortIndices) * (4 + 8);
}

// Each triangle is counted as 8 bytes, a U2 corner count and three short indices, and each long
// corner adds 2. One triangle (0, 1, 65280) gives 4 + 8 + 2 = 14.
std::uint64_t faceChunkSize(std::span<const MeshFace> triangles) {
    // Counted without a branch a corner, so that the walk runs at memory speed.
    std::uint64_t longCorners = 0;
    for (const MeshFace &t : triangles)
        longCorners += static_cast<std::uint32_t>(asIndex(t.corner[0]) >= kLongVertexIndex) +
                       static_cast<std::uint32_t>(asIndex(t.corner[1]) >= kLongVertexIndex) +
                       static_cast<std::uint32_t>(asIndex(t.corner[2]) >= kLongVertexIndex);
    return 4 + 8 * static_cast<std::uint64_t>(triangles.size()) + 2 * longCorners;
}

// Starts at 4 for "LWO2". Three points, no UV map and one short-indexed triangle give 4 + 30 + 44
// + 20 = 98, in a file of 106 bytes.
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
    out.u32(kLayerChunkSize);
    out.u16(0);  // layer number
    out.u16(0);  // flags
    for (int k = 0; k < 3; ++k)
        out.f32(0.0f);  // pivot
    // "l0" takes 4 bytes with terminator and pad, which makes the chunk 4 + 12 + 4 + 2 = 22, the
    // constant written above.
    writeNameString(out, "l0");
    out.u16(0xFFFF);  // no parent
}

template <typename Out>
void writePointsChunk(Out &out, std::span<const float> points) {
    // Floats left over after the last full triple are ignored; objectSizes divides the same way.
    const std::size_t count = points.size() / 3;
    writeTag(out, lwoTag("PNTS"));
    out.u32(static_cast<std::uint32_t>(12 * static_cast<std::uint64_t>(count)));
    for (std::size_t i = 0; i < count; ++i) {
        typename Out::Store s(out.room(12));
        s.f32(points[3 * i]);
        s.f32(points[3 * i + 1]);
        s.f32(points[3 * i + 2]);
        out.used(s.end());
    }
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
        // The room fits the long form, 4 + 8. A short entry uses 10 bytes: the index store's two
        // spare bytes are overwritten by u.
        typename Out::Store s(out.room(12));
        storeVertexIndex(s, static_cast<std::uint32_t>(i));
        s.f32(uv[2 * i]);
        s.f32(uv[2 * i + 1]);
        out.used(s.end());
    }
}

namespace {

/// writeFaceChunk with its size already counted.
template <typename Out>
void writeFaceChunkOfSize(Out &out, std::span<const MeshFace> triangles, std::uint64_t size) {
    writeTag(out, lwoTag("POLS"));
    out.u32(static_cast<std::uint32_t>(size));
    writeTag(out, lwoTag("FACE"));
    for (const MeshFace &t : triangles) {
        // Room for the count and three long corners, 2 + 3 * 4. With short corners the spare bytes
        // of the last one still fall inside it.
        typename Out::Store s(out.room(14));
        s.u16(3);
        // When the smallest corner is long, all three are. A mixed triangle such as (10, 65280,
        // 70000) goes to the other branch, which picks 2, 4 and 4 bytes.
        const std::uint32_t a = asIndex(t.corner[0]), b = asIndex(t.corner[1]), c = asIndex(t.corner[2]);
        // Most triangles of a large mesh have corners of one width: one test for the three.
        if (std::min({a, b, c}) >= kLongVertexIndex) {
            s.u32(0xFF000000u + (a & 0x00FFFFFFu));
            s.u32(0xFF000000u + (b & 0x00FFFFFFu));
            s.u32(0xFF000000u + (c & 0x00FFFFFFu));
        } else {
            storeVertexIndex(s, a);
            storeVertexIndex(s, b);
            storeVertexIndex(s, c);
        }
        out.used(s.end());
    }
}

}  // namespace

template <typename Out>
void writeFaceChunk(Out &out, std::span<const MeshFace> triangles) {
    // Walks the triangles twice, once to count and once to write; encodeObjectFile avoids this by
    // passing the size already counted.
    writeFaceChunkOfSize(out, triangles, faceChunkSize(triangles));
}

namespace {

struct ObjectSizes {
    std::uint32_t form;
    // Kept so that writing needs no second count.
    std::uint64_t faces;  ///< the "POLS" chunk's
};

/// The "FORM" size of the object and its face chunk's, or none when it is
/// too large for the format's 32-bit sizes. The triangles are walked once.
std::optional<ObjectSizes> objectSizes(std::span<const float> points, std::optional<std::string_view> uvName,
                                       std::span<const float> uv, std::span<const MeshFace> triangles) {
    const std::uint64_t pointCount = points.size() / 3;
    const std::uint64_t uvCount = uv.size() / 2;
    const std::uint64_t faces = faceChunkSize(triangles);
    std::uint64_t size = 4 + (kChunkHeader + kLayerChunkSize) + (kChunkHeader + 12 * pointCount);
    // The map has its own entry count.
    if (uvName)
        size += kChunkHeader + uvMapChunkSize(uvName->size(), uvCount);
    size += kChunkHeader + faces;
    // The form size bounds every chunk size.
    if (size > std::numeric_limits<std::uint32_t>::max() || size + 8 > std::numeric_limits<std::size_t>::max())
        return std::nullopt;
    // The cast loses nothing after the check above, whose extra 8 bytes are the "FORM" tag and its
    // size field.
    return ObjectSizes{static_cast<std::uint32_t>(size), faces};
}

template <typename Out>
void encodeObjectFile(Out &out, const ObjectSizes &sizes, std::span<const float> points,
                      std::optional<std::string_view> uvName, std::span<const float> uv,
                      std::span<const MeshFace> triangles) {
    writeFormHeader(out, sizes.form);
    writeLayerChunk(out);
    writePointsChunk(out, points);
    // The name alone decides, as in objectSizes: without it `uv` is ignored, and with an empty
    // `uv` the map is written without entries.
    if (uvName)
        writeUvMapChunk(out, *uvName, uv);
    writeFaceChunkOfSize(out, triangles, sizes.faces);
}

}  // namespace

// The header only declares these templates, so other sources can link them just for the outputs
// instantiated here.
template void writeFormHeader(core::BigEndianWriter &, std::uint32_t);
template void writeLayerChunk(core::BigEndianWriter &);
template void writePointsChunk(core::BigEndianWriter &, std::span<const float>);
template void writeUvMapChunk(core::BigEndianWriter &, std::string_view, std::span<const float>);
template void writeFaceChunk(core::BigEndianWriter &, std::span<const MeshFace>);

std::optional<std::vector<unsigned char>> objectFileBytes(std::span<const float> points,
                                                          std::optional<std::string_view> uvName,
                                                          std::span<const float> uv,
                                                          std::span<const MeshFace> triangles) {
    const std::optional<ObjectSizes> sizes = objectSizes(points, uvName, uv, triangles);
    if (!sizes)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    // The whole file's length; the sum is made in 64 bits so that it cannot wrap at 32.
    bytes.reserve(static_cast<std::size_t>(std::uint64_t{sizes->form} + 8));
    core::BigEndianWriter out(bytes);
    encodeObjectFile(out, *sizes, points, uvName, uv, triangles);
    return bytes;
}

bool writeObjectFile(const std::string &path, std::span<const float> points, std::optional<std::string_view> uvName,
                     std::span<const float> uv, std::span<const MeshFace> triangles, core::WriteStatus *why) {
    try {
        // Sizes are settled before the pending file is created, so an object that is too large
        // never gets as far as `path`.
        const std::optional<ObjectSizes> sizes = objectSizes(points, uvName, uv, triangles);
        if (!sizes) {
            if (why)
                *why = core::WriteStatus::TooLarge;
            return false;
        }
        std::optional<core::PendingFile> file = core::PendingFile::create(path, why);
        if (!file)
            return false;
        core::BigEndianBlockWriter out(*file);
        encodeObjectFile(out, *sizes, points, uvName, uv, triangles);
        const bool finished = out.finish();
        // True needs both calls to succeed; the status is read after them so that it can cover the
        // commit too.
        const bool committed = file->commit() && finished;
        if (why)
            *why = file->status();
        return committed;
    } catch (const std::exception &) {  // out of memory
        return false;
    }
}

}  // namespace kestrano::mesh

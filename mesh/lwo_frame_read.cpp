#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "core/byte_cursor.h"
#include "core/large_buffer.h"
#include "mesh/face_bounds.h"
#include "mesh/file_bytes_result.h"
#include "mesh/lwo_frame.h"
#include "mesh/lwo_primitives.h"

namespace kestrano::mesh {

// What the frame reader takes from an object file (big-endian IFF):
//   off  size  field
//     0     4  "FORM"
//     4     4  U4 form size (not examined: chunks are read to the end of the file)
//     8     4  "LWO2"
//    12     -  chunks: tag, U4 size s, s bytes, one pad byte when s is odd
//   "PNTS"  V x 3 F4 points, V = s / 12
//   "POLS"  "FACE", then per polygon U2 corner count n and n VX corners
//   "VMAP"  type, U2 dimension d, S0 name, then entries: VX point, d x F4

namespace {

using core::BigEndianCursor;
using core::ReadFault;
using core::ReadStatus;

constexpr std::string_view kUvMapPrefix = "VX UV Mapping";
constexpr std::string_view kSpeedMapPrefix = "Speed";
constexpr float kSpeedScale = 25.0f;

ReadFault fault(ReadStatus status, std::size_t offset, std::string_view field) {
    return ReadFault{status, static_cast<std::uint64_t>(offset), field};
}

void readPoints(BigEndianCursor body, std::uint32_t size, MeshFrame &frame) {
    const std::size_t count = size / 12;
    std::vector<MeshVertex> vertices;
    vertices.reserve(count);
    core::adviseLargeBuffer(vertices.data(), vertices.capacity() * sizeof(MeshVertex));
    vertices.resize(count);
    for (MeshVertex &v : vertices)
        for (float &x : v.position)
            x = body.f32();
    frame.vertices = std::move(vertices);
    frame.vertexCount = static_cast<std::int32_t>(count);
}

// True when one polygon's corners lie inside `body`; passes over them.
bool skipPolygon(BigEndianCursor &body) {
    const std::uint16_t n = body.u16();
    for (std::uint16_t k = 0; k < n && !body.shortRead(); ++k)
        readVertexIndex(body);
    return !body.shortRead();
}

// Polygons of "FACE" type as triangles fanned from each polygon's first corner.
bool readPolygons(BigEndianCursor body, MeshFrame &frame, std::size_t &failedAt, std::size_t chunkAt) {
    const std::size_t first = body.position();
    std::uint64_t triangles = 0;
    while (body.remaining() > 0) {
        const std::size_t polygonAt = body.position();
        const std::uint16_t n = body.rest().size() >= 2 ? static_cast<std::uint16_t>(body.rest()[0] << 8 | body.rest()[1]) : 0;
        if (!skipPolygon(body)) {
            failedAt = chunkAt + 8 + polygonAt;
            return false;
        }
        if (n >= 3)
            triangles += n - 2u;
    }
    std::vector<MeshFace> faces;
    faces.reserve(static_cast<std::size_t>(triangles));
    core::adviseLargeBuffer(faces.data(), faces.capacity() * sizeof(MeshFace));
    body.seek(first);
    while (body.remaining() > 0) {
        const std::uint16_t n = body.u16();
        if (n < 3) {
            for (std::uint16_t k = 0; k < n; ++k)
                readVertexIndex(body);
            continue;
        }
        MeshFace face;
        face.corner[0] = static_cast<std::int32_t>(readVertexIndex(body));
        face.corner[1] = static_cast<std::int32_t>(readVertexIndex(body));
        for (std::uint16_t k = 2; k < n; ++k) {
            face.corner[2] = static_cast<std::int32_t>(readVertexIndex(body));
            faces.push_back(face);
            face.corner[1] = face.corner[2];
        }
    }
    frame.faces = std::move(faces);
    frame.faceCount = static_cast<std::int32_t>(std::min<std::uint64_t>(triangles, INT32_MAX));
    return true;
}

enum class MapKind { Texture, Speed };

// Entries of a recognised map: at most one per point, only while a whole
// entry lies inside the chunk; an entry naming no point is passed over.
void readMapEntries(BigEndianCursor &body, std::uint16_t dimension, MapKind kind, MeshFrame &frame) {
    const std::size_t points = frame.vertices.size();
    const std::size_t used = std::min<std::size_t>(dimension, 3);
    const std::size_t valueBytes = 4 * static_cast<std::size_t>(dimension);
    for (std::size_t entry = 0; entry < points && body.remaining() > 0; ++entry) {
        const std::uint32_t index = readVertexIndex(body);
        if (body.shortRead() || body.remaining() < valueBytes)
            return;
        if (index >= points) {
            body.skip(valueBytes);
            continue;
        }
        MeshVertex &v = frame.vertices[index];
        for (std::size_t k = 0; k < used; ++k) {
            const float value = body.f32();
            if (kind == MapKind::Texture)
                v.texture[k] = value;
            else
                v.velocity[k] = value * kSpeedScale;
        }
        body.skip(valueBytes - 4 * used);
        if (kind == MapKind::Texture && dimension < 2)
            v.texture[2] = 0.0f;
    }
}

void readVertexMap(BigEndianCursor body, MeshFrame &frame) {
    const std::uint32_t type = body.u32();
    const std::uint16_t dimension = body.u16();
    std::string name;
    readNameString(body, name);
    if (type == lwoTag("TXUV") && name.starts_with(kUvMapPrefix)) {
        frame.textureMarker = kTextureMarker;
        readMapEntries(body, dimension, MapKind::Texture, frame);
    } else if (type == lwoTag("MORF") && name.starts_with(kSpeedMapPrefix)) {
        frame.velocityMarker = kVelocityMarker;
        readMapEntries(body, dimension, MapKind::Speed, frame);
    }
}

}  // namespace

core::ReadResult<MeshFrame> parseLwoFrame(std::span<const unsigned char> bytes, std::string path) {
    BigEndianCursor cursor(bytes);
    if (bytes.size() < 12 || cursor.u32() != lwoTag("FORM"))
        return fault(ReadStatus::WrongIdentifier, 0, "FORM tag");
    cursor.u32();  // form size
    if (cursor.u32() != lwoTag("LWO2"))
        return fault(ReadStatus::WrongIdentifier, 8, "form type");

    MeshFrame frame;
    frame.path = std::move(path);
    frame.fluidCount = 1;
    try {
        // A tail shorter than a chunk header holds no chunk.
        while (cursor.remaining() >= 8) {
            const std::size_t chunkAt = cursor.position();
            const std::uint32_t tag = cursor.u32();
            const std::uint32_t size = cursor.u32();
            if (size > cursor.remaining())
                return fault(ReadStatus::CutShort, chunkAt, "chunk size");
            const BigEndianCursor body = cursor.window(size);
            if (size % 2 != 0 && cursor.remaining() > 0)
                cursor.skip(1);  // IFF pad byte

            if (tag == lwoTag("PNTS")) {
                readPoints(body, size, frame);
            } else if (tag == lwoTag("POLS")) {
                BigEndianCursor polygons = body;
                if (polygons.u32() != lwoTag("FACE"))
                    return fault(ReadStatus::WrongIdentifier, chunkAt + 8, "polygon type");
                std::size_t failedAt = 0;
                if (!readPolygons(polygons, frame, failedAt, chunkAt))
                    return fault(ReadStatus::CutShort, failedAt, "polygon corners");
            } else if (tag == lwoTag("VMAP")) {
                readVertexMap(body, frame);
            }
        }
        const std::size_t points = frame.vertices.size();
        const auto kept = std::remove_if(frame.faces.begin(), frame.faces.end(),
                                         [points](const MeshFace &f) { return !cornersInside(f, points); });
        frame.droppedFaces = static_cast<std::int32_t>(frame.faces.end() - kept);
        frame.faces.erase(kept, frame.faces.end());
        return frame;
    } catch (const std::exception &) {  // out of memory
        return fault(ReadStatus::OutOfMemory, cursor.position(), "mesh arrays");
    }
}

core::ReadResult<MeshFrame> readLwoFrame(const std::string &path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.fault();
    return parseLwoFrame(*bytes, path);
}

}  // namespace kestrano::mesh

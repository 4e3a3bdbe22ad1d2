#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "core/byte_cursor.h"
#include "core/large_buffer.h"
#include "mesh/face_bounds.h"
#include "mesh/frame_bytes.h"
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

using core::loadBig;

// The chunk bodies are decoded straight from the file's bytes: every read
// below is checked against the end of its chunk first.
class ChunkBytes {
public:
    explicit ChunkBytes(const BigEndianCursor &body) : at_(body.rest().data()), end_(at_ + body.rest().size()) {}
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
    const unsigned char *here() const { return at_; }
    bool done() const { return at_ == end_; }
    void skip(std::size_t n) { at_ += n; }  // n <= left()
    std::uint16_t u16() {  // left() >= 2
        const auto v = loadBig<std::uint16_t>(at_);
        at_ += 2;
        return v;
    }
    float f32() {  // left() >= 4
        const auto v = loadBig<float>(at_);
        at_ += 4;
        return v;
    }
    /// One VX index; false when the chunk ends inside it.
    bool vertexIndex(std::uint32_t &index) {
        if (at_ == end_)
            return false;
        if (*at_ == 0xFF) {
            if (left() < 4)
                return false;
            index = loadBig<std::uint32_t>(at_) & 0x00FFFFFFu;
            at_ += 4;
        } else {
            if (left() < 2)
                return false;
            index = loadBig<std::uint16_t>(at_);
            at_ += 2;
        }
        return true;
    }

private:
    const unsigned char *at_;
    const unsigned char *end_;
};

void readPoints(const BigEndianCursor &body, MeshFrame &frame) {
    ChunkBytes in(body);
    const std::size_t count = in.left() / 12;
    std::vector<MeshVertex> vertices;
    vertices.reserve(count);
    core::adviseLargeBuffer(vertices.data(), vertices.capacity() * sizeof(MeshVertex));
    for (std::size_t i = 0; i < count; ++i) {
        MeshVertex &v = vertices.emplace_back();
        v.position[0] = in.f32();
        v.position[1] = in.f32();
        v.position[2] = in.f32();
    }
    frame.vertices = std::move(vertices);
    frame.vertexCount = static_cast<std::int32_t>(count);
}

// Polygons of "FACE" type as triangles fanned from each polygon's first
// corner. False, with the offset in the chunk, when a polygon runs past it.
bool readPolygons(const BigEndianCursor &body, MeshFrame &frame, std::size_t &failedAt) {
    ChunkBytes in(body);
    const unsigned char *first = in.here();
    std::vector<MeshFace> faces;
    // Exact for triangles of two-byte indices, the common case.
    faces.reserve(in.left() / 8);
    core::adviseLargeBuffer(faces.data(), faces.capacity() * sizeof(MeshFace));
    while (!in.done()) {
        const unsigned char *polygonAt = in.here();
        bool whole = in.left() >= 2;
        const std::uint16_t n = whole ? in.u16() : 0;
        std::uint32_t corner[3] = {};
        for (std::uint16_t k = 0; k < n && whole; ++k) {
            std::uint32_t index = 0;
            whole = in.vertexIndex(index);
            if (k < 2) {
                corner[k] = index;
            } else {
                corner[2] = index;
                faces.push_back(MeshFace{{static_cast<std::int32_t>(corner[0]), static_cast<std::int32_t>(corner[1]),
                                          static_cast<std::int32_t>(corner[2])}});
                corner[1] = corner[2];
            }
        }
        if (!whole) {
            failedAt = static_cast<std::size_t>(polygonAt - first);
            return false;
        }
    }
    frame.faceCount = static_cast<std::int32_t>(std::min<std::size_t>(faces.size(), INT32_MAX));
    frame.faces = std::move(faces);
    return true;
}

enum class MapKind { Texture, Speed };

// Entries of a recognised map: at most one per point, only while a whole
// entry lies inside the chunk; an entry naming no point is passed over.
void readMapEntries(const BigEndianCursor &body, std::uint16_t dimension, MapKind kind, MeshFrame &frame) {
    ChunkBytes in(body);
    const std::size_t points = frame.vertices.size();
    const std::size_t used = std::min<std::size_t>(dimension, 3);
    const std::size_t valueBytes = 4 * static_cast<std::size_t>(dimension);
    for (std::size_t entry = 0; entry < points; ++entry) {
        std::uint32_t index = 0;
        if (!in.vertexIndex(index) || in.left() < valueBytes)
            return;
        if (index >= points) {
            in.skip(valueBytes);
            continue;
        }
        MeshVertex &v = frame.vertices[index];
        if (kind == MapKind::Texture)
            for (std::size_t k = 0; k < used; ++k)
                v.texture[k] = in.f32();
        else
            for (std::size_t k = 0; k < used; ++k)
                v.velocity[k] = in.f32() * kSpeedScale;
        in.skip(valueBytes - 4 * used);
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
                readPoints(body, frame);
            } else if (tag == lwoTag("POLS")) {
                BigEndianCursor polygons = body;
                if (polygons.u32() != lwoTag("FACE"))
                    return fault(ReadStatus::WrongIdentifier, chunkAt + 8, "polygon type");
                std::size_t failedAt = 0;
                if (!readPolygons(polygons, frame, failedAt))
                    return fault(ReadStatus::CutShort, chunkAt + 12 + failedAt, "polygon corners");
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
    auto bytes = readFrameBytes(path);
    if (!bytes)
        return bytes.fault();
    return parseLwoFrame(*bytes, path);
}

}  // namespace kestrano::mesh

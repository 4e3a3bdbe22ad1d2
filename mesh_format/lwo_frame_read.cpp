#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "core/input_file.h"
#include "core/large_buffer.h"
#include "mesh_format/face_bounds.h"
#include "mesh_format/frame_source.h"
#include "mesh_format/lwo_frame.h"
#include "mesh_format/lwo_primitives.h"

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

using core::loadBig;
using core::ReadFault;
using core::ReadStatus;

constexpr std::string_view kUvMapPrefix = "VX UV Mapping";
constexpr std::string_view kSpeedMapPrefix = "Speed";
constexpr float kSpeedScale = 25.0f;
constexpr std::size_t kPointBlock = 4096;

ReadFault fault(ReadStatus status, std::uint64_t offset, std::string_view field) {
    return ReadFault{status, offset, field};
}

// Bytes of a chunk shown by one peek; every read below is checked against
// their end first.
class ChunkBytes {
public:
    ChunkBytes(const unsigned char *at, std::size_t n) : begin_(at), at_(at), end_(at + n) {}
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
    std::size_t used() const { return static_cast<std::size_t>(at_ - begin_); }
    const unsigned char *here() const { return at_; }
    void skip(std::size_t n) { at_ += n; }  // n <= left()
    float f32() {                           // left() >= 4
        const auto v = loadBig<float>(at_);
        at_ += 4;
        return v;
    }

private:
    const unsigned char *begin_;
    const unsigned char *at_;
    const unsigned char *end_;
};

// A chunk body passed in windows of whole records (polygons, map entries):
// `each` decodes records from a window while they are complete in it, passing
// over what it used, and sets its flag when it wants no more; a record cut by the end of the chunk stops
// the walk. Gives the offset in the body of the first incomplete record, or
// none when every record was whole.
template <typename Each>
std::optional<std::uint64_t> walkRecords(FrameSource::Stream &stream, std::uint64_t length, Each each, bool &failed) {
    std::uint64_t done = 0;
    failed = false;
    while (done < length) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, FrameSource::kWindow));
        const unsigned char *bytes = stream.peek(n);
        if (!bytes) {
            failed = true;
            return done;
        }
        ChunkBytes in(bytes, n);
        bool stop = false;
        each(in, stop);
        stream.advance(in.used());
        done += in.used();
        if (stop)
            return std::nullopt;
        // Nothing used although the window was all the chunk had left: cut.
        if (in.used() == 0 || (in.left() > 0 && done + in.left() == length))
            return done;
    }
    return std::nullopt;
}

bool readPoints(FrameSource &source, std::uint64_t body, std::uint32_t size, MeshFrame &frame) {
    const std::size_t count = size / 12;
    std::vector<MeshVertex> vertices;
    vertices.reserve(count);
    core::adviseLargeBuffer(vertices.data(), vertices.capacity() * sizeof(MeshVertex));
    FrameSource::Stream points = source.stream(body);
    for (std::size_t first = 0; first < count; first += kPointBlock) {
        const std::size_t n = std::min(kPointBlock, count - first);
        const unsigned char *bytes = points.take(12 * n);
        if (!bytes)
            return false;
        ChunkBytes in(bytes, 12 * n);
        for (std::size_t i = 0; i < n; ++i) {
            MeshVertex &v = vertices.emplace_back();
            v.position[0] = in.f32();
            v.position[1] = in.f32();
            v.position[2] = in.f32();
        }
    }
    frame.vertices = std::move(vertices);
    frame.vertexCount = static_cast<std::int32_t>(count);
    return true;
}

// One VX index at `p`, moving `p` past it; false when it does not end by `end`.
inline bool nextIndex(const unsigned char *&p, const unsigned char *end, std::int32_t &index) {
    if (p < end && *p == 0xFF) {
        if (end - p < 4)
            return false;
        index = static_cast<std::int32_t>(loadBig<std::uint32_t>(p) & 0x00FFFFFFu);
        p += 4;
        return true;
    }
    if (end - p < 2)
        return false;
    index = loadBig<std::uint16_t>(p);
    p += 2;
    return true;
}

// One corner of a triangle whose bytes are all in the buffer: a two- or
// four-byte index chosen without a branch, `p` moved past it.
inline std::int32_t triangleCorner(const unsigned char *&p) {
    const bool wide = p[0] == 0xFF;
    const std::uint32_t four = loadBig<std::uint32_t>(p) & 0x00FFFFFFu;
    const std::uint32_t two = loadBig<std::uint16_t>(p);
    p += wide ? 4 : 2;
    return static_cast<std::int32_t>(wide ? four : two);
}

// Whole polygons from `bytes`, fanned into triangles from each polygon's
// first corner, appended to `faces` when every corner is below `points` and
// counted in `dropped` else; the bytes used, up to the first polygon that is
// not whole in `bytes`. Corners stay in registers: building a face
// from an array just stored would stall on every triangle.
std::size_t readPolygons(const unsigned char *bytes, std::size_t size, std::int32_t points,
                         std::vector<MeshFace> &faces, std::int32_t &dropped) {
    const unsigned char *at = bytes;
    const unsigned char *const end = bytes + size;
    // The longest triangle: its corner count and three four-byte corners.
    constexpr std::ptrdiff_t kWidestTriangle = 2 + 3 * 4;
    while (end - at >= 2) {
        if (end - at >= kWidestTriangle && loadBig<std::uint16_t>(at) == 3) {
            // The common polygon, every byte it can take in the buffer: no bound check per corner.
            // Neighbouring triangles mostly share one index width: testing for
            // it lets the next triangle's place be predicted instead of waiting
            // on each corner's width in turn.
            const unsigned char *p = at + 2;
            std::int32_t a, b, c;
            if (p[0] != 0xFF && p[2] != 0xFF && p[4] != 0xFF) {
                a = loadBig<std::uint16_t>(p);
                b = loadBig<std::uint16_t>(p + 2);
                c = loadBig<std::uint16_t>(p + 4);
                p += 6;
            } else if (p[0] == 0xFF && p[4] == 0xFF && p[8] == 0xFF) {
                a = static_cast<std::int32_t>(loadBig<std::uint32_t>(p) & 0x00FFFFFFu);
                b = static_cast<std::int32_t>(loadBig<std::uint32_t>(p + 4) & 0x00FFFFFFu);
                c = static_cast<std::int32_t>(loadBig<std::uint32_t>(p + 8) & 0x00FFFFFFu);
                p += 12;
            } else {
                a = triangleCorner(p);
                b = triangleCorner(p);
                c = triangleCorner(p);
            }
            if (a < points && b < points && c < points)
                faces.push_back(MeshFace{{a, b, c}});
            else
                ++dropped;
            at = p;
            continue;
        }
        const unsigned char *p = at + 2;
        const std::uint16_t n = loadBig<std::uint16_t>(at);
        const std::size_t before = faces.size();
        const std::int32_t droppedBefore = dropped;
        bool whole = true;
        std::int32_t first = 0, previous = 0, next = 0;
        if (n >= 1)
            whole = nextIndex(p, end, first);
        if (whole && n >= 2)
            whole = nextIndex(p, end, previous);
        for (std::uint16_t k = 2; whole && k < n; ++k) {
            whole = nextIndex(p, end, next);
            if (whole && (first >= points || previous >= points || next >= points)) {
                ++dropped;
                previous = next;
            } else if (whole) {
                MeshFace &face = faces.emplace_back();
                face.corner[0] = first;
                face.corner[1] = previous;
                face.corner[2] = next;
                previous = next;
            }
        }
        if (!whole) {
            faces.resize(before);
            dropped = droppedBefore;
            break;
        }
        at = p;
    }
    return static_cast<std::size_t>(at - bytes);
}

enum class MapKind { Texture, Speed };

// Whole entries of a recognised map from `bytes`, at most `wanted` of them;
// an entry naming no point is passed over. Gives the bytes used, up to the
// first entry that is not whole in `bytes`, and counts the entries in `read`.
std::size_t readMapEntries(const unsigned char *bytes, std::size_t size, std::uint16_t dimension, MapKind kind,
                           std::size_t wanted, MeshFrame &frame, std::size_t &read) {
    const unsigned char *at = bytes;
    const unsigned char *const end = bytes + size;
    const std::size_t valueBytes = 4 * static_cast<std::size_t>(dimension);
    const std::size_t used = std::min<std::size_t>(dimension, 3);
    const auto points = static_cast<std::int32_t>(frame.vertices.size());
    MeshVertex *vertices = frame.vertices.data();
    while (read < wanted) {
        const unsigned char *p = at;
        std::int32_t index = 0;
        if (!nextIndex(p, end, index) || static_cast<std::size_t>(end - p) < valueBytes)
            break;
        if (index < points) {
            MeshVertex &v = vertices[index];
            if (kind == MapKind::Texture && dimension == 2) {
                // The usual map: a fixed count lets the loop go.
                v.texture[0] = loadBig<float>(p);
                v.texture[1] = loadBig<float>(p + 4);
            } else if (kind == MapKind::Texture) {
                for (std::size_t k = 0; k < used; ++k)
                    v.texture[k] = loadBig<float>(p + 4 * k);
                if (dimension < 2)
                    v.texture[2] = 0.0f;
            } else {
                for (std::size_t k = 0; k < used; ++k)
                    v.velocity[k] = loadBig<float>(p + 4 * k) * kSpeedScale;
            }
        }
        at = p + valueBytes;
        ++read;
    }
    return static_cast<std::size_t>(at - bytes);
}

// Reads the S0 name at the stream's place, passing over it however long it
// is; keeps at most `keep` characters of it.
bool readMapName(FrameSource::Stream &stream, std::uint64_t &left, std::size_t keep, std::string &name) {
    bool ended = false;
    std::uint64_t length = 0;
    while (!ended && left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, FrameSource::kWindow));
        const unsigned char *bytes = stream.peek(n);
        if (!bytes)
            return false;
        std::size_t k = 0;
        while (k < n && bytes[k] != 0)
            ++k;
        if (name.size() < keep)
            name.append(reinterpret_cast<const char *>(bytes), std::min(k, keep - name.size()));
        ended = k < n;
        const std::size_t used = ended ? k + 1 : n;
        length += used;
        stream.advance(used);
        left -= used;
    }
    // The pad byte that makes the string's length even.
    if (ended && length % 2 != 0 && left > 0) {
        stream.advance(1);
        --left;
    }
    return true;
}

bool readVertexMap(FrameSource &source, std::uint64_t body, std::uint32_t size, MeshFrame &frame) {
    unsigned char head[6] = {};
    if (size < sizeof head)
        return true;  // no room for a name: nothing to read
    if (!source.read(body, head, sizeof head))
        return false;
    core::BigEndianCursor cursor(head, sizeof head);
    const std::uint32_t type = cursor.u32();
    const std::uint16_t dimension = cursor.u16();
    const bool uv = type == lwoTag("TXUV"), speed = type == lwoTag("MORF");
    if (!uv && !speed)
        return true;
    FrameSource::Stream stream = source.stream(body + sizeof head);
    std::uint64_t left = size - sizeof head;
    std::string name;
    if (!readMapName(stream, left, std::max(kUvMapPrefix.size(), kSpeedMapPrefix.size()), name))
        return false;
    MapKind kind;
    if (uv && name.starts_with(kUvMapPrefix)) {
        frame.textureMarker = kTextureMarker;
        kind = MapKind::Texture;
    } else if (speed && name.starts_with(kSpeedMapPrefix)) {
        frame.velocityMarker = kVelocityMarker;
        kind = MapKind::Speed;
    } else {
        return true;
    }
    // At most one entry per point, and only while whole entries lie inside the chunk.
    std::size_t entries = 0;
    bool failed = false;
    walkRecords(
        stream, left,
        [&](ChunkBytes &in, bool &stop) {
            in.skip(readMapEntries(in.here(), in.left(), dimension, kind, frame.vertices.size(), frame, entries));
            stop = entries == frame.vertices.size();
        },
        failed);
    return !failed;
}

core::ReadResult<MeshFrame> parse(FrameSource &source, std::string path) {
    unsigned char header[12] = {};
    if (source.size() < sizeof header || !source.read(0, header, sizeof header))
        return fault(ReadStatus::WrongIdentifier, 0, "FORM tag");
    core::BigEndianCursor head(header, sizeof header);
    if (head.u32() != lwoTag("FORM"))
        return fault(ReadStatus::WrongIdentifier, 0, "FORM tag");
    head.u32();  // form size
    if (head.u32() != lwoTag("LWO2"))
        return fault(ReadStatus::WrongIdentifier, 8, "form type");

    MeshFrame frame;
    frame.path = std::move(path);
    frame.fluidCount = 1;
    const ReadFault changed = fault(ReadStatus::CutShort, source.size(), "file changed while read");
    try {
        std::uint64_t at = sizeof header;
        // Faces are checked against the points when read; points that come
        // after them (another layer's) make them be checked again at the end.
        bool pointsAfterFaces = false;
        // A tail shorter than a chunk header holds no chunk.
        while (source.size() - at >= 8) {
            const std::uint64_t chunkAt = at;
            unsigned char chunkHeader[8];
            if (!source.read(at, chunkHeader, sizeof chunkHeader))
                return changed;
            core::BigEndianCursor fields(chunkHeader, sizeof chunkHeader);
            const std::uint32_t tag = fields.u32();
            const std::uint32_t size = fields.u32();
            const std::uint64_t body = at + 8;
            if (size > source.size() - body)
                return fault(ReadStatus::CutShort, chunkAt, "chunk size");
            at = body + size;
            if (size % 2 != 0 && at < source.size())
                ++at;  // IFF pad byte

            if (tag == lwoTag("PNTS")) {
                if (!readPoints(source, body, size, frame))
                    return changed;
                pointsAfterFaces = !frame.faces.empty();
            } else if (tag == lwoTag("POLS")) {
                unsigned char type[4] = {};
                if (size >= 4 && !source.read(body, type, sizeof type))
                    return changed;
                if (loadBig<std::uint32_t>(type) != lwoTag("FACE"))
                    return fault(ReadStatus::WrongIdentifier, body, "polygon type");
                std::vector<MeshFace> faces;
                std::int32_t dropped = 0;
                const auto points = static_cast<std::int32_t>(frame.vertices.size());
                // Exact for triangles of two-byte indices, the common case.
                faces.reserve((size - 4) / 8);
                core::adviseLargeBuffer(faces.data(), faces.capacity() * sizeof(MeshFace));
                FrameSource::Stream polygons = source.stream(body + 4);
                bool failed = false;
                const auto cut = walkRecords(
                    polygons, size - 4,
                    [&](ChunkBytes &in, bool &) {
                        in.skip(readPolygons(in.here(), in.left(), points, faces, dropped));
                    },
                    failed);
                if (failed)
                    return changed;
                if (cut)
                    return fault(ReadStatus::CutShort, body + 4 + *cut, "polygon corners");
                frame.faceCount = static_cast<std::int32_t>(
                    std::min<std::size_t>(faces.size() + static_cast<std::size_t>(dropped), INT32_MAX));
                frame.faces = std::move(faces);
                frame.droppedFaces = dropped;
                pointsAfterFaces = false;
            } else if (tag == lwoTag("VMAP")) {
                if (!readVertexMap(source, body, size, frame))
                    return changed;
            }
        }
        if (pointsAfterFaces) {
            const std::size_t points = frame.vertices.size();
            const auto kept = std::remove_if(frame.faces.begin(), frame.faces.end(),
                                             [points](const MeshFace &f) { return !cornersInside(f, points); });
            frame.droppedFaces += static_cast<std::int32_t>(frame.faces.end() - kept);
            frame.faces.erase(kept, frame.faces.end());
        }
        return frame;
    } catch (const std::exception &) {  // out of memory
        return fault(ReadStatus::OutOfMemory, 0, "mesh arrays");
    }
}

}  // namespace

core::ReadResult<MeshFrame> parseLwoFrame(std::span<const unsigned char> bytes, std::string path) {
    FrameSource source(bytes);
    return parse(source, std::move(path));
}

core::ReadResult<MeshFrame> readLwoFrame(const std::string &path) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    FrameSource source(*file);
    return parse(source, path);
}

}  // namespace kestrano::mesh

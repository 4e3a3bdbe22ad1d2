#include <exception>
#include <string>

#include "core/byte_cursor.h"
#include "mesh_format/frame_bytes.h"
#include "mesh_format/lwo_primitives.h"
#include "mesh_format/surface_file.h"

namespace kestrano::mesh {

// Surface file (big-endian IFF):
//   off  size  field
//     0    12  "FORM", U4 size, form type (not examined)
//    12     -  chunks: tag, U4 size s, s bytes, pad byte when s is odd
//   "PDAT"     12 bytes passed over, then sub-chunks: tag, U4 size t, t bytes (+ pad)
//     "SURF"   S0 name, S0 source, t - both names' bytes of surface data
//     "CLIP"   U4 clip index, then sub-chunks: tag, U2 size u, u bytes (+ pad)
//       "STIL" S0 image file name

namespace {

using core::BigEndianCursor;
using core::ReadFault;
using core::ReadStatus;

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kPdatSkipped = 12;

ReadFault cutShort(std::size_t offset, std::string_view field) {
    return ReadFault{ReadStatus::CutShort, static_cast<std::uint64_t>(offset), field};
}

// The next sub-chunk's body; false when it runs past `parent`. `sizeBytes`
// is 4 for U4 sizes and 2 for U2 sizes.
bool nextChunk(BigEndianCursor &parent, std::size_t sizeBytes, std::uint32_t &tag, std::uint32_t &size,
               BigEndianCursor &body) {
    tag = parent.u32();
    size = sizeBytes == 4 ? parent.u32() : parent.u16();
    if (parent.shortRead() || size > parent.remaining())
        return false;
    body = parent.window(size);
    if (size % 2 != 0 && parent.remaining() > 0)
        parent.skip(1);
    return true;
}

bool readClip(BigEndianCursor clip, SurfaceFileSink &sink) {
    clip.u32();  // clip index, not used
    while (clip.remaining() >= 6) {
        std::uint32_t tag = 0, size = 0;
        BigEndianCursor body;
        if (!nextChunk(clip, 2, tag, size, body))
            return false;
        if (tag == lwoTag("STIL")) {
            std::string fileName;
            readNameString(body, fileName);
            sink.image(fileName);
        }
    }
    return true;
}

void readSurface(BigEndianCursor surf, std::uint32_t size, SurfaceFileSink &sink) {
    std::string name, source;
    readNameString(surf, name);
    readNameString(surf, source);
    sink.tagPolygons(name);
    sink.surface(name, source, size, surf.rest());
}

}  // namespace

core::ReadFault parseSurfaceFile(std::span<const unsigned char> bytes, SurfaceFileSink &sink) {
    BigEndianCursor cursor(bytes);
    cursor.skip(kHeaderSize);
    while (cursor.remaining() >= 8) {
        const std::size_t chunkAt = cursor.position();
        std::uint32_t tag = 0, size = 0;
        BigEndianCursor body;
        if (!nextChunk(cursor, 4, tag, size, body))
            return cutShort(chunkAt, "chunk size");
        if (tag != lwoTag("PDAT"))
            continue;
        body.skip(kPdatSkipped);
        while (body.remaining() >= 8) {
            const std::size_t subAt = chunkAt + 8 + body.position();
            std::uint32_t subTag = 0, subSize = 0;
            BigEndianCursor sub;
            if (!nextChunk(body, 4, subTag, subSize, sub))
                return cutShort(subAt, "sub-chunk size");
            if (subTag == lwoTag("CLIP")) {
                if (!readClip(sub, sink))
                    return cutShort(subAt, "clip sub-chunk size");
            } else if (subTag == lwoTag("SURF")) {
                readSurface(sub, subSize, sink);
            }
        }
    }
    return {};
}

core::ReadFault readSurfaceFile(const std::string &path, SurfaceFileSink &sink) {
    try {
        const auto bytes = readFrameBytes(path);
        if (!bytes)
            return bytes.fault();
        return parseSurfaceFile(*bytes, sink);
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "surface names"};
    }
}

}  // namespace kestrano::mesh

/*
 * Decodes a mesh .bin frame from memory or from an open file; both entry points wrap their input
 * in a FrameSource and share parse. After the header, walk steps over the counts and markers and
 * records in Sections where each block of data begins, refusing one that would run past the end.
 * Only then are arrays reserved and the data streamed, vertices first because faces are checked
 * against the number of vertices decoded. A read that fails after the walk is reported as a file
 * that changed meanwhile.
 */
#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "core/input_file.h"
#include "core/large_buffer.h"
#include "core/level_of_detail.h"
#include "mesh_format/face_bounds.h"
#include "mesh_format/frame_source.h"
#include "mesh_format/mesh_bin.h"
#include "mesh_format/mesh_bin_layout.h"

namespace kestrano::mesh {

namespace {

namespace layout = mesh_bin_layout;
using core::loadLittle;
using core::ReadFault;
using core::ReadStatus;

// Vertices and faces are decoded this many at a time, from one piece of each
// section.
constexpr std::size_t kBlock = 4096;

ReadFault fault(ReadStatus status, std::uint64_t offset, std::string_view field) {
    return ReadFault{status, offset, field};
}

// Where each section starts, once the walk over the counts and markers has
// shown that every one lies wholly inside the file.
struct Sections {
    std::uint64_t positions = layout::kPositionsOffset;
    std::uint64_t faces = 0;
    std::optional<std::uint64_t> texture;
    std::optional<std::uint64_t> velocities;
    std::uint64_t storedWeights = 0;  // per vertex
};

// The walk reads the small fields between the sections with the cursor.
class FieldReader {
public:
    explicit FieldReader(FrameSource &source) : source_(source) {}
    /// The 4-byte field at `offset`; none when the file ends before it.
    template <typename T>
    std::optional<T> at(std::uint64_t offset) {
        // T only chooses between signed and unsigned: four bytes are read whatever its size, so it
        // should be a 4-byte integer type.
        unsigned char raw[4];
        if (!source_.read(offset, raw, sizeof raw))
            return std::nullopt;
        core::ByteCursor cursor(raw, sizeof raw);
        if constexpr (std::is_signed_v<T>)
            return cursor.i32();
        else
            return cursor.u32();
    }
    /// Whether `count` items of `itemSize` bytes from `offset` lie in the file.
    bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize) const {
        // The offset is compared first so that the unsigned subtraction cannot wrap, and dividing
        // avoids an overflowing product. In a file of 100 bytes, from offset 40, (100 - 40) / 12 =
        // 5 items of 12 bytes fit and 6 do not.
        return offset <= source_.size() && (itemSize == 0 || count <= (source_.size() - offset) / itemSize);
    }

private:
    FrameSource &source_;
};

// Fills in the frame's counts and markers and the section offsets, or returns the first fault.
// Each count is shown to fit before it enters the next offset, so the products and sums stay
// within the file's size and cannot overflow.
std::optional<ReadFault> walk(FrameSource &source, MeshFrame &frame, Sections &s) {
    FieldReader field(source);
    const auto vertexCount = field.at<std::int32_t>(layout::kVertexCountOffset);
    if (!vertexCount)
        return fault(ReadStatus::CutShort, layout::kVertexCountOffset, "vertex count");
    frame.vertexCount = *vertexCount;
    if (frame.vertexCount < 0)
        return fault(ReadStatus::ImpossibleCount, layout::kVertexCountOffset, "vertex count");
    const auto v = static_cast<std::uint64_t>(frame.vertexCount);
    if (!field.fits(s.positions, v, layout::kPositionSize))
        return fault(ReadStatus::CutShort, s.positions, "vertex positions");

    // With 3 vertices the face count is at 16 + 3 x 12 = 52 and the faces start at 56. One face
    // puts the texture marker at 68 and, without a texture section, the velocity marker at 72.
    const std::uint64_t faceCountAt = s.positions + v * layout::kPositionSize;
    const auto faceCount = field.at<std::int32_t>(faceCountAt);
    if (!faceCount)
        return fault(ReadStatus::CutShort, faceCountAt, "face count");
    frame.faceCount = *faceCount;
    if (frame.faceCount < 0)
        return fault(ReadStatus::ImpossibleCount, faceCountAt, "face count");
    s.faces = faceCountAt + 4;
    if (!field.fits(s.faces, static_cast<std::uint64_t>(frame.faceCount), layout::kFaceSize))
        return fault(ReadStatus::CutShort, s.faces, "faces");

    std::uint64_t at = s.faces + static_cast<std::uint64_t>(frame.faceCount) * layout::kFaceSize;
    const auto textureMarker = field.at<std::uint32_t>(at);
    if (!textureMarker)
        return fault(ReadStatus::CutShort, at, "texture marker");
    frame.textureMarker = *textureMarker;
    at += layout::kMarkerSize;
    if (frame.hasTexture()) {
        const auto fluidCount = field.at<std::int32_t>(at);
        if (!fluidCount)
            return fault(ReadStatus::CutShort, at, "fluid count");
        frame.fluidCount = *fluidCount;
        if (frame.fluidCount < 0)
            return fault(ReadStatus::ImpossibleCount, at, "fluid count");
        at += 4;
        // Testing for 0 keeps the unsigned subtraction from wrapping. Three fluids store 2
        // weights, so a vertex takes 2 x 4 + 12 = 20 bytes in this section.
        s.storedWeights = frame.fluidCount > 0 ? static_cast<std::uint64_t>(frame.fluidCount) - 1 : 0;
        const std::uint64_t perVertex = s.storedWeights * layout::kWeightSize + layout::kTextureSize;
        if (!field.fits(at, v, perVertex))
            return fault(ReadStatus::CutShort, at, "weights and texture");
        s.texture = at;
        at += v * perVertex;
    }

    const auto velocityMarker = field.at<std::uint32_t>(at);
    if (!velocityMarker)
        return fault(ReadStatus::CutShort, at, "velocity marker");
    frame.velocityMarker = *velocityMarker;
    at += layout::kMarkerSize;
    if (frame.hasVelocity()) {
        if (!field.fits(at, v, layout::kVelocitySize))
            return fault(ReadStatus::CutShort, at, "velocities");
        s.velocities = at;
    }
    // The end marker is not compared, and a file may end without it.
    return std::nullopt;
}

void loadTriple(const unsigned char *bytes, float *out) {
    out[0] = loadLittle<float>(bytes);
    out[1] = loadLittle<float>(bytes + 4);
    out[2] = loadLittle<float>(bytes + 8);
}

// The counts are exact (faces at most), so the whole reserve is about to be
// written: backing it at once spares a fault per page.
template <typename T>
void reserveLarge(std::vector<T> &v, std::size_t n) {
    v.reserve(n);
    core::prepareLargeOutput(v.data(), v.capacity() * sizeof(T));
}

// Each vertex is built once, from the three sections at the same time.
bool decodeVertices(FrameSource &source, const Sections &s, MeshFrame &frame) {
    const auto count = static_cast<std::size_t>(frame.vertexCount);
    reserveLarge(frame.vertices, count);
    FrameSource::Stream positions = source.stream(s.positions);
    // The stream of an absent section starts at 0, but nothing is taken from it: the loop tests
    // the optional first.
    FrameSource::Stream texture = source.stream(s.texture.value_or(0));
    FrameSource::Stream velocities = source.stream(s.velocities.value_or(0));
    const auto stored = static_cast<std::size_t>(s.storedWeights);
    const std::size_t perVertex = stored * layout::kWeightSize + layout::kTextureSize;
    float *weight = nullptr;
    if (s.texture) {
        frame.weightsPerVertex = frame.fluidCount;
        // Room for all N weights of a vertex, one more than the file stores when N is above 0, so
        // that the derived last weight sits beside the others.
        const std::size_t weights = count * static_cast<std::size_t>(frame.fluidCount);
        reserveLarge(frame.weights, weights);
        frame.weights.resize(weights);
        weight = frame.weights.data();
    }
    // Many fluids make a vertex large: fewer of them to a block then.
    const std::size_t block = s.texture ? std::clamp<std::size_t>(FrameSource::kWindow / perVertex, 1, kBlock) : kBlock;
    for (std::size_t first = 0; first < count; first += block) {
        const std::size_t n = std::min(block, count - first);
        const unsigned char *p = positions.take(n * layout::kPositionSize);
        const unsigned char *t = s.texture ? texture.take(n * perVertex) : nullptr;
        const unsigned char *u = s.velocities ? velocities.take(n * layout::kVelocitySize) : nullptr;
        // The walk has already shown that these bytes lie in the file, so a null piece here means
        // that the read itself failed. A section that is absent has a null pointer too, but is not
        // a failure.
        if (!p || (s.texture && !t) || (s.velocities && !u))
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            MeshVertex &vertex = frame.vertices.emplace_back();
            loadTriple(p, vertex.position);
            p += layout::kPositionSize;
            if (t) {
                // With 3 fluids and stored weights 0.2 and 0.5, the third becomes 1 - 0.7 = 0.3.
                // With one fluid nothing is stored, the sum stays 0 and the weight is 1. With
                // none, the weight pointer does not move.
                if (frame.fluidCount > 0) {
                    float sum = 0.0f;
                    for (std::size_t k = 0; k < stored; ++k) {
                        const float w = loadLittle<float>(t);
                        t += layout::kWeightSize;
                        *weight++ = w;
                        sum += w;
                    }
                    *weight++ = 1.0f - sum;
                }
                // The second and third stored values go to slots 2 and 1; the writer makes the
                // same swap, so the two must change together.
                vertex.texture[0] = loadLittle<float>(t);
                vertex.texture[2] = loadLittle<float>(t + 4);
                vertex.texture[1] = loadLittle<float>(t + 8);
                t += layout::kTextureSize;
            }
            if (u) {
                loadTriple(u, vertex.velocity);
                u += layout::kVelocitySize;
            }
        }
    }
    return true;
}

// Passes over the stored faces block by block and picks out the selected ones. The positions must
// ascend, because blocks only move forward and index - first would wrap for a face already passed.
// The vertices must be decoded before this runs, since their number is the bound for corners.
bool decodeFaces(FrameSource &source, const Sections &s, std::int32_t levelOfDetail, MeshFrame &frame) {
    const core::LevelOfDetailSelection selection =
        core::selectLevelOfDetail(frame.faceCount, static_cast<float>(levelOfDetail));
    reserveLarge(frame.faces, static_cast<std::size_t>(selection.kept));
    const std::size_t vertices = frame.vertices.size();
    FrameSource::Stream stored = source.stream(s.faces);
    // Stored faces are passed in blocks; the thinned ones are picked out of each.
    const auto total = static_cast<std::size_t>(frame.faceCount);
    const auto kept = static_cast<std::size_t>(selection.kept);
    std::size_t slot = 0;
    // Ends once the last selected face has been handled, so blocks after it are not read.
    for (std::size_t first = 0; first < total && slot < kept; first += kBlock) {
        const std::size_t n = std::min(kBlock, total - first);
        const unsigned char *bytes = stored.take(n * layout::kFaceSize);
        if (!bytes)
            return false;
        while (slot < kept) {
            const std::size_t index = selection.thinning ? static_cast<std::size_t>(selection.positions[slot]) : slot;
            // Face 5000 waits for the block that starts at 4096, where its bytes begin at (5000 -
            // 4096) x 12 = 10848.
            if (index >= first + n)
                break;
            const unsigned char *face = bytes + (index - first) * layout::kFaceSize;
            // Corners stay in registers: checking a face just stored to memory
            // stalls on every face until the store has landed.
            const std::int32_t c = loadLittle<std::int32_t>(face);
            const std::int32_t b = loadLittle<std::int32_t>(face + 4);
            const std::int32_t a = loadLittle<std::int32_t>(face + 8);
            if (cornerInside(a, vertices) && cornerInside(b, vertices) && cornerInside(c, vertices))
                frame.faces.push_back(MeshFace{{a, b, c}});
            else
                ++frame.droppedFaces;
            // Moves on for dropped faces too: slot counts the faces selected, not the faces
            // pushed.
            ++slot;
        }
    }
    return true;
}

core::ReadResult<MeshFrame> parse(FrameSource &source, std::int32_t levelOfDetail, std::string path) {
    MeshFrame frame;
    frame.path = std::move(path);
    unsigned char header[layout::kHeaderSize] = {};
    // A file shorter than the header is still read as far as it goes, into zeroed bytes, so that a
    // wrong identifier can be told from a cut file: 8 bytes with the right identifier give
    // CutShort, 3 bytes give WrongIdentifier.
    const auto have = static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), sizeof header));
    const bool whole = have == sizeof header && source.read(0, header, have);
    if (!whole && !source.read(0, header, have))
        return fault(ReadStatus::DidNotOpen, 0, {});
    core::ByteCursor cursor(header, sizeof header);
    frame.identifier = cursor.u32();
    if (source.size() < 4 || frame.identifier != kMeshBinMagic)
        return fault(ReadStatus::WrongIdentifier, 0, "identifier");
    if (!whole)
        return fault(ReadStatus::CutShort, source.size(), "header");
    frame.version = cursor.u32();
    frame.reserved = cursor.u32();
    Sections sections;
    if (const auto damaged = walk(source, frame, sections))
        return *damaged;
    try {
        if (!decodeVertices(source, sections, frame) || !decodeFaces(source, sections, levelOfDetail, frame))
            return fault(ReadStatus::CutShort, source.size(), "file changed while read");
        return frame;
    } catch (const std::exception &) {  // out of memory
        return fault(ReadStatus::OutOfMemory, 0, "mesh arrays");
    }
}

}  // namespace

bool isMeshBinBytes(std::span<const unsigned char> bytes) {
    core::ByteCursor cursor(bytes);
    return bytes.size() >= 4 && cursor.u32() == kMeshBinMagic;
}

core::ReadResult<MeshFrame> parseMeshBin(std::span<const unsigned char> bytes, std::int32_t levelOfDetail,
                                         std::string path) {
    FrameSource source(bytes);
    return parse(source, levelOfDetail, std::move(path));
}

core::ReadResult<MeshFrame> readMeshBin(const std::string &path, std::int32_t levelOfDetail) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    // The source works on the open file during parse, so the file is declared first and destroyed
    // last.
    FrameSource source(*file);
    return parse(source, levelOfDetail, path);
}

}  // namespace kestrano::mesh

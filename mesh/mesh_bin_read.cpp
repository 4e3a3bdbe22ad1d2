/*
 * Decodes a binary mesh file into a MeshFrame in two passes. The first, walk, reads the counts and
 * markers in file order, checks the section sizes against the bytes left and notes where each
 * section starts; the arrays are not allocated before it succeeds. The second copies vertices,
 * weights and faces out of those sections without further length checks, so it must not run after
 * a failed walk. Vertices are decoded before faces, because face corners are checked against the
 * vertices held. Damaged input and lack of memory both come back as a ReadFault.
 */
#include <cstring>
#include <optional>
#include <exception>
#include <utility>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "core/large_buffer.h"
#include "mesh/face_bounds.h"
#include "mesh/frame_bytes.h"
#include "mesh/mesh_bin.h"
#include "mesh/mesh_bin_layout.h"
#include "sequence/level_of_detail.h"

namespace kestrano::mesh {

namespace {

namespace layout = mesh_bin_layout;
using core::loadLittle;
using core::ReadFault;
using core::ReadStatus;

// Callers pass string literals as `field`; they live as long as the program, so the view stays
// valid in a returned fault.
ReadFault fault(ReadStatus status, std::size_t offset, std::string_view field) {
    return ReadFault{status, static_cast<std::uint64_t>(offset), field};
}

// Whether `count` items of `itemSize` bytes lie in what the cursor has left;
// done in 64 bits so that no product wraps on 32-bit builds.
bool fits(const core::ByteCursor &cursor, std::uint64_t count, std::uint64_t itemSize) {
    // Dividing rounds down, so a partial item does not count: with 25 bytes left and items of 12,
    // two fit and three are refused. The zero test guards the division.
    return itemSize == 0 || count <= cursor.remaining() / itemSize;
}

// Where each section starts, once the walk over the counts and markers has
// shown that every one lies wholly inside the file.
struct Sections {
    // These pointers refer to the caller's bytes and own nothing, so those bytes must outlive the
    // decoding.
    const unsigned char *positions = nullptr;
    const unsigned char *faces = nullptr;
    const unsigned char *texture = nullptr;     // null: no texture section
    const unsigned char *velocities = nullptr;  // null: no velocity section
    std::size_t storedWeights = 0;              // per vertex
};

// Returns nothing on success, else the first fault met. The header must already be consumed, as
// the cursor has to stand on the vertex count.
std::optional<ReadFault> walk(core::ByteCursor &cursor, MeshFrame &frame, Sections &s) {
    const std::size_t vertexCountAt = cursor.position();
    frame.vertexCount = cursor.i32();
    if (cursor.shortRead())
        return fault(ReadStatus::CutShort, vertexCountAt, "vertex count");
    // Tested before the cast to unsigned, which would turn -1 into a huge count and report a short
    // file instead of an impossible count.
    if (frame.vertexCount < 0)
        return fault(ReadStatus::ImpossibleCount, vertexCountAt, "vertex count");
    const auto v = static_cast<std::uint64_t>(frame.vertexCount);
    if (!fits(cursor, v, layout::kPositionSize))
        return fault(ReadStatus::CutShort, cursor.position(), "vertex positions");
    s.positions = cursor.rest().data();
    cursor.skip(static_cast<std::size_t>(v * layout::kPositionSize));

    const std::size_t faceCountAt = cursor.position();
    frame.faceCount = cursor.i32();
    if (cursor.shortRead())
        return fault(ReadStatus::CutShort, faceCountAt, "face count");
    if (frame.faceCount < 0)
        return fault(ReadStatus::ImpossibleCount, faceCountAt, "face count");
    if (!fits(cursor, static_cast<std::uint64_t>(frame.faceCount), layout::kFaceSize))
        return fault(ReadStatus::CutShort, cursor.position(), "faces");
    s.faces = cursor.rest().data();
    // The product cannot wrap here, since fits() has just shown that it is no larger than the
    // bytes left.
    cursor.skip(static_cast<std::size_t>(frame.faceCount) * layout::kFaceSize);

    const std::size_t textureMarkerAt = cursor.position();
    frame.textureMarker = cursor.u32();
    if (cursor.shortRead())
        return fault(ReadStatus::CutShort, textureMarkerAt, "texture marker");
    // Without a texture section there is no fluid count either; the next word is then the velocity
    // marker.
    if (frame.hasTexture()) {
        const std::size_t fluidCountAt = cursor.position();
        frame.fluidCount = cursor.i32();
        if (cursor.shortRead())
            return fault(ReadStatus::CutShort, fluidCountAt, "fluid count");
        if (frame.fluidCount < 0)
            return fault(ReadStatus::ImpossibleCount, fluidCountAt, "fluid count");
        // The file leaves out the last weight of each vertex: 4 fluids store 3 weights, while 1 or
        // 0 fluids store none.
        const std::uint64_t stored = frame.fluidCount > 0 ? static_cast<std::uint64_t>(frame.fluidCount) - 1 : 0;
        const std::uint64_t perVertex = stored * layout::kWeightSize + layout::kTextureSize;
        // Weights and texture coordinates are interleaved per vertex, so they are checked and
        // skipped as one item.
        if (!fits(cursor, v, perVertex))
            return fault(ReadStatus::CutShort, cursor.position(), "weights and texture");
        s.texture = cursor.rest().data();
        s.storedWeights = static_cast<std::size_t>(stored);
        cursor.skip(static_cast<std::size_t>(v * perVertex));
    }

    const std::size_t velocityMarkerAt = cursor.position();
    frame.velocityMarker = cursor.u32();
    if (cursor.shortRead())
        return fault(ReadStatus::CutShort, velocityMarkerAt, "velocity marker");
    if (frame.hasVelocity()) {
        if (!fits(cursor, v, layout::kVelocitySize))
            return fault(ReadStatus::CutShort, cursor.position(), "velocities");
        // The cursor is not moved past the velocities, as nothing after them is read.
        s.velocities = cursor.rest().data();
    }
    // The end marker is not compared, and a file may end without it.
    return std::nullopt;
}

void loadTriple(const unsigned char *bytes, float *out) {
    out[0] = loadLittle<float>(bytes);
    out[1] = loadLittle<float>(bytes + 4);
    out[2] = loadLittle<float>(bytes + 8);
}

// Reserves first and passes the whole capacity on before any element is written. Callers must then
// stay within `n` elements, or the vector moves to a buffer that had no such advice.
template <typename T>
void reserveLarge(std::vector<T> &v, std::size_t n) {
    v.reserve(n);
    core::adviseLargeBuffer(v.data(), v.capacity() * sizeof(T));
}

// Each vertex is built once, from the three sections at the same time.
void decodeVertices(const Sections &s, MeshFrame &frame) {
    const auto count = static_cast<std::size_t>(frame.vertexCount);
    reserveLarge(frame.vertices, count);
    const unsigned char *position = s.positions;
    const unsigned char *texture = s.texture;
    const unsigned char *velocity = s.velocities;
    float *weight = nullptr;
    if (s.texture) {
        frame.weightsPerVertex = frame.fluidCount;
        // Room for all fluids, one weight per vertex more than is stored, because the last one is
        // computed below.
        const std::size_t weights = count * static_cast<std::size_t>(frame.fluidCount);
        reserveLarge(frame.weights, weights);
        frame.weights.resize(weights);
        weight = frame.weights.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        MeshVertex &vertex = frame.vertices.emplace_back();
        loadTriple(position, vertex.position);
        position += layout::kPositionSize;
        if (texture) {
            if (frame.fluidCount > 0) {
                // The last weight is what the stored ones leave of 1: with 3 fluids and stored
                // weights 0.5 and 0.2 it becomes 0.3. With a single fluid nothing is stored and
                // the weight is 1.
                float sum = 0.0f;
                for (std::size_t k = 0; k < s.storedWeights; ++k) {
                    const float w = loadLittle<float>(texture);
                    texture += layout::kWeightSize;
                    *weight++ = w;
                    sum += w;
                }
                *weight++ = 1.0f - sum;
            }
            // The second and third coordinates change places between file and memory;
            // encodeMeshBin swaps them back, so both sides must change together.
            vertex.texture[0] = loadLittle<float>(texture);
            vertex.texture[2] = loadLittle<float>(texture + 4);
            vertex.texture[1] = loadLittle<float>(texture + 8);
            texture += layout::kTextureSize;
        }
        if (velocity) {
            loadTriple(velocity, vertex.velocity);
            velocity += layout::kVelocitySize;
        }
    }
}

void decodeFaces(const Sections &s, std::int32_t levelOfDetail, MeshFrame &frame) {
    // Only the selected faces are decoded; frame.faceCount keeps the number stored in the file,
    // even when fewer faces end up in the array.
    const sequence::LevelOfDetailSelection selection =
        sequence::selectLevelOfDetail(frame.faceCount, static_cast<float>(levelOfDetail));
    reserveLarge(frame.faces, static_cast<std::size_t>(selection.kept));
    const std::size_t vertices = frame.vertices.size();
    for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
        // When thinning, the slot is looked up in the selection to get the stored face's index;
        // otherwise slot and index are the same.
        const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
        const unsigned char *stored = s.faces + static_cast<std::size_t>(index) * layout::kFaceSize;
        MeshFace face;
        // Corners are stored in reverse: 7, 8, 9 in the file become corners 9, 8, 7 in memory. The
        // writer reverses them again.
        face.corner[2] = loadLittle<std::int32_t>(stored);
        face.corner[1] = loadLittle<std::int32_t>(stored + 4);
        face.corner[0] = loadLittle<std::int32_t>(stored + 8);
        // Keeps the rule that every face held refers to existing vertices, so users of the frame
        // can index without a check. With no vertices, every face is dropped.
        if (cornersInside(face, vertices))
            frame.faces.push_back(face);
        else
            ++frame.droppedFaces;
    }
}

}  // namespace

bool isMeshBinBytes(std::span<const unsigned char> bytes) {
    // The size is tested before the read, so fewer than 4 bytes give false without touching the
    // cursor.
    core::ByteCursor cursor(bytes);
    return bytes.size() >= 4 && cursor.u32() == kMeshBinMagic;
}

core::ReadResult<MeshFrame> parseMeshBin(std::span<const unsigned char> bytes, std::int32_t levelOfDetail,
                                         std::string path) {
    core::ByteCursor cursor(bytes);
    MeshFrame frame;
    frame.path = std::move(path);
    frame.identifier = cursor.u32();
    // The size test makes input under 4 bytes a wrong identifier rather than a short file,
    // whatever the read above gave.
    if (bytes.size() < 4 || frame.identifier != kMeshBinMagic)
        return fault(ReadStatus::WrongIdentifier, 0, "identifier");
    frame.version = cursor.u32();
    frame.reserved = cursor.u32();
    // One check covers both header words read above.
    if (cursor.shortRead())
        return fault(ReadStatus::CutShort, cursor.position(), "header");
    Sections sections;
    if (const auto damaged = walk(cursor, frame, sections))
        return *damaged;
    // Catches std::exception and not just std::bad_alloc, because reserve() throws
    // std::length_error for a size beyond the vector's limit.
    try {
        decodeVertices(sections, frame);
        decodeFaces(sections, levelOfDetail, frame);
        return frame;
    } catch (const std::exception &) {  // out of memory
        return fault(ReadStatus::OutOfMemory, 0, "mesh arrays");
    }
}

core::ReadResult<MeshFrame> readMeshBin(const std::string &path, std::int32_t levelOfDetail) {
    // `bytes` stays alive through the parse, which is all it needs: the frame returned holds
    // copies.
    auto bytes = readFrameBytes(path);
    if (!bytes)
        return bytes.fault();
    return parseMeshBin(*bytes, levelOfDetail, path);
}

}  // namespace kestrano::mesh

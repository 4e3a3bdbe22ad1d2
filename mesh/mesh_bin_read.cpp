#include <cstring>
#include <exception>
#include <utility>

#include "core/byte_cursor.h"
#include "core/large_buffer.h"
#include "mesh/face_bounds.h"
#include "mesh/file_bytes_result.h"
#include "mesh/mesh_bin.h"
#include "mesh/mesh_bin_layout.h"
#include "sequence/level_of_detail.h"

namespace kestrano::mesh {

namespace {

namespace layout = mesh_bin_layout;
using core::ReadFault;
using core::ReadStatus;

ReadFault fault(ReadStatus status, std::size_t offset, std::string_view field) {
    return ReadFault{status, static_cast<std::uint64_t>(offset), field};
}

// Whether `count` items of `itemSize` bytes lie in what the cursor has left;
// done in 64 bits so that no product wraps on 32-bit builds.
bool fits(const core::ByteCursor &cursor, std::uint64_t count, std::uint64_t itemSize) {
    return itemSize == 0 || count <= cursor.remaining() / itemSize;
}

void readTriple(core::ByteCursor &cursor, float (&out)[3]) {
    for (float &v : out)
        v = cursor.f32();
}

template <typename T>
void reserveLarge(std::vector<T> &v, std::size_t n) {
    v.reserve(n);
    core::adviseLargeBuffer(v.data(), v.capacity() * sizeof(T));
}

}  // namespace

bool isMeshBinBytes(std::span<const unsigned char> bytes) {
    core::ByteCursor cursor(bytes);
    return bytes.size() >= 4 && cursor.u32() == kMeshBinMagic;
}

core::ReadResult<MeshFrame> parseMeshBin(std::span<const unsigned char> bytes, std::int32_t levelOfDetail,
                                         std::string path) {
    core::ByteCursor cursor(bytes);
    MeshFrame frame;
    frame.path = std::move(path);
    frame.identifier = cursor.u32();
    if (bytes.size() < 4 || frame.identifier != kMeshBinMagic)
        return fault(ReadStatus::WrongIdentifier, 0, "identifier");
    frame.version = cursor.u32();
    frame.reserved = cursor.u32();
    if (cursor.shortRead())
        return fault(ReadStatus::CutShort, cursor.position(), "header");

    try {
        const std::size_t vertexCountAt = cursor.position();
        frame.vertexCount = cursor.i32();
        if (cursor.shortRead())
            return fault(ReadStatus::CutShort, vertexCountAt, "vertex count");
        if (frame.vertexCount < 0)
            return fault(ReadStatus::ImpossibleCount, vertexCountAt, "vertex count");
        if (!fits(cursor, static_cast<std::uint64_t>(frame.vertexCount), layout::kPositionSize))
            return fault(ReadStatus::CutShort, cursor.position(), "vertex positions");
        const auto v = static_cast<std::size_t>(frame.vertexCount);
        reserveLarge(frame.vertices, v);
        frame.vertices.resize(v);
        for (MeshVertex &vertex : frame.vertices)
            readTriple(cursor, vertex.position);

        const std::size_t faceCountAt = cursor.position();
        frame.faceCount = cursor.i32();
        if (cursor.shortRead())
            return fault(ReadStatus::CutShort, faceCountAt, "face count");
        if (frame.faceCount < 0)
            return fault(ReadStatus::ImpossibleCount, faceCountAt, "face count");
        if (!fits(cursor, static_cast<std::uint64_t>(frame.faceCount), layout::kFaceSize))
            return fault(ReadStatus::CutShort, cursor.position(), "faces");
        const std::size_t facesAt = cursor.position();
        const sequence::LevelOfDetailSelection selection =
            sequence::selectLevelOfDetail(frame.faceCount, static_cast<float>(levelOfDetail));
        reserveLarge(frame.faces, static_cast<std::size_t>(selection.kept));
        const std::span<const unsigned char> faceBytes = cursor.rest();
        for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
            core::ByteCursor at(faceBytes.subspan(static_cast<std::size_t>(index) * layout::kFaceSize, layout::kFaceSize));
            MeshFace face;
            face.corner[2] = at.i32();
            face.corner[1] = at.i32();
            face.corner[0] = at.i32();
            if (cornersInside(face, v))
                frame.faces.push_back(face);
            else
                ++frame.droppedFaces;
        }
        cursor.seek(facesAt + static_cast<std::size_t>(frame.faceCount) * layout::kFaceSize);

        const std::size_t textureMarkerAt = cursor.position();
        frame.textureMarker = cursor.u32();
        if (cursor.shortRead())
            return fault(ReadStatus::CutShort, textureMarkerAt, "texture marker");
        if (frame.hasTexture()) {
            const std::size_t fluidCountAt = cursor.position();
            frame.fluidCount = cursor.i32();
            if (cursor.shortRead())
                return fault(ReadStatus::CutShort, fluidCountAt, "fluid count");
            if (frame.fluidCount < 0)
                return fault(ReadStatus::ImpossibleCount, fluidCountAt, "fluid count");
            const std::uint64_t stored = frame.fluidCount > 0 ? static_cast<std::uint64_t>(frame.fluidCount) - 1 : 0;
            const std::uint64_t perVertex = stored * layout::kWeightSize + layout::kTextureSize;
            if (!fits(cursor, v, perVertex))
                return fault(ReadStatus::CutShort, cursor.position(), "weights and texture");
            frame.weightsPerVertex = frame.fluidCount;
            reserveLarge(frame.weights, v * static_cast<std::size_t>(frame.fluidCount));
            frame.weights.resize(v * static_cast<std::size_t>(frame.fluidCount));
            float *weights = frame.weights.data();
            for (MeshVertex &vertex : frame.vertices) {
                if (frame.fluidCount > 0) {
                    float sum = 0.0f;
                    for (std::uint64_t k = 0; k < stored; ++k) {
                        const float w = cursor.f32();
                        *weights++ = w;
                        sum += w;
                    }
                    *weights++ = 1.0f - sum;
                }
                vertex.texture[0] = cursor.f32();
                vertex.texture[2] = cursor.f32();
                vertex.texture[1] = cursor.f32();
            }
        }

        const std::size_t velocityMarkerAt = cursor.position();
        frame.velocityMarker = cursor.u32();
        if (cursor.shortRead())
            return fault(ReadStatus::CutShort, velocityMarkerAt, "velocity marker");
        if (frame.hasVelocity()) {
            if (!fits(cursor, v, layout::kVelocitySize))
                return fault(ReadStatus::CutShort, cursor.position(), "velocities");
            for (MeshVertex &vertex : frame.vertices)
                readTriple(cursor, vertex.velocity);
        }
        // The end marker is not compared, and a file may end without it.
        return frame;
    } catch (const std::exception &) {  // out of memory
        return fault(ReadStatus::OutOfMemory, cursor.position(), "mesh arrays");
    }
}

core::ReadResult<MeshFrame> readMeshBin(const std::string &path, std::int32_t levelOfDetail) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.fault();
    return parseMeshBin(*bytes, levelOfDetail, path);
}

}  // namespace kestrano::mesh

/*
 * Encodes a MeshFrame in the layout that parseMeshBin reads, either into a byte vector or into a
 * file. Both routes run the same template, encodeMeshBin, and differ only in the writer handed to
 * it, so their field order cannot drift apart. The element counts come from the arrays, not from
 * the frame's count fields, so a frame whose faces were thinned or dropped still gives a
 * consistent file.
 */
#include <exception>
#include <optional>

#include "core/block_writer.h"
#include "core/byte_writer.h"
#include "mesh/mesh_bin.h"
#include "mesh/mesh_bin_layout.h"

namespace kestrano::mesh {

namespace {

namespace layout = mesh_bin_layout;

template <typename Out>
void writeTriple(Out &out, const float (&values)[3]) {
    for (const float v : values)
        out.f32(v);
}

// The last weight is not written, since the reader rebuilds it as 1 minus the others: 3 fluids
// give 2 stored weights, 1 or 0 give none.
std::size_t storedWeights(const MeshFrame &frame) {
    return frame.hasTexture() && frame.fluidCount > 1 ? static_cast<std::size_t>(frame.fluidCount) - 1 : 0;
}

template <typename Out>
void encodeMeshBin(Out &out, const MeshFrame &frame) {
    const std::size_t v = frame.vertices.size();
    const std::size_t f = frame.faces.size();
    const bool texture = frame.hasTexture();
    const bool velocity = frame.hasVelocity();
    const std::size_t stored = storedWeights(frame);
    out.u32(frame.identifier);
    out.u32(frame.version);
    out.u32(frame.reserved);
    out.i32(static_cast<std::int32_t>(v));
    for (const MeshVertex &vertex : frame.vertices)
        writeTriple(out, vertex.position);
    out.i32(static_cast<std::int32_t>(f));
    for (const MeshFace &face : frame.faces) {
        // Reversed to match decodeFaces, which puts the first stored index in corner 2.
        out.i32(face.corner[2]);
        out.i32(face.corner[1]);
        out.i32(face.corner[0]);
    }
    out.u32(frame.textureMarker);
    if (texture) {
        out.i32(frame.fluidCount);
        for (std::size_t i = 0; i < v; ++i) {
            const std::span<const float> weights = frame.weightsOf(i);
            // Exactly `stored` weights must go out per vertex, or the reader would lose its place;
            // a vertex that holds fewer is filled up with zeros.
            for (std::size_t k = 0; k < stored; ++k)
                out.f32(k < weights.size() ? weights[k] : 0.0f);
            const MeshVertex &vertex = frame.vertices[i];
            out.f32(vertex.texture[0]);
            out.f32(vertex.texture[2]);
            out.f32(vertex.texture[1]);
        }
    }
    out.u32(frame.velocityMarker);
    if (velocity)
        for (const MeshVertex &vertex : frame.vertices)
            writeTriple(out, vertex.velocity);
    out.u32(kMeshBinEndMarker);
}

}  // namespace

std::vector<unsigned char> meshBinBytes(const MeshFrame &frame) {
    const std::size_t v = frame.vertices.size();
    const std::size_t stored = storedWeights(frame);
    std::vector<unsigned char> bytes;
    // The 4 is the fluid count, which is written only along with a texture section.
    bytes.reserve(layout::plainFileSize(v, frame.faces.size()) +
                  (frame.hasTexture() ? 4 + v * (stored * layout::kWeightSize + layout::kTextureSize) : 0) +
                  (frame.hasVelocity() ? v * layout::kVelocitySize : 0));
    core::ByteWriter out(bytes);
    encodeMeshBin(out, frame);
    return bytes;
}

bool writeMeshBin(const MeshFrame &frame, const std::string &path, core::WriteStatus *why) {
    try {
        std::optional<core::PendingFile> file = core::PendingFile::create(path, why);
        if (!file)
            return false;
        core::BlockWriter out(*file);
        encodeMeshBin(out, frame);
        const bool finished = out.finish();
        // commit() stands on the left of && so that it runs whatever finish() returned; success
        // needs both. The status is read afterwards so that it covers the commit too.
        const bool committed = file->commit() && finished;
        if (why)
            *why = file->status();
        return committed;
    } catch (const std::exception &) {  // out of memory
        return false;
    }
}

}  // namespace kestrano::mesh

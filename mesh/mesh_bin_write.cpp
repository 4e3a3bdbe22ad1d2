/*
 * Builds the whole byte image of a mesh frame in memory, then hands it to the file in one call.
 * The order of sections, corners and texture values mirrors what the .bin reader expects, so a
 * change to one side needs the same change on the other. Counts come from the arrays held, not
 * from the frame's stored counts, so a thinned frame gives a smaller but complete file.
 */
#include <exception>

#include "core/byte_writer.h"
#include "core/file_bytes.h"
#include "mesh/mesh_bin.h"
#include "mesh/mesh_bin_layout.h"

namespace kestrano::mesh {

namespace {

namespace layout = mesh_bin_layout;

void writeTriple(core::ByteWriter &out, const float (&values)[3]) {
    for (const float v : values)
        out.f32(v);
}

}  // namespace

std::vector<unsigned char> meshBinBytes(const MeshFrame &frame) {
    const std::size_t v = frame.vertices.size();
    const std::size_t f = frame.faces.size();
    const bool texture = frame.hasTexture();
    const bool velocity = frame.hasVelocity();
    // The last fluid's weight is left out; the reader rebuilds it as 1 minus the others.
    const std::size_t stored = texture && frame.fluidCount > 1 ? static_cast<std::size_t>(frame.fluidCount) - 1 : 0;

    std::vector<unsigned char> bytes;
    // The exact final size. For 3 vertices, 1 face and 2 fluids: 80 + 4 + 3 x 16 = 132 bytes, and
    // velocities add 36.
    bytes.reserve(layout::plainFileSize(v, f) +
                  (texture ? 4 + v * (stored * layout::kWeightSize + layout::kTextureSize) : 0) +
                  (velocity ? v * layout::kVelocitySize : 0));
    core::ByteWriter out(bytes);
    out.u32(frame.identifier);
    out.u32(frame.version);
    out.u32(frame.reserved);
    out.i32(static_cast<std::int32_t>(v));
    for (const MeshVertex &vertex : frame.vertices)
        writeTriple(out, vertex.position);
    out.i32(static_cast<std::int32_t>(f));
    for (const MeshFace &face : frame.faces) {
        out.i32(face.corner[2]);
        out.i32(face.corner[1]);
        out.i32(face.corner[0]);
    }
    out.u32(frame.textureMarker);
    if (texture) {
        out.i32(frame.fluidCount);
        for (std::size_t i = 0; i < v; ++i) {
            const std::span<const float> weights = frame.weightsOf(i);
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
    return bytes;
}

bool writeMeshBin(const MeshFrame &frame, const std::string &path) {
    try {
        // The image is complete before the file is touched, so running out of memory while
        // building it leaves the path as it was.
        return core::writeWholeFile(path, meshBinBytes(frame));
    } catch (const std::exception &) {  // out of memory
        return false;
    }
}

}  // namespace kestrano::mesh

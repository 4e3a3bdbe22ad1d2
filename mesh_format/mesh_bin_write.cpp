/*
 * Encodes a MeshFrame as .bin bytes, into a vector or through a pending file. One template,
 * encodeMeshBin, fixes the order of the fields for both, so the two outputs cannot drift apart.
 * Fixed-size groups ask the output for room, fill it through a Store and then report with used how
 * far they got.
 */
#include <algorithm>
#include <exception>
#include <optional>

#include "core/block_writer.h"
#include "core/byte_writer.h"
#include "mesh_format/mesh_bin.h"
#include "mesh_format/mesh_bin_layout.h"

namespace kestrano::mesh {

namespace {

namespace layout = mesh_bin_layout;

template <typename Out>
void writeTriple(Out &out, const float (&values)[3]) {
    for (const float v : values)
        out.f32(v);
}

std::size_t storedWeights(const MeshFrame &frame) {
    return frame.hasTexture() && frame.fluidCount > 1 ? static_cast<std::size_t>(frame.fluidCount) - 1 : 0;
}

template <typename Out>
void writeTriples(Out &out, const std::vector<MeshVertex> &vertices, float const (MeshVertex::*member)[3]) {
    for (const MeshVertex &vertex : vertices) {
        // The 12 bytes asked for must equal what writeTriple stores, three 4-byte floats; used
        // then takes the position reached.
        typename Out::Store s(out.room(12));
        writeTriple(s, vertex.*member);
        out.used(s.end());
    }
}

/// The frame's weights, vertex by vertex, as the file stores them: the first
/// `stored` of each vertex, zeros where it has fewer.
class StoredWeights {
public:
    // Only whole rows count: 7 weights at 3 per vertex make 7 / 3 = 2 rows, so vertex 2 and later
    // ones are written as zeros.
    StoredWeights(const MeshFrame &frame, std::size_t stored)
        : weights_(frame.weights.data()),
          stored_(stored),
          perVertex_(frame.weightsPerVertex > 0 ? static_cast<std::size_t>(frame.weightsPerVertex) : 0),
          rows_(perVertex_ > 0 ? std::min(frame.weights.size() / perVertex_, frame.vertices.size()) : 0),
          kept_(std::min(perVertex_, stored)) {}

    template <typename Store>
    inline void write(Store &s, std::size_t vertex) const {
        // k carries on from the first loop into the second: with 3 weights to store and 2 held,
        // two are copied and one zero follows.
        std::size_t k = 0;
        if (vertex < rows_)
            for (const float *w = weights_ + vertex * perVertex_; k < kept_; ++k)
                s.f32(w[k]);
        for (; k < stored_; ++k)
            s.f32(0.0f);
    }

private:
    const float *weights_;
    // rows_ and kept_ are computed from perVertex_ and stored_, and members are initialised in
    // declaration order, so those two must stay ahead of them.
    std::size_t stored_, perVertex_, rows_, kept_;
};

template <typename Store>
void writeTextureEntry(Store &s, const MeshFrame &frame, const StoredWeights &weights, std::size_t i) {
    weights.write(s, i);
    const MeshVertex &vertex = frame.vertices[i];
    s.f32(vertex.texture[0]);
    s.f32(vertex.texture[2]);
    s.f32(vertex.texture[1]);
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
    // The count comes from the array and not from frame.vertexCount, so it matches the records
    // that follow; the face count below does the same.
    out.i32(static_cast<std::int32_t>(v));
    writeTriples(out, frame.vertices, &MeshVertex::position);
    out.i32(static_cast<std::int32_t>(f));
    for (const MeshFace &face : frame.faces) {
        typename Out::Store s(out.room(12));
        s.i32(face.corner[2]);
        s.i32(face.corner[1]);
        s.i32(face.corner[0]);
        out.used(s.end());
    }
    out.u32(frame.textureMarker);
    if (texture) {
        out.i32(frame.fluidCount);
        // A vertex's entry is taken whole unless its fluids make it huge.
        constexpr std::size_t kWholeEntry = 1024;
        // Two stored weights give 4 x 2 + 12 = 20 bytes. From 1024 weights on, entry is 0, which
        // selects writing value by value without asking for one large piece.
        const std::size_t entry = stored < kWholeEntry ? 4 * stored + 12 : 0;
        const StoredWeights weights(frame, stored);
        for (std::size_t i = 0; i < v; ++i) {
            if (entry != 0) {
                // Spelt out here so that the store's position stays in a register.
                typename Out::Store s(out.room(entry));
                weights.write(s, i);
                const MeshVertex &vertex = frame.vertices[i];
                s.f32(vertex.texture[0]);
                s.f32(vertex.texture[2]);
                s.f32(vertex.texture[1]);
                out.used(s.end());
            } else {
                writeTextureEntry(out, frame, weights, i);
            }
        }
    }
    out.u32(frame.velocityMarker);
    if (velocity)
        writeTriples(out, frame.vertices, &MeshVertex::velocity);
    out.u32(kMeshBinEndMarker);
}

}  // namespace

std::vector<unsigned char> meshBinBytes(const MeshFrame &frame) {
    const std::size_t v = frame.vertices.size();
    const std::size_t stored = storedWeights(frame);
    std::vector<unsigned char> bytes;
    // Adds up the exact final size, so appending does not reallocate. Three vertices, one face,
    // two fluids and velocities take 80 + (4 + 3 x 16) + 36 = 168 bytes.
    bytes.reserve(layout::plainFileSize(v, frame.faces.size()) +
                  (frame.hasTexture() ? 4 + v * (stored * layout::kWeightSize + layout::kTextureSize) : 0) +
                  (frame.hasVelocity() ? v * layout::kVelocitySize : 0));
    core::ByteWriter out(bytes);
    encodeMeshBin(out, frame);
    return bytes;
}

bool writeMeshBin(const MeshFrame &frame, core::PendingFile &file) {
    core::BlockWriter out(file);
    encodeMeshBin(out, frame);
    // Finishing must come before the commit, which is called even if finishing reports false; the
    // result is true only when both succeed.
    const bool finished = out.finish();
    return file.commit() && finished;
}

bool writeMeshBin(const MeshFrame &frame, const std::string &path, core::WriteStatus *why) {
    try {
        std::optional<core::PendingFile> file = core::PendingFile::create(path, why);
        if (!file)
            return false;
        const bool committed = writeMeshBin(frame, *file);
        if (why)
            *why = file->status();
        return committed;
    } catch (const std::exception &) {  // out of memory
        return false;
    }
}

}  // namespace kestrano::mesh

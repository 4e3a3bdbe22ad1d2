// Mesh .bin frames built from the input, written and read back: the frame
// read holds exactly what was written, corners and texture order included.
//
// Input (missing bytes read as zero):
//   0      vertex count (mod 64)
//   1      face count (mod 64)
//   2      fluid count (mod 6)
//   3      sections: bit 0 texture, bit 1 velocity
//   then   the floats and indices, taken in order as 4-byte values

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "mesh_format/mesh_bin.h"

namespace {

using namespace kestrano::mesh;

// Hands out the input front to back. Once it runs out the values are zeros, so short inputs still
// build a whole frame.
struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    template <typename T>
    T value() {
        unsigned char raw[sizeof(T)];
        for (unsigned char &b : raw)
            b = byte();
        T v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
};

// Empty spans may have null data, which memcmp must not be given even for a length of zero, so n
// is tested first.
bool sameBits(const float *a, const float *b, std::size_t n) { return n == 0 || std::memcmp(a, b, 4 * n) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in{data, size};
    MeshFrame f;
    const std::size_t v = in.byte() % 64;
    const std::size_t faces = in.byte() % 64;
    const std::int32_t fluids = in.byte() % 6;
    const std::uint8_t sections = in.byte();
    f.vertices.resize(v);
    // Each vertex takes nine floats, 36 bytes, whatever the sections byte says. Fields of absent
    // sections are cleared further down, so the choice of sections does not shift the bytes read
    // for the faces.
    for (MeshVertex &vx : f.vertices)
        for (float *field : {vx.position, vx.texture, vx.velocity})
            for (int k = 0; k < 3; ++k)
                field[k] = in.value<float>();
    // Corners wrap into the vertices, so every face is held.
    for (std::size_t i = 0; i < faces && v > 0; ++i) {
        MeshFace face;
        // The remainder is taken while the value is unsigned, so no corner is negative: 0xFFFFFFFF
        // with 10 vertices gives 5.
        for (std::int32_t &c : face.corner)
            c = static_cast<std::int32_t>(in.value<std::uint32_t>() % v);
        f.faces.push_back(face);
    }
    if (sections & 1) {
        f.textureMarker = kTextureMarker;
        f.fluidCount = fluids;
        f.weightsPerVertex = fluids;
        // Room for all the fluids, including the last, whose weight is worked out and not taken
        // from the input. With no fluids the section is still there, but without weights.
        f.weights.resize(v * static_cast<std::size_t>(fluids));
        for (std::size_t i = 0; i < v; ++i) {
            float sum = 0;
            for (std::int32_t k = 0; k + 1 < fluids; ++k) {
                const float w = in.value<float>();
                f.weights[i * static_cast<std::size_t>(fluids) + static_cast<std::size_t>(k)] = w;
                sum += w;
            }
            // The last weight is what the others leave of 1: 0.25 and 0.5 leave 0.25, and a single
            // fluid gets 1. The comparison below is by bits, so the order of the additions
            // matters. The test for zero fluids keeps the index from wrapping.
            if (fluids > 0)
                f.weights[i * static_cast<std::size_t>(fluids) + static_cast<std::size_t>(fluids) - 1] = 1.0f - sum;
        }
    } else {
        // A frame read without this section has zeros here, so values left over from the input
        // would fail the comparison below.
        for (MeshVertex &vx : f.vertices)
            vx.texture[0] = vx.texture[1] = vx.texture[2] = 0;
    }
    // Velocity follows the same rule: either the marker is set or the values are cleared to
    // positive zero.
    if (sections & 2)
        f.velocityMarker = kVelocityMarker;
    else
        for (MeshVertex &vx : f.vertices)
            vx.velocity[0] = vx.velocity[1] = vx.velocity[2] = 0;

    const auto bytes = meshBinBytes(f);
    const auto read = parseMeshBin(bytes, 100);
    KESTRANO_FUZZ_CHECK(read.ok());
    // Compared with f.faces, not the requested face count, because no faces are built when there
    // are no vertices.
    KESTRANO_FUZZ_CHECK(read->vertices.size() == v && read->faces.size() == f.faces.size() && read->droppedFaces == 0);
    KESTRANO_FUZZ_CHECK(read->hasTexture() == f.hasTexture() && read->hasVelocity() == f.hasVelocity());
    for (std::size_t i = 0; i < v; ++i) {
        KESTRANO_FUZZ_CHECK(sameBits(read->vertices[i].position, f.vertices[i].position, 3));
        KESTRANO_FUZZ_CHECK(sameBits(read->vertices[i].texture, f.vertices[i].texture, 3));
        KESTRANO_FUZZ_CHECK(sameBits(read->vertices[i].velocity, f.vertices[i].velocity, 3));
        const auto w = read->weightsOf(i);
        const auto expected = f.weightsOf(i);
        // Sizes are compared first, so the bit comparison stays inside both spans. It includes the
        // last weight, which the file does not store and the reader has to work out again.
        KESTRANO_FUZZ_CHECK(w.size() == expected.size() && sameBits(w.data(), expected.data(), w.size()));
    }
    // Faces must come back in the order written, with their three 4-byte corners in the same order
    // too, although the file stores them reversed.
    for (std::size_t i = 0; i < f.faces.size(); ++i)
        KESTRANO_FUZZ_CHECK(std::memcmp(read->faces[i].corner, f.faces[i].corner, 12) == 0);
    return 0;
}

// Object files built from the input with the chunk writers and read back as
// frames: the same points, (u, v, 0) texture under the simulator's map name,
// and the same triangles, in either vertex-index form.
//
// Input (missing bytes read as zero):
//   0..1   point count: byte 1 when byte 0 is not 0xFF; else 65270 + 8 x
//          byte 1, where the four-byte indices appear
//   2      triangle count (mod 128)
//   3      bit 0: a UV map
//   then   floats and corner indices as 4-byte values

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "mesh_format/lwo_frame.h"
#include "mesh_format/lwo_writer.h"

namespace {

using namespace kestrano::mesh;

struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in{data, size};
    const bool large = in.byte() == 0xFF;
    const std::size_t pointCount = large ? 65270 + 8 * std::size_t{in.byte()} : in.byte();
    const std::size_t triangles = in.byte() % 128;
    const bool uv = in.byte() & 1;
    std::vector<float> points(3 * pointCount), uvs(uv ? 2 * pointCount : 0);
    // Only the first points take input values: the rest keep a pattern, so
    // that short inputs still reach large indices.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = i < 96 ? in.f32() : static_cast<float>(i);
    for (std::size_t i = 0; i < uvs.size(); ++i)
        uvs[i] = i < 64 ? in.f32() : 0.5f * static_cast<float>(i);
    std::vector<MeshFace> faces;
    for (std::size_t t = 0; t < triangles && pointCount > 0; ++t) {
        MeshFace f;
        for (std::int32_t &c : f.corner)
            c = static_cast<std::int32_t>(in.u32() % pointCount);
        faces.push_back(f);
    }
    const auto bytes =
        objectFileBytes(points, uv ? std::optional<std::string_view>("VX UV Mapping") : std::nullopt, uvs, faces);
    KESTRANO_FUZZ_CHECK(bytes.has_value());
    KESTRANO_FUZZ_CHECK(bytes->size() ==
                        8 + formSize(pointCount, uv ? std::optional<std::uint64_t>(13) : std::nullopt, faces));
    const auto read = parseLwoFrame(*bytes);
    KESTRANO_FUZZ_CHECK(read.ok());
    KESTRANO_FUZZ_CHECK(read->vertices.size() == pointCount && read->hasTexture() == uv && !read->hasVelocity());
    for (std::size_t i = 0; i < pointCount; ++i) {
        KESTRANO_FUZZ_CHECK(std::memcmp(read->vertices[i].position, &points[3 * i], 12) == 0);
        if (uv)
            KESTRANO_FUZZ_CHECK(std::memcmp(read->vertices[i].texture, &uvs[2 * i], 8) == 0 &&
                                read->vertices[i].texture[2] == 0);
    }
    KESTRANO_FUZZ_CHECK(read->faces.size() == faces.size() && read->droppedFaces == 0);
    for (std::size_t t = 0; t < faces.size(); ++t)
        KESTRANO_FUZZ_CHECK(std::memcmp(read->faces[t].corner, faces[t].corner, 12) == 0);
    return 0;
}

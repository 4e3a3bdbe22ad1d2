// Mesh .bin frames from arbitrary bytes, read at several levels of detail.
// An independent walk over the layout decides whether the frame must read and
// what every held vertex and face must hold; a frame that reads must write
// back to bytes that read the same.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "core/level_of_detail.h"
#include "core/read_result.h"
#include "fuzz_support.h"
#include "mesh_format/mesh_bin.h"

namespace {

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;

constexpr std::int32_t kLevels[] = {100, 50, 7, 0};

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    // Copying byte by byte allows any alignment, and bytes past the end of the input read as zero.
    template <typename T>
    T at(std::uint64_t offset) const {
        unsigned char raw[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (offset + i < size)
                raw[i] = data[offset + i];
        T v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
};

// Compares bits because a NaN taken from the input is unequal to itself under ==, and because 0
// and -0 must count as different.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

// Where the sections lie, when the file holds all it announces.
struct Layout {
    std::int32_t v = 0, f = 0, fluids = 0;
    // Offsets from the start of the file. Those of texture and velocities mean something only when
    // the matching flag is set.
    std::uint64_t positions = 16, faces = 0, texture = 0, velocities = 0;
    bool hasTexture = false, hasVelocity = false;
};

// Goes through the sections in file order and gives nothing as soon as a count is negative or a
// needed byte is missing. An empty mesh needs 28 bytes: 16 of header, the face count and the two
// marker words. Bytes after the last section are ignored.
std::optional<Layout> walk(const Input &in) {
    if (in.size < 16 || in.at<std::uint32_t>(0) != kMeshBinMagic)
        return std::nullopt;
    Layout l;
    l.v = in.at<std::int32_t>(12);
    if (l.v < 0)
        return std::nullopt;
    const std::uint64_t v = static_cast<std::uint64_t>(l.v);
    // Worked in 64 bits, since 12 times a large 32-bit count would overflow. For 2 vertices the
    // face count lies at 40; with 1 face, the faces start at 44 and the texture marker is at 56.
    std::uint64_t at = 16 + 12 * v;
    if (at + 4 > in.size)
        return std::nullopt;
    l.f = in.at<std::int32_t>(at);
    if (l.f < 0)
        return std::nullopt;
    l.faces = at + 4;
    at = l.faces + 12 * static_cast<std::uint64_t>(l.f);
    if (at + 4 > in.size)
        return std::nullopt;
    // The marker word is taken up whatever its value; another value only means that there is no
    // texture section.
    l.hasTexture = in.at<std::uint32_t>(at) == kTextureMarker;
    at += 4;
    if (l.hasTexture) {
        if (at + 4 > in.size)
            return std::nullopt;
        l.fluids = in.at<std::int32_t>(at);
        if (l.fluids < 0)
            return std::nullopt;
        l.texture = at + 4;
        // The last fluid's weight is not in the file, so 3 fluids store 2 weights. The test for
        // zero keeps the unsigned subtraction from wrapping.
        const std::uint64_t stored = l.fluids > 0 ? static_cast<std::uint64_t>(l.fluids) - 1 : 0;
        // A vertex takes its stored weights and three texture floats, 20 bytes for 3 fluids. With
        // the texture at 64 and 2 vertices, the velocity marker is at 104.
        at = l.texture + v * (4 * stored + 12);
    }
    if (at + 4 > in.size)
        return std::nullopt;
    l.hasVelocity = in.at<std::uint32_t>(at) == kVelocityMarker;
    at += 4;
    l.velocities = at;
    if (l.hasVelocity && at + 12 * v > in.size)
        return std::nullopt;
    return l;
}

// Relies on a layout from walk, which has already shown that the sections it names lie inside the
// input.
void check(const Input &in, const Layout &l, std::int32_t level, const MeshFrame &frame) {
    KESTRANO_FUZZ_CHECK(frame.vertexCount == l.v && frame.faceCount == l.f);
    KESTRANO_FUZZ_CHECK(frame.vertices.size() == static_cast<std::size_t>(l.v));
    KESTRANO_FUZZ_CHECK(frame.hasTexture() == l.hasTexture && frame.hasVelocity() == l.hasVelocity);
    const std::uint64_t stored = l.fluids > 0 ? static_cast<std::uint64_t>(l.fluids) - 1 : 0;
    for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
        const MeshVertex &vx = frame.vertices[i];
        for (int k = 0; k < 3; ++k)
            KESTRANO_FUZZ_CHECK(sameBits(vx.position[k], in.at<float>(l.positions + 12 * i + 4 * k)));
        const std::span<const float> w = frame.weightsOf(i);
        if (l.hasTexture) {
            const std::uint64_t base = l.texture + i * (4 * stored + 12);
            // The span has one weight more than the file stores. That last weight has no bytes to
            // be compared with, so only its presence is checked.
            KESTRANO_FUZZ_CHECK(w.size() == static_cast<std::size_t>(l.fluids));
            for (std::uint64_t k = 0; k < stored; ++k)
                KESTRANO_FUZZ_CHECK(sameBits(w[k], in.at<float>(base + 4 * k)));
            // The file holds the texture values in the order 0, 2, 1, so the second stored float
            // belongs in texture[2].
            KESTRANO_FUZZ_CHECK(sameBits(vx.texture[0], in.at<float>(base + 4 * stored)));
            KESTRANO_FUZZ_CHECK(sameBits(vx.texture[2], in.at<float>(base + 4 * stored + 4)));
            KESTRANO_FUZZ_CHECK(sameBits(vx.texture[1], in.at<float>(base + 4 * stored + 8)));
        } else {
            KESTRANO_FUZZ_CHECK(w.empty() && vx.texture[0] == 0 && vx.texture[1] == 0 && vx.texture[2] == 0);
        }
        for (int k = 0; k < 3; ++k)
            KESTRANO_FUZZ_CHECK(l.hasVelocity ? sameBits(vx.velocity[k], in.at<float>(l.velocities + 12 * i + 4 * k))
                                              : vx.velocity[k] == 0);
    }
    // The held faces are the thinned stored faces, corners restored, minus those that name no vertex.
    const auto selection = kestrano::core::selectLevelOfDetail(l.f, static_cast<float>(level));
    // Counts the faces expected so far and is also the place of the next one in frame.faces, since
    // held faces keep the order of the selection.
    std::size_t held = 0;
    std::int32_t dropped = 0;
    for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
        // The positions are consulted only when thinning; otherwise the slot is itself the file
        // index.
        const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
        const std::uint64_t base = l.faces + 12 * static_cast<std::uint64_t>(index);
        // Corners are stored in reverse: 7, 8, 9 in the file must be held as 9, 8, 7.
        const std::int32_t c[3] = {in.at<std::int32_t>(base + 8), in.at<std::int32_t>(base + 4),
                                   in.at<std::int32_t>(base)};
        bool inside = true;
        for (const std::int32_t x : c)
            inside = inside && x >= 0 && x < l.v;
        // One corner outside the vertices drops the whole face, and held stays put so that the
        // next good face takes its place.
        if (!inside) {
            ++dropped;
            continue;
        }
        KESTRANO_FUZZ_CHECK(held < frame.faces.size());
        KESTRANO_FUZZ_CHECK(std::memcmp(frame.faces[held].corner, c, 12) == 0);
        ++held;
    }
    KESTRANO_FUZZ_CHECK(held == frame.faces.size() && dropped == frame.droppedFaces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const Input in{data, size};
    // The layout does not depend on the level, so one walk serves all the reads below.
    const std::optional<Layout> layout = walk(in);
    for (const std::int32_t level : kLevels) {
        const auto frame = parseMeshBin(std::span<const unsigned char>(data, size), level);
        // Checked in both directions: the parser may neither refuse a complete file nor accept one
        // that the walk refuses.
        KESTRANO_FUZZ_CHECK(frame.ok() == layout.has_value());
        if (!frame) {
            KESTRANO_FUZZ_CHECK(frame.fault().status != ReadStatus::Ok && frame.fault().offset <= size);
            continue;
        }
        check(in, *layout, level, *frame);
        if (level == 100) {
            // What it wrote reads back to the same frame.
            const auto bytes = meshBinBytes(*frame);
            const auto again = parseMeshBin(bytes, 100);
            KESTRANO_FUZZ_CHECK(again.ok());
            // Only held faces are written, and their corners were checked, so the second read has
            // nothing to drop.
            KESTRANO_FUZZ_CHECK(again->faces.size() == frame->faces.size() && again->droppedFaces == 0);
            KESTRANO_FUZZ_CHECK(again->weights.size() == frame->weights.size());
            // The comparison is with the first written bytes, not the input, which may have
            // dropped faces or trailing bytes that are not written back.
            KESTRANO_FUZZ_CHECK(meshBinBytes(*again) == bytes);
        }
    }
    // The file path gives what the bytes gave.
    static kestrano::fuzz::InputFile file("bin");
    const auto fromFile = readMeshBin(file.write(data, size), 100);
    KESTRANO_FUZZ_CHECK(fromFile.ok() == layout.has_value());
    return 0;
}

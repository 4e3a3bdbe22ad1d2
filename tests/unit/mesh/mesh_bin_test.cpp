/*
 * Checks writing and reading of the binary mesh frame format. Most tests fill a MeshFrame, turn it
 * into bytes with meshBinBytes and parse them back, while others build, patch or cut the bytes to
 * reach cases the writer does not produce. The order in the file is header, positions, faces,
 * texture marker with an optional section, velocity marker with an optional section, end marker.
 * Each block's start depends on the counts before it, so the tests often check late values to
 * prove that earlier blocks were consumed exactly. File-based tests compare readMeshBin with the
 * in-memory parser or with the frame written.
 */
#include "mesh_format/mesh_bin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "core/file_bytes.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;
using kestrano::core::ByteWriter;
using kestrano::core::ReadStatus;
using kestrano::testing::TempFolder;

namespace {

using Bytes = std::vector<unsigned char>;

// The smallest frame with a face, and the base for the sizes and offsets used below. Each position
// component is distinct: vertex 2 gets 20.5, 21.5, 22.5.
MeshFrame triangleFrame() {
    MeshFrame f;
    f.vertices.resize(3);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            f.vertices[static_cast<std::size_t>(i)].position[k] = static_cast<float>(10 * i + k) + 0.5f;
    f.faces.push_back(MeshFace{{0, 1, 2}});
    return f;
}

// Call this after the vertices are sized, because weights holds one entry per vertex and fluid.
// The equal 0.25 weights need not add up to 1, and the file omits each vertex's last weight, so
// with 2 fluids the pair 0.25, 0.25 reads back as 0.25, 0.75. Tests that compare weights with the
// original must set them first.
void withTexture(MeshFrame &f, std::int32_t fluids) {
    f.textureMarker = kTextureMarker;
    f.fluidCount = fluids;
    f.weightsPerVertex = fluids;
    f.weights.assign(f.vertices.size() * static_cast<std::size_t>(std::max(fluids, 0)), 0.25f);
}

float floatAt(const Bytes &b, std::size_t offset) {
    float v;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for it.
    // The offset is not checked, so four bytes must exist from there on.
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

std::int32_t intAt(const Bytes &b, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// Stricter than ==: it tells -0.0 from 0.0, and it accepts a NaN whose bits are unchanged.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

// Weights, the stored counts, droppedFaces and path are not compared here; callers check those
// they need. A failed ASSERT leaves only this helper, so the calling test carries on.
void expectSameFrame(const MeshFrame &a, const MeshFrame &b) {
    EXPECT_EQ(a.identifier, b.identifier);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.textureMarker, b.textureMarker);
    EXPECT_EQ(a.velocityMarker, b.velocityMarker);
    EXPECT_EQ(a.fluidCount, b.fluidCount);
    // Sizes must match before the loops below index both frames.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(sameBits(a.vertices[i].position[k], b.vertices[i].position[k])) << i;
            EXPECT_TRUE(sameBits(a.vertices[i].texture[k], b.vertices[i].texture[k])) << i;
            EXPECT_TRUE(sameBits(a.vertices[i].velocity[k], b.vertices[i].velocity[k])) << i;
        }
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (std::size_t i = 0; i < a.faces.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.faces[i].corner[k], b.faces[i].corner[k]) << i;
}

}  // namespace

TEST(MeshBinWrite, FileSizesFollowTheSections) {
    struct Case {
        const char *label;
        bool texture;
        std::int32_t fluids;
        bool velocity;
        std::size_t size;
    };
    // The base of 80 is 16 for the header, 36 for positions, 4 + 12 for the face count and face,
    // and 4 each for the texture, velocity and end markers. Two fluids add a count of 4 and, per
    // vertex, one weight and three texture floats: 4 + 3 * 16 = 52. With 0 fluids the weight count
    // must stop at zero, not become -1, which is why that case is as large as 1 fluid.
    const Case cases[] = {
        {"3 vertices, 1 face, no section", false, 0, false, 80},
        {"texture section of 2 fluids", true, 2, false, 80 + 52},
        {"texture of 2 fluids and velocities", true, 2, true, 80 + 52 + 36},
        {"velocities only", false, 0, true, 80 + 36},
        {"texture section of 1 fluid: no weight stored", true, 1, false, 80 + 4 + 36},
        {"texture section of 0 fluids", true, 0, false, 80 + 4 + 36},
        {"texture section of 3 fluids", true, 3, false, 80 + 4 + 3 * (8 + 12)},
    };
    for (const Case &c : cases) {
        MeshFrame f = triangleFrame();
        if (c.texture)
            withTexture(f, c.fluids);
        if (c.velocity)
            f.velocityMarker = kVelocityMarker;
        EXPECT_EQ(meshBinBytes(f).size(), c.size) << c.label;
    }
}

TEST(MeshBinWrite, StoresCornersLastFirstAndTextureFirstThirdSecond) {
    MeshFrame f = triangleFrame();
    withTexture(f, 2);
    f.vertices[0].texture[0] = 0.1f;
    f.vertices[0].texture[1] = 0.2f;
    f.vertices[0].texture[2] = 0.3f;
    const Bytes b = meshBinBytes(f);
    // The first face begins at byte 56, after the header, three positions and the face count.
    const std::size_t faces = 16 + 36 + 4;
    EXPECT_EQ(intAt(b, faces), 2);
    EXPECT_EQ(intAt(b, faces + 4), 1);
    EXPECT_EQ(intAt(b, faces + 8), 0);
    // Skips the face, the texture marker and the fluid count to reach byte 76, where the first
    // vertex's section data starts.
    const std::size_t firstVertex = faces + 12 + 4 + 4;
    EXPECT_EQ(floatAt(b, firstVertex), 0.25f);  // the one stored weight
    EXPECT_EQ(floatAt(b, firstVertex + 4), 0.1f);
    EXPECT_EQ(floatAt(b, firstVertex + 8), 0.3f);
    EXPECT_EQ(floatAt(b, firstVertex + 12), 0.2f);
    std::uint32_t end;
    std::memcpy(&end, b.data() + b.size() - 4, 4);
    EXPECT_EQ(end, kMeshBinEndMarker);

    // Parsing undoes both reorderings, so callers see corners and texture in the frame's own
    // order.
    const auto read = parseMeshBin(b, 100);
    ASSERT_TRUE(read) << read.fault().describe();
    ASSERT_EQ(read->faces.size(), 1u);
    EXPECT_EQ(read->faces[0].corner[0], 0);
    EXPECT_EQ(read->faces[0].corner[1], 1);
    EXPECT_EQ(read->faces[0].corner[2], 2);
    EXPECT_EQ(read->vertices[0].texture[0], 0.1f);
    EXPECT_EQ(read->vertices[0].texture[1], 0.2f);
    EXPECT_EQ(read->vertices[0].texture[2], 0.3f);
}

TEST(MeshBinRead, TheLastWeightCompletesTheSum) {
    struct Case {
        std::int32_t fluids;
        std::vector<float> stored;
        std::vector<float> weights;
    };
    // A file with n fluids stores n - 1 weights and the reader adds 1 minus their sum. A single
    // fluid therefore gets 1.0 with nothing stored, and no fluids gives no weight at all. The
    // expected value repeats the float arithmetic because the vectors are compared exactly.
    const Case cases[] = {
        {3, {0.2f, 0.3f}, {0.2f, 0.3f, 1.0f - (0.2f + 0.3f)}},
        {2, {0.75f}, {0.75f, 0.25f}},
        {1, {}, {1.0f}},
        {0, {}, {}},
    };
    for (const Case &c : cases) {
        Bytes b;
        ByteWriter out(b);
        out.u32(kMeshBinMagic);
        out.u32(4);
        out.u32(kMeshBinReserved);
        out.i32(1);
        for (int k = 0; k < 3; ++k)
            out.f32(1.0f);
        out.i32(0);
        out.u32(kTextureMarker);
        out.i32(c.fluids);
        for (const float w : c.stored)
            out.f32(w);
        // Stored as first, third, second, so 7, 9, 8 must come back as 7, 8, 9. These values
        // follow the weights directly, so a wrong weight count would shift them.
        out.f32(7.0f);
        out.f32(9.0f);
        out.f32(8.0f);
        // A zero velocity marker means no velocity section. The bytes stop here, without an end
        // marker.
        out.u32(0);
        const auto read = parseMeshBin(b, 100);
        ASSERT_TRUE(read) << c.fluids << ": " << read.fault().describe();
        const auto w = read->weightsOf(0);
        EXPECT_EQ(std::vector<float>(w.begin(), w.end()), c.weights) << c.fluids << " fluids";
        EXPECT_EQ(read->vertices[0].texture[0], 7.0f);
        EXPECT_EQ(read->vertices[0].texture[1], 8.0f);
        EXPECT_EQ(read->vertices[0].texture[2], 9.0f);
        EXPECT_FALSE(read->hasVelocity());
    }
}

TEST(MeshBinRead, ThinningHoldsEvenlySpreadFacesAndReadsOnPastThem) {
    struct Case {
        std::int32_t lod;
        std::vector<std::int32_t> held;  // stored face positions
    };
    // Percentages outside 0 to 100 act like the nearest limit: -5 keeps nothing and 250 keeps all
    // ten.
    const Case cases[] = {
        {100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {50, {0, 2, 4, 6, 8}}, {25, {2, 6}}, {0, {}}, {-5, {}},
        {250, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    MeshFrame f;
    f.vertices.resize(12);
    for (std::int32_t i = 0; i < 10; ++i)
        f.faces.push_back(MeshFace{{i, i + 1, i + 2}});
    withTexture(f, 1);
    // Values on the last vertex of both later sections show that faces left out by thinning are
    // still stepped over in full.
    f.vertices[11].texture[1] = 4.5f;
    f.velocityMarker = kVelocityMarker;
    f.vertices[11].velocity[2] = -3.0f;
    const Bytes b = meshBinBytes(f);
    for (const Case &c : cases) {
        const auto read = parseMeshBin(b, c.lod);
        ASSERT_TRUE(read) << c.lod;
        EXPECT_EQ(read->faceCount, 10);
        std::vector<std::int32_t> held;
        for (const MeshFace &face : read->faces) {
            held.push_back(face.corner[0]);
            EXPECT_EQ(face.corner[1], face.corner[0] + 1);
            EXPECT_EQ(face.corner[2], face.corner[0] + 2);
        }
        EXPECT_EQ(held, c.held) << c.lod;
        EXPECT_EQ(read->vertices[11].texture[1], 4.5f) << c.lod;
        EXPECT_EQ(read->vertices[11].velocity[2], -3.0f) << c.lod;
    }
}

TEST(MeshBinRoundTrip, WrittenFramesReadBackExactly) {
    struct Case {
        const char *label;
        bool texture;
        std::int32_t fluids;
        bool velocity;
    };
    const Case cases[] = {
        {"plain", false, 0, false},
        {"texture of 4 fluids and velocity", true, 4, true},
        {"texture of 0 fluids", true, 0, false},
        {"velocity only", false, 0, true},
    };
    for (const Case &c : cases) {
        MeshFrame f;
        f.vertices.resize(50);
        for (std::size_t i = 0; i < f.vertices.size(); ++i) {
            MeshVertex &v = f.vertices[i];
            for (int k = 0; k < 3; ++k) {
                v.position[k] = 0.1f * static_cast<float>(i) - static_cast<float>(k);
                // Texture and velocity stay zero when their section is not written, because the
                // reader leaves them zero and the comparison covers them in any case.
                v.texture[k] = c.texture ? static_cast<float>(k + 1) / static_cast<float>(i + 3) : 0.0f;
                // Where i * k is 0 this gives -0.0, so the bitwise comparison also checks that the
                // sign survives.
                v.velocity[k] = c.velocity ? -0.3f * static_cast<float>(i * k) : 0.0f;
            }
        }
        // Makes 48 faces, and all corners lie within 0 to 49, so none may be dropped.
        for (std::int32_t i = 0; i + 2 < 50; ++i)
            f.faces.push_back(MeshFace{{i, 49 - i, (i * 7) % 50}});
        if (c.texture) {
            withTexture(f, c.fluids);
            for (std::size_t i = 0; i < f.weights.size(); ++i)
                f.weights[i] = 0.001f * static_cast<float>(i);
            // The last weight of each vertex is what the others leave.
            const auto n = static_cast<std::size_t>(std::max(c.fluids, 0));
            // The reader computes the last weight itself, so the original must hold the same float
            // for an exact match, summed in the same order. For vertex 0 with 4 fluids the others
            // are 0, 0.001 and 0.002, which leaves about 0.997. With n = 0 there is no last weight
            // to set, hence the guard.
            for (std::size_t v = 0; n > 0 && v < f.vertices.size(); ++v) {
                float sum = 0;
                for (std::size_t k = 0; k + 1 < n; ++k)
                    sum += f.weights[v * n + k];
                f.weights[v * n + n - 1] = 1.0f - sum;
            }
        }
        if (c.velocity)
            f.velocityMarker = kVelocityMarker;
        TempFolder tmp;
        const std::string path = tmp.file("mesh0001.bin");
        ASSERT_TRUE(writeMeshBin(f, path)) << c.label;
        const auto read = readMeshBin(path, 100);
        ASSERT_TRUE(read) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(read->path, path);
        EXPECT_EQ(read->vertexCount, 50);
        EXPECT_EQ(read->faceCount, 48);
        expectSameFrame(*read, f);
        EXPECT_EQ(read->weights, f.weights) << c.label;
        EXPECT_EQ(read->droppedFaces, 0);
    }
}

TEST(MeshBinWrite, FailsCleanlyIntoAMissingFolder) {
    TempFolder tmp;
    // The missing parent folders are not created; the failure comes back as false.
    EXPECT_FALSE(writeMeshBin(triangleFrame(), tmp.file("no/such/folder/mesh0001.bin")));
}

TEST(MeshBinRead, DamagedFilesFailWithTheirReason) {
    // Offsets in the 3-vertex, 1-face frame with both sections (2 fluids).
    constexpr std::size_t kFaceCount = 16 + 36;
    // With 3 vertices, 1 face and 2 fluids the face count is at 52, the texture marker at 68, the
    // velocity marker at 124 and the end marker at 164. Changing the frame built below means
    // changing these sums, which the size check guards.
    constexpr std::size_t kTextureMarkerAt = kFaceCount + 4 + 12;
    constexpr std::size_t kVelocityMarkerAt = kTextureMarkerAt + 4 + 4 + 3 * 16;
    constexpr std::size_t kEnd = kVelocityMarkerAt + 4 + 36;
    struct Case {
        const char *label;
        std::size_t patchAt;  // 0: no patch
        std::int32_t patch;
        std::size_t cutTo;  // 0: whole file
        ReadStatus status;
        std::uint64_t offset;
    };
    // Cuts inside a block are reported at the block's start: a file cut at byte 30 reports 16,
    // where positions begin. Both section markers are required, so a file ending right before one
    // is cut short. The fluid count 1 << 30 needs (2^30 + 2) * 4 = 2^32 + 8 bytes per vertex; in
    // 32 bits that would wrap to 8 and seem to fit.
    const Case cases[] = {
        {"wrong identifier", 0, 0, 3, ReadStatus::WrongIdentifier, 0},
        {"particle identifier", 0, 0, 0, ReadStatus::WrongIdentifier, 0},  // patched below
        {"header cut", 0, 0, 8, ReadStatus::CutShort, 8},
        {"negative vertex count", 12, -1, 0, ReadStatus::ImpossibleCount, 12},
        {"vertex count beyond the file", 12, std::numeric_limits<std::int32_t>::max(), 0, ReadStatus::CutShort, 16},
        {"positions cut", 0, 0, 30, ReadStatus::CutShort, 16},
        {"negative face count", kFaceCount, std::numeric_limits<std::int32_t>::min(), 0, ReadStatus::ImpossibleCount,
         kFaceCount},
        {"face count beyond the file", kFaceCount, 1 << 28, 0, ReadStatus::CutShort, kFaceCount + 4},
        {"faces cut", 0, 0, kFaceCount + 10, ReadStatus::CutShort, kFaceCount + 4},
        {"ends before the texture marker", 0, 0, kTextureMarkerAt, ReadStatus::CutShort, kTextureMarkerAt},
        {"negative fluid count", kTextureMarkerAt + 4, -2, 0, ReadStatus::ImpossibleCount, kTextureMarkerAt + 4},
        {"fluid count beyond the file", kTextureMarkerAt + 4, 1 << 30, 0, ReadStatus::CutShort, kTextureMarkerAt + 8},
        {"texture section cut", 0, 0, kTextureMarkerAt + 20, ReadStatus::CutShort, kTextureMarkerAt + 8},
        {"ends before the velocity marker", 0, 0, kVelocityMarkerAt, ReadStatus::CutShort, kVelocityMarkerAt},
        {"velocities cut", 0, 0, kEnd - 1, ReadStatus::CutShort, kVelocityMarkerAt + 4},
    };
    MeshFrame f = triangleFrame();
    withTexture(f, 2);
    f.velocityMarker = kVelocityMarker;
    const Bytes whole = meshBinBytes(f);
    ASSERT_EQ(whole.size(), kEnd + 4);
    for (const Case &c : cases) {
        Bytes b = whole;
        if (c.patchAt)
            std::memcpy(b.data() + c.patchAt, &c.patch, 4);
        // A patch offset of 0 means no patch in this table, so the identifier at byte 0 has to be
        // replaced separately.
        if (std::string(c.label) == "particle identifier") {
            const std::uint32_t particle = 0x00FABADA;
            std::memcpy(b.data(), &particle, 4);
        }
        if (c.cutTo)
            b.resize(c.cutTo);
        const auto read = parseMeshBin(b, 100);
        ASSERT_FALSE(read) << c.label;
        EXPECT_EQ(read.fault().status, c.status) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(read.fault().offset, c.offset) << c.label << ": " << read.fault().describe();
    }
}

TEST(MeshBinRead, TheEndMarkerMayBeMissing) {
    MeshFrame f = triangleFrame();
    withTexture(f, 2);
    f.velocityMarker = kVelocityMarker;
    f.vertices[2].velocity[0] = 6.0f;
    Bytes b = meshBinBytes(f);
    const auto whole = parseMeshBin(b, 100);
    // Removes just the four bytes of the end marker, leaving the last velocity intact.
    b.resize(b.size() - 4);
    const auto cut = parseMeshBin(b, 100);
    // Both results must hold before either is dereferenced below.
    ASSERT_TRUE(whole && cut) << cut.fault().describe();
    expectSameFrame(*cut, *whole);
    EXPECT_EQ(cut->vertices[2].velocity[0], 6.0f);
    EXPECT_EQ(cut->weights, whole->weights);
}

TEST(MeshBinRead, FacesWithACornerOutsideTheVerticesAreNotHeld) {
    struct Case {
        MeshFace face;
        bool held;
    };
    // Valid corners are 0 to 2. Repeated corners are accepted, since only the range counts, and
    // the integer limits check that the range test does not overflow.
    const Case cases[] = {
        {{{0, 1, 2}}, true},
        {{{2, 2, 2}}, true},
        {{{0, 1, 3}}, false},
        {{{-1, 1, 2}}, false},
        {{{0, std::numeric_limits<std::int32_t>::max(), 2}}, false},
        {{{std::numeric_limits<std::int32_t>::min(), 0, 0}}, false},
    };
    MeshFrame f = triangleFrame();
    f.faces.clear();
    for (const Case &c : cases)
        f.faces.push_back(c.face);
    // The writer stores out-of-range faces as they are; it is the reader that leaves them out.
    // That is why faceCount is 6 while two are held and four are dropped.
    const auto read = parseMeshBin(meshBinBytes(f), 100);
    ASSERT_TRUE(read);
    std::vector<MeshFace> expected;
    for (const Case &c : cases)
        if (c.held)
            expected.push_back(c.face);
    ASSERT_EQ(read->faces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::memcmp(read->faces[i].corner, expected[i].corner, 12), 0) << i;
    EXPECT_EQ(read->droppedFaces, 4);
    EXPECT_EQ(read->faceCount, 6);
}

TEST(MeshBinRead, MissingFileDoesNotOpen) {
    TempFolder tmp;
    const auto read = readMeshBin(tmp.file("none0001.bin"), 100);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.fault().status, ReadStatus::DidNotOpen);
}

TEST(MeshBinRead, MarkersOtherThanTheirValueMeanNoSection) {
    // The place in the file decides which marker is expected, so the velocity value in the texture
    // position does not start a velocity section there. The value found is kept in the frame even
    // when no section follows.
    for (const std::uint32_t marker : {0u, 0xCCCCCC01u, 0xCCCCCC11u}) {
        MeshFrame f = triangleFrame();
        f.textureMarker = marker;  // 0xCCCCCC11 is the velocity value: no texture either
        const auto read = parseMeshBin(meshBinBytes(f), 100);
        ASSERT_TRUE(read) << marker;
        EXPECT_FALSE(read->hasTexture());
        EXPECT_EQ(read->textureMarker, marker);
        EXPECT_TRUE(read->weights.empty());
        EXPECT_EQ(read->vertices[1].texture[0], 0.0f);
    }
}

TEST(MeshBinRead, FilesReadThroughWindowsGiveWhatTheirBytesGive) {
    struct Case {
        const char *label;
        std::size_t vertices;
        std::int32_t fluids;
        std::int32_t faces;
    };
    // In the first case the positions alone take 1.2 MB and the faces about 1.8 MB. In the second,
    // a single vertex of the texture section takes (299,999 + 3) * 4 = 1,200,008 bytes, so one
    // record has to be put together from several windows.
    const Case cases[] = {
        {"many vertices and faces across windows", 100'000, 3, 150'001},
        {"vertices larger than a window", 3, 300'000, 2},
    };
    for (const Case &c : cases) {
        MeshFrame f;
        f.vertices.resize(c.vertices);
        for (std::size_t i = 0; i < c.vertices; ++i)
            for (int k = 0; k < 3; ++k) {
                f.vertices[i].position[k] = static_cast<float>(i) + 0.25f * static_cast<float>(k);
                f.vertices[i].texture[k] = static_cast<float>(k) - static_cast<float>(i);
                f.vertices[i].velocity[k] = -static_cast<float>(i * 3 + static_cast<std::size_t>(k));
            }
        for (std::int32_t t = 0; t < c.faces; ++t) {
            const auto v = static_cast<std::int32_t>(c.vertices);
            // The modulo keeps corners in range for both vertex counts, so no face is dropped and
            // the full read can be compared with f.
            f.faces.push_back(MeshFace{{t % v, (t * 7 + 1) % v, (t * 13 + 2) % v}});
        }
        withTexture(f, c.fluids);
        for (std::size_t i = 0; i < f.weights.size(); ++i)
            f.weights[i] = static_cast<float>(i % 97) * 0.001f;
        f.velocityMarker = kVelocityMarker;
        TempFolder tmp;
        const std::string path = tmp.file("large0001.bin");
        ASSERT_TRUE(writeMeshBin(f, path)) << c.label;
        const auto bytes = kestrano::core::readWholeFile(path);
        ASSERT_TRUE(bytes);
        // The thinned pass checks that the windowed reader picks the same faces as the in-memory
        // one.
        for (const std::int32_t lod : {100, 37}) {
            const auto fromFile = readMeshBin(path, lod);
            const auto fromBytes = parseMeshBin(*bytes, lod);
            ASSERT_TRUE(fromFile && fromBytes) << c.label << ": " << fromFile.fault().describe();
            expectSameFrame(*fromFile, *fromBytes);
            EXPECT_EQ(fromFile->weights, fromBytes->weights) << c.label;
            // Only a full read holds all of f's faces. The weights in f do not sum to 1 per
            // vertex, so the last one is recomputed on reading: 0, 0.001, 0.002 becomes 0, 0.001,
            // 0.999. Hence only their number is compared with f.
            if (lod == 100) {
                expectSameFrame(*fromFile, f);
                EXPECT_EQ(fromFile->weights.size(), f.weights.size());
            }
        }
    }
}

// Object files made by other tools (tests/fixtures/lwo, see its README): each
// reads as a frame or fails with its reason, whole or cut anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "mesh_format/lwo_frame.h"

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;

namespace {

std::string fixture(const std::string &name) { return std::string(KESTRANO_LWO_FIXTURES) + "/" + name; }

struct Fixture {
    const char *file;
    ReadStatus status;
    // Of the last layer (its points replace the ones before): points, and
    // triangles as the polygon list in the README fans out.
    std::size_t points;
    std::size_t triangles;
};

// A polygon of n corners fans into n - 2 triangles, so a quad counts twice and the 66-corner
// polygon gives 64. Rows that expect a failure carry zeros, which are not compared.
const Fixture kFixtures[] = {
    {"simple_cube.lwo", ReadStatus::Ok, 8, 6 * 2},
    {"sphere_with_mat_gloss_10pc.lwo", ReadStatus::Ok, 266, 48 + 240 * 2},
    {"boxuv.lwo", ReadStatus::Ok, 24, 6 * 2},
    {"box_2uv_1unused.lwo", ReadStatus::Ok, 8, 6 * 2},
    {"Subdivision.lwo", ReadStatus::WrongIdentifier, 0, 0},
    {"concave_polygon.lwo", ReadStatus::Ok, 64, 66 - 2},
    {"hierarchy.lwo", ReadStatus::Ok, 8, 6 * 2},
    {"box3-uv-layers.lwo", ReadStatus::Ok, 554, 48 + 528 * 2},
    {"ModoExport_vertNormals.lwo", ReadStatus::Ok, 266, 48 + 240 * 2},
    {"UglyVertexColors.lwo", ReadStatus::Ok, 1628, 288 + 1446 * 2 + 22},
    {"facegen_meshExportLwo.lwo", ReadStatus::Ok, 118, 24 + 74 * 2},
    {"lwob_bluewithcylindrictexz.lwo", ReadStatus::WrongIdentifier, 0, 0},
    {"lwo3_box0.lwo", ReadStatus::WrongIdentifier, 0, 0},
};

// Holds for a frame without faces too. The sign is tested before the cast to an unsigned size.
bool facesInside(const MeshFrame &f) {
    for (const MeshFace &face : f.faces)
        for (const std::int32_t c : face.corner)
            if (c < 0 || static_cast<std::size_t>(c) >= f.vertices.size())
                return false;
    return true;
}

}  // namespace

TEST(LwoFixtures, EachReadsAsAFrameOrFailsWithItsReason) {
    for (const Fixture &f : kFixtures) {
        const auto read = readLwoFrame(fixture(f.file));
        // The fault is asked for after a successful read as well, and must then hold
        // ReadStatus::Ok.
        EXPECT_EQ(read.fault().status, f.status) << f.file << ": " << read.fault().describe();
        if (!read)
            continue;
        EXPECT_EQ(read->vertices.size(), f.points) << f.file;
        EXPECT_EQ(read->faces.size(), f.triangles) << f.file;
        EXPECT_EQ(read->droppedFaces, 0) << f.file;
        EXPECT_TRUE(facesInside(*read)) << f.file;
        // None of them carries the simulator's own map names.
        EXPECT_FALSE(read->hasTexture()) << f.file;
        EXPECT_FALSE(read->hasVelocity()) << f.file;
    }
}

// All three files fail with the same status, so the field name is what tells a refused form type
// from a refused polygon type. The form type sits at offset 8, after the four-byte tag and the
// four-byte size.
TEST(LwoFixtures, TheOtherFormTypesAreRefusedByTheirFormType) {
    for (const char *file : {"lwob_bluewithcylindrictexz.lwo", "lwo3_box0.lwo"}) {
        const auto read = readLwoFrame(fixture(file));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.fault().field, "form type") << file;
        EXPECT_EQ(read.fault().offset, 8u);
    }
    const auto patches = readLwoFrame(fixture("Subdivision.lwo"));
    ASSERT_FALSE(patches);
    EXPECT_EQ(patches.fault().field, "polygon type");
}

TEST(LwoFixtures, EveryCutOfEveryFileReadsOrFailsCleanly) {
    for (const Fixture &f : kFixtures) {
        const auto bytes = kestrano::core::readWholeFile(fixture(f.file));
        ASSERT_TRUE(bytes) << f.file;
        // Keeps the work to at most 300 cuts per file: one of 299 bytes is cut at each length, one
        // of 90,000 bytes at every 301st. The first cut is the empty input, and the whole file is
        // left to the test above.
        const std::size_t step = bytes->size() / 300 + 1;
        for (std::size_t cut = 0; cut < bytes->size(); cut += step) {
            const auto read = parseLwoFrame(std::span<const unsigned char>(bytes->data(), cut));
            // A shortened file may still read as a frame, but its faces must then refer only to
            // points that it holds.
            if (read) {
                EXPECT_TRUE(facesInside(*read)) << f.file << " cut at " << cut;
                continue;
            }
            const ReadStatus s = read.fault().status;
            // WrongIdentifier is allowed for files that read whole, because a cut inside the form
            // header leaves no complete tag to recognise.
            EXPECT_TRUE(s == ReadStatus::CutShort || s == ReadStatus::WrongIdentifier)
                << f.file << " cut at " << cut << ": " << read.fault().describe();
            // A fault may point at the end of the bytes given, but not past it.
            EXPECT_LE(read.fault().offset, cut) << f.file;
        }
    }
}

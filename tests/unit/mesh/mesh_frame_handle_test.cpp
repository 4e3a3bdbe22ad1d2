// Mesh frames through the frame handle: every mesh type loads through the
// format table, and the queries answer alike for each.
#include "mesh/mesh_handle_queries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "core/file_bytes.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/frame_file_type.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;
namespace seq = kestrano::sequence;

namespace {

// Writes a small md file by hand and returns its path. The counts 2, 3 and 1 must agree with what
// follows them: two named channels, three vertices and one face. If one changes, the loops below
// must change with it.
std::string writeMd(const kestrano::testing::TempFolder &tmp) {
    std::vector<unsigned char> b;
    kestrano::core::ByteWriter out(b);
    out.u32(kMdMagic);
    out.u16(1);
    out.u32(0);
    out.i32(2);
    out.i32(3);
    out.i32(1);
    for (const char *name : {"position", "velocity"}) {
        out.u32(0);
        // The length counts the name without a terminator, 8 for both names, and exactly that many
        // bytes follow.
        out.u32(static_cast<std::uint32_t>(std::string(name).size()));
        out.bytes(name, std::string(name).size());
        out.u32(0);
        out.u32(6);
    }
    // The values run vertex by vertex, position first and then velocity, in the order the channels
    // were named. Vertex 2 is written as 2, 0, 1, 0.5, 0, 0, so its position starts with the 2.0
    // the queries expect.
    for (int v = 0; v < 3; ++v)
        for (const float x : {static_cast<float>(v), 0.0f, 1.0f, 0.5f, 0.0f, 0.0f})
            out.f32(x);
    // The corners go out as 2, 1, 0, yet the test reads corner 0 as 0 and corner 2 as 2, so
    // loading an md frame turns the corner order round.
    for (const std::int32_t c : {2, 1, 0})
        out.i32(c);
    const std::string path = tmp.file("mesh0001.md");
    // EXPECT and not ASSERT, because a fatal gtest assertion returns void and this function
    // returns a string.
    EXPECT_TRUE(kestrano::core::writeWholeFile(path, b));
    return path;
}

}  // namespace

// Writes the same triangle in three formats, then runs one set of checks over all of them, so that
// a difference between the loaders shows as a failure for that type. Vertex i has x equal to i in
// each file.
TEST(MeshFrameHandle, EveryMeshTypeLoadsAndAnswersTheQueries) {
    kestrano::testing::TempFolder tmp;
    MeshFrame bin;
    bin.vertices.resize(3);
    for (int i = 0; i < 3; ++i)
        bin.vertices[static_cast<std::size_t>(i)].position[0] = static_cast<float>(i);
    bin.faces = {MeshFace{{0, 1, 2}}};
    // Two fluids and a texture marker set this frame apart from the others, while the velocity
    // marker stays unset. Three vertices with two weights each need the 6 weights assigned below.
    bin.fluidCount = 2;
    bin.textureMarker = kTextureMarker;
    bin.weightsPerVertex = 2;
    bin.weights.assign(6, 0.5f);
    const std::string binPath = tmp.file("mesh0001.bin");
    ASSERT_TRUE(writeMeshBin(bin, binPath));
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    const std::string lwoPath = tmp.file("mesh0001.lwo");
    ASSERT_TRUE(writeObjectFile(lwoPath, points, std::nullopt, {}, bin.faces));
    const std::string mdPath = writeMd(tmp);

    struct Case {
        std::int32_t type;
        std::string path;
        // Only the bin frame above is given a fluid count; the other two types are expected to
        // answer 1.
        std::int32_t fluids;
        bool texture, velocity;
    };
    const Case cases[] = {
        {seq::MeshBin, binPath, 2, true, false},
        {seq::MeshLwo, lwoPath, 1, false, false},
        {seq::MeshMd, mdPath, 1, false, true},
    };
    for (const Case &c : cases) {
        const auto handle = seq::loadFrameHandle(c.type, c.path, 100);
        // Fatal, since the lines below dereference the handle. The raw pointer taken from it is
        // used only while this result is alive.
        ASSERT_TRUE(handle) << c.type << ": " << handle.fault().describe();
        const seq::FrameHandle *h = handle->get();
        EXPECT_EQ(h->type(), c.type);
        // A handle holds one kind of frame: md files give an MdFrame, and bin and lwo files both
        // give a MeshFrame.
        EXPECT_EQ((h->mdFrame() != nullptr), c.type == seq::MeshMd);
        EXPECT_EQ((h->meshFrame() != nullptr), c.type != seq::MeshMd);
        EXPECT_EQ(*meshFramePath(h), c.path);
        EXPECT_EQ(meshVertexCount(h), 3) << c.type;
        EXPECT_EQ(meshFaceCount(h), 1) << c.type;
        EXPECT_EQ(meshVertexPosition(h, 2)[0], 2.0f) << c.type;
        const std::int32_t *face = meshFace(h, 0);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face[0], 0);
        EXPECT_EQ(face[2], 2);
        EXPECT_EQ(meshFluidCount(h), c.fluids) << c.type;
        EXPECT_EQ(meshHasTexture(h), c.texture) << c.type;
        EXPECT_EQ(meshHasVelocity(h), c.velocity) << c.type;
        // A valid vertex gives a texture pointer even for types whose meshHasTexture is false, so
        // a non-null pointer does not show that the file held texture. Index 3 is one past the
        // last vertex and gives null.
        EXPECT_NE(meshVertexTexture(h, 0), nullptr);
        EXPECT_EQ(meshVertexVelocity(h, 3), nullptr);
        EXPECT_GT(h->memoryBytes(), 3 * sizeof(MeshVertex));
    }
}

TEST(MeshFrameHandle, MissingFilesAndPatchObjectsGiveNoFrame) {
    kestrano::testing::TempFolder tmp;
    for (const std::int32_t type : {seq::MeshBin, seq::MeshLwo, seq::MeshMd}) {
        // A missing file must be reported as DidNotOpen whichever reader the type selects.
        const auto handle = seq::loadFrameHandle(type, tmp.file("none0001.x"), 100);
        ASSERT_FALSE(handle) << type;
        EXPECT_EQ(handle.fault().status, ReadStatus::DidNotOpen) << type;
    }
    const auto patches =
        seq::loadFrameHandle(seq::MeshLwo, std::string(KESTRANO_LWO_FIXTURES) + "/Subdivision.lwo", 100);
    ASSERT_FALSE(patches);
    EXPECT_EQ(patches.fault().status, ReadStatus::WrongIdentifier);
    // A particle handle answers no mesh query.
    EXPECT_EQ(meshVertexCount(static_cast<const seq::FrameHandle *>(nullptr)), 0);
    // The null handle has to answer as an empty frame would. The cast gives the null pointer the
    // handle's type, as the queries are overloaded by frame type.
    EXPECT_FALSE(meshHasTexture(static_cast<const seq::FrameHandle *>(nullptr)));
}

TEST(MeshFrameHandle, OnlyRegularFilesAreRead) {
    // A folder named like a frame is refused as not a regular file, by every mesh reader.
    kestrano::testing::TempFolder tmp;
    for (const char *name : {"folder0001.bin", "folder0001.lwo", "folder0001.md"}) {
        std::filesystem::create_directories(tmp.file(name));
        // The type follows the suffix, so each of the three readers meets a folder under a name of
        // its own kind.
        const std::int32_t type = std::string(name).ends_with(".bin")   ? seq::MeshBin
                                  : std::string(name).ends_with(".lwo") ? seq::MeshLwo
                                                                        : seq::MeshMd;
        const auto handle = seq::loadFrameHandle(type, tmp.file(name), 100);
        ASSERT_FALSE(handle) << name;
        EXPECT_EQ(handle.fault().status, ReadStatus::NotRegularFile) << name;
    }
}

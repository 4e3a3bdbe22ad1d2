/*
 * Reads the geometry of one object out of an SD file and writes it as an object file.
 * openAtGeometry first makes a small file from a Shape and leaves a reader standing at the
 * vertices, which is where readSdStoredObject has to start. The read tests then check triangle
 * order, the choice of one UV per vertex and the refusal of corners that name no vertex. Writing
 * is checked by looking for the UV map in the finished bytes.
 */
#include "sd_format/sd_stored_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using namespace kestrano::sd;
using kestrano::mesh::MeshFace;

namespace {

struct Shape {
    std::vector<SdTriple> vertices;
    std::vector<SdFace> faces;
};

/// A file of one object of `shape`, opened for reading with the stream right after the object header.
std::unique_ptr<SdFile> openAtGeometry(const std::string &path, const Shape &shape) {
    {
        // The writer lives in its own block so that it is closed and gone before the same path is
        // opened for reading.
        auto out = SdFile::open(path, true);
        out->header.objectCount = 1;
        out->header.firstFrame = out->header.lastFrame = 1;
        // Expectations rather than assertions are used in this helper because a fatal assertion
        // can only stand in a function that returns void.
        EXPECT_TRUE(out->writeHeader());
        out->objectHeader.setName("shape");
        out->objectHeader.setTexture("t.png");
        // The counts must go out before the vertices and faces, and they come from the shape
        // itself so that they agree with what follows.
        out->objectHeader.vertexCount = static_cast<std::int32_t>(shape.vertices.size());
        out->objectHeader.faceCount = static_cast<std::int32_t>(shape.faces.size());
        EXPECT_TRUE(out->writeObjectHeader());
        for (const SdTriple &v : shape.vertices) {
            out->vertex = v;
            EXPECT_TRUE(out->writeVertex());
        }
        for (const SdFace &f : shape.faces) {
            out->face = f;
            EXPECT_TRUE(out->writeFace());
        }
        out->close();
    }
    auto in = SdFile::open(path, false);
    EXPECT_TRUE(in->readHeader().ok());
    EXPECT_TRUE(in->readObjectHeader().ok());
    return in;
}

// Gives the three corners different u values, so a test can tell which corner a UV came from. With
// u = 0.5 they are (0.5, 0.5), (0.6, 0.5) and (0.7, 0.5).
SdFace face(int a, int b, int c, float u) {
    SdFace f;
    f.corners[0] = a;
    f.corners[1] = b;
    f.corners[2] = c;
    for (int k = 0; k < 3; ++k)
        f.uvw[k] = {u + 0.1f * static_cast<float>(k), 1 - u, 0};
    return f;
}

// The two triangles share vertices 0 and 2 but give them different UVs, which makes the choice
// between corners visible.
Shape square() { return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {face(0, 1, 2, 0.0f), face(0, 2, 3, 0.5f)}}; }

}  // namespace

TEST(SdStoredObject, ReadsPointsAndTrianglesInStoredOrReversedOrder) {
    const std::string path = (kestrano::testing::freshTestFolder() / "square.sd").generic_string();
    struct Case {
        bool invert;
        std::vector<std::array<int, 3>> triangles;
    } cases[] = {{false, {{0, 1, 2}, {0, 2, 3}}}, {true, {{2, 1, 0}, {3, 2, 0}}}};
    for (const Case &c : cases) {
        // Reading moves the stream past the geometry, so each case writes and opens its file anew.
        auto file = openAtGeometry(path, square());
        auto read = readSdStoredObject(*file, c.invert, false);
        ASSERT_TRUE(read.ok()) << read.fault().describe();
        // The inversion turns round the corners of a triangle, as in 0 2 3 to 3 2 0, and leaves
        // the points in stored order.
        EXPECT_EQ(read->points, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
        ASSERT_EQ(read->triangles.size(), c.triangles.size());
        for (std::size_t t = 0; t < c.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(read->triangles[t].corner[k], c.triangles[t][static_cast<std::size_t>(k)]) << t;
        EXPECT_FALSE(read->hasUv());
    }
}

TEST(SdStoredObject, EachVertexKeepsTheUvOfTheLastCornerNamingIt) {
    const std::string path = (kestrano::testing::freshTestFolder() / "uv.sd").generic_string();
    Shape shape = square();
    shape.vertices.push_back({5, 5, 5});  // named by no corner
    auto file = openAtGeometry(path, shape);
    // Reading inverted as well shows that reversed corners do not change which UV a vertex keeps.
    auto read = readSdStoredObject(*file, true, true);
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read->hasUv());
    // Vertex 0 and 2 are named by both triangles: the second one's corners win.
    const std::vector<float> want = {0.5f, 0.5f, 0.1f, 1.0f, 0.6f, 0.5f, 0.7f, 0.5f, 0.0f, 0.0f};
    // There is one pair for each of the five vertices, and the vertex that no corner names keeps
    // 0, 0. Vertex 1 is named only by the first triangle and so has that triangle's second corner,
    // (0.1, 1).
    ASSERT_EQ(read->uv.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(read->uv[i], want[i]) << i;
}

TEST(SdStoredObject, CornersNamingNoVertexAreDamage) {
    const std::string path = (kestrano::testing::freshTestFolder() / "bad.sd").generic_string();
    // With four vertices the corners may be 0 to 3. The cases are the first index past the end, a
    // negative one and one far out of range.
    for (int bad : {4, -1, 1 << 30}) {
        Shape shape = square();
        // The bad index is the very last corner, so the check has to run through to the end of the
        // faces.
        shape.faces[1].corners[2] = bad;
        auto file = openAtGeometry(path, shape);
        auto read = readSdStoredObject(*file, false, true);
        ASSERT_FALSE(read.ok()) << bad;
        EXPECT_EQ(read.fault().status, kestrano::core::ReadStatus::ImpossibleCount);
        EXPECT_EQ(read.fault().field, "face corner");
    }
}

TEST(SdStoredObject, WritesAnObjectFileWithItsUvMapOnlyWhenGathered) {
    const auto folder = kestrano::testing::freshTestFolder();
    SdStoredObject object;
    object.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    object.triangles = {MeshFace{{0, 1, 2}}};
    const std::string plain = (folder / "plain.lwo").generic_string();
    ASSERT_TRUE(writeSdStoredObject(plain, object, "plain_uv"));
    // Three points need three pairs. While uv was empty the same object was written without a map.
    object.uv = {0, 0, 1, 0, 0, 1};
    const std::string mapped = (folder / "mapped.lwo").generic_string();
    ASSERT_TRUE(writeSdStoredObject(mapped, object, "mapped_uv"));
    const auto bytesOf = [](const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytesOf(plain).find("VMAP"), std::string::npos);
    // The map's type is followed by its dimension as two bytes, high byte first, and then by its
    // name. The length 15 (4 + 2 + 9) is needed because the literal holds a zero byte that would
    // otherwise end it.
    EXPECT_NE(bytesOf(mapped).find(std::string("TXUV\0\2mapped_uv", 15)), std::string::npos);
    // A folder that is not there: the file cannot be made.
    EXPECT_FALSE(writeSdStoredObject((folder / "none" / "x.lwo").generic_string(), object, "x_uv"));
}

/*
 * Builds LWO2 object files in memory, chunk by chunk, and checks the MeshFrame or the fault that
 * parseLwoFrame makes of them. The local helpers write the polygon and vertex map chunks, iffForm
 * wraps the chunks in the order given, and facesOf turns the result into plain lists for
 * comparison. Chunk order matters in several tests: polygons are often placed last, so that they
 * are found only if the reader left the chunk before them at the right byte.
 */
#include "mesh_format/lwo_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "tests/support/iff_builder.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;
using kestrano::testing::Bytes;
using kestrano::testing::IffBytes;
using kestrano::testing::iffChunk;
using kestrano::testing::iffForm;
using kestrano::testing::pointsBody;

namespace {

// Four points of a unit square.
Bytes squarePoints() { return iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})); }

// The body is the four-byte polygon type, then for each polygon a two-byte corner count and its
// indices, two or four bytes wide. One triangle of small indices makes 4 + 2 + 6 = 12 bytes, or 20
// with the chunk header. Corner counts and indices are not checked, so tests can pass empty
// polygons and points that do not exist.
Bytes polygons(const std::vector<std::vector<std::uint32_t>> &polys, const char *type = "FACE") {
    IffBytes b;
    b.tag(type);
    for (const auto &p : polys) {
        b.u16(static_cast<unsigned>(p.size()));
        for (const std::uint32_t i : p)
            b.vx(i);
    }
    return iffChunk("POLS", b.bytes);
}

// The number of values has to match the dimension given to vertexMap, which does not compare them;
// a mismatch would shift the entries that follow.
struct Entry {
    std::uint32_t index;
    std::vector<float> values;
};

// Entries are written in the order given and may leave points out, since each one names its own
// point.
Bytes vertexMap(const char *type, const std::string &name, unsigned dimension, const std::vector<Entry> &entries) {
    IffBytes b;
    b.tag(type).u16(dimension).s0(name);
    for (const Entry &e : entries) {
        b.vx(e.index);
        for (const float v : e.values)
            b.f32(v);
    }
    return iffChunk("VMAP", b.bytes);
}

// Nested vectors can be compared with == and printed by the test library. The order of faces and
// of corners is kept, so a changed winding shows as a difference.
std::vector<std::vector<std::int32_t>> facesOf(const MeshFrame &f) {
    std::vector<std::vector<std::int32_t>> out;
    for (const MeshFace &face : f.faces)
        out.push_back({face.corner[0], face.corner[1], face.corner[2]});
    return out;
}

}  // namespace

// A fan joins the first corner to each following pair, so 0 1 2 3 gives 0 1 2 and 0 2 3. Dropping
// is decided per triangle: with four points, 0 1 2 9 keeps 0 1 2 and loses only 0 2 9. The
// pentagon names point 3 twice, and its last triangle 3 2 3 is kept although it has no area.
TEST(LwoFrameRead, PolygonsBecomeTriangles) {
    struct Case {
        const char *label;
        std::vector<std::vector<std::uint32_t>> polygons;
        std::vector<std::vector<std::int32_t>> triangles;
    };
    const Case cases[] = {
        {"triangle kept in file order", {{2, 0, 1}}, {{2, 0, 1}}},
        {"quad fanned into two", {{0, 1, 2, 3}}, {{0, 1, 2}, {0, 2, 3}}},
        {"pentagon fanned into three", {{3, 0, 1, 2, 3}}, {{3, 0, 1}, {3, 1, 2}, {3, 2, 3}}},
        {"two corners dropped", {{0, 1}, {1, 2, 3}}, {{1, 2, 3}}},
        {"one corner and none dropped", {{0}, {}, {0, 1, 2}}, {{0, 1, 2}}},
        {"a corner beyond the points drops its triangles",
         {{0, 1, 4}, {0, 1, 2, 9}, {1, 2, 3}},
         {{0, 1, 2}, {1, 2, 3}}},
    };
    for (const Case &c : cases) {
        const auto read = parseLwoFrame(iffForm("LWO2", {squarePoints(), polygons(c.polygons)}));
        ASSERT_TRUE(read) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(facesOf(*read), c.triangles) << c.label;
    }
}

// Indices from 65280 up take four bytes: every mix of widths among a
// triangle's corners, in runs and alternating, keeps its corners in order.
TEST(LwoFrameRead, TrianglesOfEveryIndexWidthMix) {
    // The highest valid index is 70,000, so kPoints itself is the first one beyond the points.
    constexpr std::uint32_t kPoints = 70'001;
    IffBytes points;
    for (std::uint32_t i = 0; i < 3 * kPoints; ++i)
        points.f32(0.5f);
    // The last two-byte index, the first four-byte one, and the last point. 65,280 is 0xFF00, and
    // a first byte of 0xFF marks the four-byte form, so two bytes reach only to 0xFEFF.
    const std::uint32_t n = 65'279, w = 65'280, x = 70'000;
    const std::vector<std::vector<std::uint32_t>> polys = {
        {0, 1, 2},       {n, 3, 4}, {5, 6, n},  // all two-byte
        {w, x, w},       {x, w, x},             // all four-byte
        {w, 1, 2},       {1, w, 2}, {1, 2, w},  // one wide corner
        {x, w, 2},       {x, 2, w}, {2, x, w},  // one narrow corner
        {w, x, kPoints},                        // wide and beyond the points: dropped
        {0, 1, w + 1},                          // mixed, at the end of the chunk
        {w, x, 7},                              // and the last, short of a widest triangle
    };
    const auto read = parseLwoFrame(iffForm("LWO2", {iffChunk("PNTS", points.bytes), polygons(polys)}));
    ASSERT_TRUE(read) << read.fault().describe();
    std::vector<std::vector<std::int32_t>> expected;
    for (const auto &p : polys)
        if (p[0] < kPoints && p[1] < kPoints && p[2] < kPoints)
            expected.push_back(
                {static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1]), static_cast<std::int32_t>(p[2])});
    // Makes sure the filter above left out just the one row meant to be dropped; otherwise a wrong
    // constant could shrink the expected list unnoticed.
    ASSERT_EQ(expected.size(), polys.size() - 1);
    EXPECT_EQ(facesOf(*read), expected);
    EXPECT_EQ(read->droppedFaces, 1);
}

TEST(LwoFrameRead, TheFrameHasTheMeshHeaderValues) {
    // The bytes come from memory; the second argument only names the frame and ends up in its
    // path.
    const auto read = parseLwoFrame(iffForm("LWO2", {squarePoints(), polygons({{0, 1, 2}})}), "a.lwo");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->path, "a.lwo");
    EXPECT_EQ(read->identifier, kMeshBinMagic);
    EXPECT_EQ(read->version, 4u);
    EXPECT_EQ(read->reserved, kMeshBinReserved);
    // Both markers stay 0 because the form holds no vertex map.
    EXPECT_EQ(read->textureMarker, 0u);
    EXPECT_EQ(read->velocityMarker, 0u);
    EXPECT_EQ(read->fluidCount, 1);
    EXPECT_EQ(read->vertexCount, 4);
    EXPECT_EQ(read->vertices[2].position[1], 1.0f);
    EXPECT_TRUE(read->weights.empty());
}

// A map counts only when its type and the start of its name both match, so "Speedy map" is taken
// while "Spee" and a TXUV map called "Speed" are not. Speeds are multiplied by 25: 0.04 becomes 1
// and -0.2 becomes -5. Texture values are taken as they are, and dimensions the map lacks stay 0.
TEST(LwoFrameRead, RecognisedMapsFillTextureAndVelocity) {
    struct Case {
        const char *label;
        Bytes map;
        bool texture;
        bool velocity;
        float texture3[3];  // of point 1
        float velocity3[3];
    };
    const Case cases[] = {
        {"speed map times 25",
         vertexMap("MORF", "Speed", 3, {{1, {0.04f, 0, -0.2f}}}),
         false,
         true,
         {0, 0, 0},
         {1.0f, 0, -5.0f}},
        {"speed map name with more characters",
         vertexMap("MORF", "Speedy map", 3, {{1, {0.04f, 0, 0}}}),
         false,
         true,
         {0, 0, 0},
         {1.0f, 0, 0}},
        {"morph of another name",
         vertexMap("MORF", "Spee", 3, {{1, {0.04f, 0, 0}}}),
         false,
         false,
         {0, 0, 0},
         {0, 0, 0}},
        {"UV map",
         vertexMap("TXUV", "VX UV Mapping", 2, {{1, {0.5f, 0.75f}}}),
         true,
         false,
         {0.5f, 0.75f, 0},
         {0, 0, 0}},
        {"UV map name with more characters",
         vertexMap("TXUV", "VX UV Mapping 2", 2, {{1, {0.5f, 0.75f}}}),
         true,
         false,
         {0.5f, 0.75f, 0},
         {0, 0, 0}},
        {"UV map of three dimensions",
         vertexMap("TXUV", "VX UV Mapping", 3, {{1, {1, 2, 3}}}),
         true,
         false,
         {1, 2, 3},
         {0, 0, 0}},
        {"UV map of one dimension",
         vertexMap("TXUV", "VX UV Mapping", 1, {{1, {7}}}),
         true,
         false,
         {7, 0, 0},
         {0, 0, 0}},
        {"UV map of another name",
         vertexMap("TXUV", "Texture", 2, {{1, {0.5f, 0.75f}}}),
         false,
         false,
         {0, 0, 0},
         {0, 0, 0}},
        {"UV type under the speed name",
         vertexMap("TXUV", "Speed", 2, {{1, {0.5f, 0.75f}}}),
         false,
         false,
         {0, 0, 0},
         {0, 0, 0}},
        {"weight map", vertexMap("WGHT", "VX UV Mapping", 1, {{1, {0.5f}}}), false, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        const auto read = parseLwoFrame(iffForm("LWO2", {squarePoints(), c.map, polygons({{0, 1, 2}})}));
        ASSERT_TRUE(read) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(read->hasTexture(), c.texture) << c.label;
        EXPECT_EQ(read->hasVelocity(), c.velocity) << c.label;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(read->vertices[1].texture[k], c.texture3[k]) << c.label << " " << k;
            EXPECT_EQ(read->vertices[1].velocity[k], c.velocity3[k]) << c.label << " " << k;
            // The maps name point 1 only, so point 0 must keep its zeros.
            EXPECT_EQ(read->vertices[0].texture[k], 0.0f);
        }
        // The polygons follow the map, so finding the face shows that the map was left at its end,
        // recognised or not.
        EXPECT_EQ(read->faces.size(), 1u) << c.label;
    }
}

TEST(LwoFrameRead, MapsCoveringSomePointsStopAtTheirChunk) {
    // The map covers two of four points; the chunks after it must still be read.
    const Bytes map = vertexMap("TXUV", "VX UV Mapping", 2, {{3, {0.25f, 0.5f}}, {0, {0.75f, 1.0f}}});
    const auto read = parseLwoFrame(iffForm("LWO2", {squarePoints(), map, polygons({{0, 1, 2, 3}})}));
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->vertices[3].texture[0], 0.25f);
    EXPECT_EQ(read->vertices[0].texture[1], 1.0f);
    // Point 1 has no entry in the map and keeps 0.
    EXPECT_EQ(read->vertices[1].texture[0], 0.0f);
    EXPECT_EQ(facesOf(*read), (std::vector<std::vector<std::int32_t>>{{0, 1, 2}, {0, 2, 3}}));

    // Entries naming no point are passed over; an entry cut by the chunk's end is not read.
    IffBytes body;
    body.tag("MORF").u16(3).s0("Speed");
    // Point 7 does not exist, yet its three values must still be stepped over, or the entry for
    // point 2 would be read from the wrong byte.
    body.vx(7).f32(1).f32(1).f32(1);
    body.vx(2).f32(0.04f).f32(0.08f).f32(0.12f);
    // A whole entry takes 2 + 12 = 14 bytes and only 6 are left here. Even the one value that is
    // present must not be stored.
    body.vx(1).f32(0.04f);  // cut
    const auto partial =
        parseLwoFrame(iffForm("LWO2", {squarePoints(), iffChunk("VMAP", body.bytes), polygons({{0, 1, 2}})}));
    ASSERT_TRUE(partial) << partial.fault().describe();
    // 0.08 times 25.
    EXPECT_EQ(partial->vertices[2].velocity[1], 2.0f);
    EXPECT_EQ(partial->vertices[1].velocity[0], 0.0f);
    EXPECT_EQ(partial->faces.size(), 1u);
}

TEST(LwoFrameRead, OddChunksArePassedOverWithTheirPadByte) {
    // An odd-sized unknown chunk, a pad byte, then the points and polygons.
    const Bytes odd = iffChunk("ABCD", Bytes{1, 2, 3});
    // Eight bytes of header, three of body and one pad byte: confirms that the builder pads odd
    // chunks, which the rest of the test depends on.
    ASSERT_EQ(odd.size(), 8u + 4);
    const auto read = parseLwoFrame(iffForm("LWO2", {odd, squarePoints(), polygons({{0, 1, 2}})}));
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->vertices.size(), 4u);
    EXPECT_EQ(read->faces.size(), 1u);

    // An odd map chunk (a one-dimensional map with a one-byte name pad) followed by polygons.
    IffBytes body;
    // The body is 4 + 2 + 14 + 2 + 4 + 1 = 27 bytes. The stray byte is too short for another
    // entry, and the pad byte after it has to be skipped as well before the polygons are found.
    body.tag("TXUV").u16(1).s0("VX UV Mapping").vx(2).f32(0.5f).u8(9);  // one stray byte: odd size
    const auto oddMap =
        parseLwoFrame(iffForm("LWO2", {squarePoints(), iffChunk("VMAP", body.bytes), polygons({{1, 2, 3}})}));
    ASSERT_TRUE(oddMap) << oddMap.fault().describe();
    EXPECT_EQ(oddMap->vertices[2].texture[0], 0.5f);
    EXPECT_EQ(facesOf(*oddMap), (std::vector<std::vector<std::int32_t>>{{1, 2, 3}}));
}

TEST(LwoFrameRead, LaterPointsAndPolygonsReplaceEarlierOnes) {
    const Bytes morePoints = iffChunk("PNTS", pointsBody({5, 5, 5, 6, 6, 6, 7, 7, 7}));
    const auto read =
        parseLwoFrame(iffForm("LWO2", {squarePoints(), polygons({{0, 1, 2, 3}}), morePoints, polygons({{2, 1, 0}})}));
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->vertices.size(), 3u);
    EXPECT_EQ(read->vertices[0].position[0], 5.0f);
    EXPECT_EQ(facesOf(*read), (std::vector<std::vector<std::int32_t>>{{2, 1, 0}}));

    // Polygons read for the first points, which a smaller later set no longer covers.
    const auto stale = parseLwoFrame(iffForm("LWO2", {squarePoints(), polygons({{0, 1, 3}, {0, 1, 2}}), morePoints}));
    // Corners are judged against the points held at the end: 0 1 3 was valid for the four points
    // in front of it, but is dropped once three points replace them.
    ASSERT_TRUE(stale);
    EXPECT_EQ(facesOf(*stale), (std::vector<std::vector<std::int32_t>>{{0, 1, 2}}));
    EXPECT_EQ(stale->droppedFaces, 1);
}

// Missing points are not a fault. The texture mark is still set, because it follows from
// recognising the map and not from storing a value.
TEST(LwoFrameRead, WithoutPointsNothingIsHeld) {
    const auto read =
        parseLwoFrame(iffForm("LWO2", {vertexMap("TXUV", "VX UV Mapping", 2, {{0, {1, 1}}}), polygons({{0, 1, 2}})}));
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_TRUE(read->vertices.empty());
    EXPECT_TRUE(read->faces.empty());
    EXPECT_TRUE(read->hasTexture());
}

TEST(LwoFrameRead, FilesOfAnotherKindOrDamagedFail) {
    Bytes cutChunk = iffForm("LWO2", {squarePoints(), polygons({{0, 1, 2}})});
    // The polygon chunk still claims 12 bytes but only 9 remain. The fault is expected at the
    // start of that chunk, at 12 + 56, and not at the form size, which is now too large as well.
    cutChunk.resize(cutChunk.size() - 3);
    IffBytes cutPolygon;
    // Claims four corners and holds three, while the chunk size agrees with the body, so only the
    // polygon runs over.
    cutPolygon.tag("FACE").u16(4).vx(0).vx(1).vx(2);
    Bytes notIff = iffForm("LWO2", {squarePoints()});
    notIff[0] = 'X';
    struct Case {
        const char *label;
        Bytes bytes;
        ReadStatus status;
        std::uint64_t offset;
        std::string_view field;
    };
    // Offsets are written as sums: 12 bytes of form header, 56 for the points chunk (8 + 4 * 12),
    // 8 for the next chunk header, and 4 for the polygon type. A bad polygon type is therefore
    // reported at 76 and a bad polygon at 80, where its corner count begins.
    const Case cases[] = {
        {"older form type", iffForm("LWOB", {squarePoints()}), ReadStatus::WrongIdentifier, 8, "form type"},
        {"newer form type", iffForm("LWO3", {squarePoints()}), ReadStatus::WrongIdentifier, 8, "form type"},
        {"not a FORM", notIff, ReadStatus::WrongIdentifier, 0, "FORM tag"},
        {"too short for a form", Bytes{'F', 'O', 'R', 'M', 0, 0}, ReadStatus::WrongIdentifier, 0, "FORM tag"},
        {"patches", iffForm("LWO2", {squarePoints(), polygons({{0, 1, 2, 3}}, "PTCH")}), ReadStatus::WrongIdentifier,
         12 + 56 + 8, "polygon type"},
        {"subdivision polygons", iffForm("LWO2", {squarePoints(), polygons({{0, 1, 2}}, "SUBD")}),
         ReadStatus::WrongIdentifier, 12 + 56 + 8, "polygon type"},
        {"chunk beyond the file", cutChunk, ReadStatus::CutShort, 12 + 56, "chunk size"},
        {"polygon beyond its chunk", iffForm("LWO2", {squarePoints(), iffChunk("POLS", cutPolygon.bytes)}),
         ReadStatus::CutShort, 12 + 56 + 12, "polygon corners"},
    };
    for (const Case &c : cases) {
        const auto read = parseLwoFrame(c.bytes);
        ASSERT_FALSE(read) << c.label;
        EXPECT_EQ(read.fault().status, c.status) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(read.fault().offset, c.offset) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(read.fault().field, c.field) << c.label;
    }
}

TEST(LwoFrameRead, AShortTailAfterTheLastChunkIsIgnored) {
    Bytes b = iffForm("LWO2", {squarePoints(), polygons({{0, 1, 2}})});
    // Five bytes are fewer than the eight of a chunk header, and the form size is not raised to
    // include them.
    b.insert(b.end(), {0, 0, 0, 0, 0});
    const auto read = parseLwoFrame(b);
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->faces.size(), 1u);
}

TEST(LwoFrameRead, AMapNameLongerThanAReadWindowIsPassedOver) {
    // Only the first characters decide; the entries after a very long name still count.
    IffBytes body;
    // The name has 2,097,157 characters. The entry for point 2 comes after it, so its speed is
    // found only if the whole name is skipped to the exact byte.
    body.tag("MORF").u16(3).s0("Speed" + std::string(1 << 21, 'x')).vx(2).f32(0.04f).f32(0).f32(0);
    const Bytes file = iffForm("LWO2", {squarePoints(), iffChunk("VMAP", body.bytes), polygons({{0, 1, 2}})});
    kestrano::testing::TempFolder tmp;
    const std::string path = tmp.file("long-name.lwo");
    ASSERT_TRUE(kestrano::core::writeWholeFile(path, file));
    // The same bytes go through the file reader and the in-memory parser, which must agree.
    for (const auto &read : {readLwoFrame(path), parseLwoFrame(file)}) {
        ASSERT_TRUE(read) << read.fault().describe();
        EXPECT_TRUE(read->hasVelocity());
        EXPECT_EQ(read->vertices[2].velocity[0], 1.0f);
        EXPECT_EQ(read->faces.size(), 1u);
    }
}

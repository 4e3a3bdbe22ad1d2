/*
 * Checks the LWO2 writer at three levels: the size functions against the bytes really written,
 * single primitives against fixed byte patterns, and whole objects by reading them back with
 * readLwoFrame. Sizes matter because each chunk states its length ahead of its body, so a size
 * function that disagrees with its writer would send a reader to the wrong place for the next
 * chunk.
 */
#include "mesh_format/lwo_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/byte_cursor.h"
#include "mesh_format/lwo_frame.h"
#include "mesh_format/lwo_primitives.h"
#include "tests/support/iff_builder.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;
using kestrano::core::BigEndianCursor;
using kestrano::core::BigEndianWriter;
using kestrano::testing::Bytes;

namespace {

// Reads a big-endian value. Each byte is widened before its shift, since a byte promoted to a
// signed int could overflow when shifted by 24. The caller must make sure that four bytes exist
// from `at` on.
std::uint32_t u32At(const Bytes &b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

const std::vector<float> kTrianglePoints = {0, 0, 0, 1, 0, 0, 0, 1, 0};
// One u, v pair for each of the three points.
const std::vector<float> kTriangleUv = {0, 0, 1, 0, 0, 1};
const std::vector<MeshFace> kOneTriangle = {MeshFace{{0, 1, 2}}};

}  // namespace

TEST(LwoWriter, ChunkSizesOfTheSmallObject) {
    const auto withUv = objectFileBytes(kTrianglePoints, "UV", kTriangleUv, kOneTriangle);
    ASSERT_TRUE(withUv);
    const Bytes &b = *withUv;
    // Fixes the length first, as the offsets below index the bytes without a check.
    ASSERT_EQ(b.size(), 154u);
    // FORM 146 | LAYR 22 | PNTS 36 | VMAP 40 | POLS 12, in this order.
    const struct {
        std::size_t at;
        const char *tag;
        // The size stated in the chunk header, which leaves out the header's own eight bytes. The
        // form's is 4 for its type plus 30 + 44 + 48 + 20 for the chunks, 146 in all.
        std::uint32_t size;
    } chunks[] = {{0, "FORM", 146}, {12, "LAYR", 22}, {42, "PNTS", 36}, {86, "VMAP", 40}, {134, "POLS", 12}};
    for (const auto &c : chunks) {
        EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(c.at),
                              b.begin() + static_cast<std::ptrdiff_t>(c.at) + 4),
                  c.tag);
        EXPECT_EQ(u32At(b, c.at + 4), c.size) << c.tag;
    }
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "LWO2");
    // The layer: number, flags, pivot, "l0" with two zero bytes, no parent.
    const Bytes layer(b.begin() + 20, b.begin() + 42);
    const Bytes expectedLayer = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'l', '0', 0, 0, 0xFF, 0xFF};
    EXPECT_EQ(layer, expectedLayer);
    // Four bytes of map type, two of dimension, four for "UV" with its zeros, and three entries of
    // 2 + 8 bytes.
    EXPECT_EQ(uvMapChunkSize(2, 3), 40u);
    EXPECT_EQ(faceChunkSize(kOneTriangle), 12u);
    EXPECT_EQ(formSize(3, 2, kOneTriangle), 146u);

    const auto plain = objectFileBytes(kTrianglePoints, std::nullopt, {}, kOneTriangle);
    ASSERT_TRUE(plain);
    // Without a map name the whole map chunk is left out, header included: 154 - 48.
    EXPECT_EQ(plain->size(), 106u);
    EXPECT_EQ(u32At(*plain, 4), 98u);
    EXPECT_EQ(formSize(3, std::nullopt, kOneTriangle), 98u);
}

TEST(LwoWriter, MapSizesFollowTheirFormulas) {
    struct Case {
        std::uint64_t nameLength;
        std::uint64_t points;
    };
    for (const Case c :
         {Case{2, 3}, Case{3, 3}, Case{13, 100}, Case{0, 0}, Case{2, 65280}, Case{2, 65281}, Case{5, 70000}}) {
        // The name is followed by one zero byte, so a name of even length needs a second one to
        // keep the string even.
        const std::uint64_t evenExtra = c.nameLength % 2 == 0 ? 1 : 0;
        // Type, dimension and terminator make the 7, and each entry is a two-byte index with two
        // floats. From point 65,280 on an entry takes 12 bytes, and the 65,280 entries before it
        // save 2 each: 7 - 130,560 = -130,553. One point past the limit adds exactly 12.
        const std::uint64_t expected = c.points <= 65280 ? c.nameLength + 7 + 10 * c.points + evenExtra
                                                         : c.nameLength + 12 * c.points - 130553 + evenExtra;
        EXPECT_EQ(uvMapChunkSize(c.nameLength, c.points), expected) << c.nameLength << " " << c.points;
        // The size written is the bytes written.
        std::vector<float> uv(2 * c.points, 0.5f);
        Bytes bytes;
        BigEndianWriter out(bytes);
        writeUvMapChunk(out, std::string(c.nameLength, 'n'), uv);
        EXPECT_EQ(bytes.size(), 8 + expected) << c.points;
        EXPECT_EQ(u32At(bytes, 4), expected);
    }
}

TEST(LwoWriter, VertexIndicesTakeTwoOrFourBytes) {
    struct Case {
        std::uint32_t index;
        Bytes bytes;
    };
    // The wide form is 0xFF followed by the index in three bytes: 70,000 is 0x011170. That makes
    // 0xFFFFFF the largest index it can hold.
    const Case cases[] = {
        {0, {0, 0}},
        {65279, {0xFE, 0xFF}},
        {65280, {0xFF, 0x00, 0xFF, 0x00}},
        {70000, {0xFF, 0x01, 0x11, 0x70}},
        {0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case &c : cases) {
        Bytes bytes;
        BigEndianWriter out(bytes);
        writeVertexIndex(out, c.index);
        EXPECT_EQ(bytes, c.bytes) << c.index;
        EXPECT_EQ(bytes.size(), vertexIndexSize(c.index));
        BigEndianCursor in(bytes.data(), bytes.size());
        EXPECT_EQ(readVertexIndex(in), c.index);
        // The reader must use up exactly what the writer produced, or the next index would start
        // at the wrong byte.
        EXPECT_EQ(in.position(), bytes.size());
    }
}

TEST(LwoWriter, NameStringsHaveAnEvenLength) {
    struct Case {
        std::string name;
        std::size_t size;
    };
    for (const Case &c : {Case{"", 2}, Case{"a", 2}, Case{"UV", 4}, Case{"VX UV Mapping", 14}}) {
        Bytes bytes;
        BigEndianWriter out(bytes);
        writeNameString(out, c.name);
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_EQ(nameStringSize(c.name.size()), c.size);
        bytes.push_back('z');  // what follows is not part of the string
        BigEndianCursor in(bytes.data(), bytes.size());
        std::string read;
        // The return value counts the bytes consumed, zeros included, so it can exceed the length
        // of the name.
        EXPECT_EQ(readNameString(in, read), c.size) << c.name;
        EXPECT_EQ(read, c.name);
    }
    // A string without terminator takes the rest and stops there.
    const Bytes open = {'a', 'b', 'c'};
    BigEndianCursor in(open.data(), open.size());
    std::string read;
    EXPECT_EQ(readNameString(in, read), 3u);
    EXPECT_EQ(read, "abc");
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(LwoWriter, ObjectsReadBackAsFramesExactly) {
    struct Case {
        const char *label;
        std::size_t points;
        bool uv;
    };
    // 70,010 points need four-byte indices, and 200,000 points fill 2,400,000 bytes of
    // coordinates.
    for (const Case &c : {Case{"small with UVs", 5, true}, Case{"without UVs", 5, false},
                          Case{"long indices", 70010, true}, Case{"chunks larger than a read window", 200000, true}}) {
        std::vector<float> points, uv;
        for (std::size_t i = 0; i < c.points; ++i) {
            points.insert(points.end(),
                          {static_cast<float>(i), -0.5f * static_cast<float>(i), 1.0f / static_cast<float>(i + 1)});
            uv.insert(uv.end(), {static_cast<float>(i) / static_cast<float>(c.points), 0.25f});
        }
        std::vector<MeshFace> triangles;
        // Steps two points at a time: five points give 0 2 1 and 2 4 3.
        for (std::size_t i = 0; i + 2 < c.points; i += 2) {
            const auto a = static_cast<std::int32_t>(i);
            triangles.push_back(MeshFace{{a, a + 2, a + 1}});
        }
        kestrano::testing::TempFolder tmp;
        const std::string path = tmp.file("object.lwo");
        ASSERT_TRUE(writeObjectFile(
            path, points, c.uv ? std::optional<std::string_view>("VX UV Mapping") : std::nullopt, uv, triangles));
        const auto read = readLwoFrame(path);
        ASSERT_TRUE(read) << c.label << ": " << read.fault().describe();
        ASSERT_EQ(read->vertices.size(), c.points);
        // UV values are passed in both cases, so the missing name alone must keep the map out of
        // the file.
        EXPECT_EQ(read->hasTexture(), c.uv);
        EXPECT_FALSE(read->hasVelocity());
        for (std::size_t i = 0; i < c.points; ++i) {
            // Compares the bits of the three floats. Point 0 has y = -0.0, which == would also
            // accept as +0.0.
            EXPECT_EQ(std::memcmp(read->vertices[i].position, &points[3 * i], 12), 0) << i;
            if (c.uv) {
                ASSERT_EQ(read->vertices[i].texture[0], uv[2 * i]) << i;
                ASSERT_EQ(read->vertices[i].texture[1], uv[2 * i + 1]) << i;
            }
            // The written map has two dimensions, so the third texture value stays 0.
            ASSERT_EQ(read->vertices[i].texture[2], 0.0f);
        }
        ASSERT_EQ(read->faces.size(), triangles.size()) << c.label;
        for (std::size_t t = 0; t < triangles.size(); ++t)
            ASSERT_EQ(std::memcmp(read->faces[t].corner, triangles[t].corner, 12), 0) << c.label << " triangle " << t;
    }
}

TEST(LwoWriter, FaceChunkCountsEveryCornerInItsOwnForm) {
    const std::vector<MeshFace> triangles = {{{0, 65279, 65280}}, {{70000, 1, 2}}, {{3, 4, 5}}};
    // Polygon type, three corner counts, then the corners of each triangle: 4 + 6 + 8 + 8 + 6 = 32
    // bytes.
    EXPECT_EQ(faceChunkSize(triangles), 4u + 3 * 2 + (2 + 2 + 4) + (4 + 2 + 2) + (2 + 2 + 2));
    Bytes bytes;
    BigEndianWriter out(bytes);
    writeFaceChunk(out, triangles);
    EXPECT_EQ(bytes.size(), 8 + faceChunkSize(triangles));
}

TEST(LwoWriter, FailsCleanlyIntoAMissingFolder) {
    kestrano::testing::TempFolder tmp;
    // The folder is not created on demand; the write reports failure through its result.
    EXPECT_FALSE(writeObjectFile(tmp.file("missing/object.lwo"), kTrianglePoints, std::nullopt, {}, kOneTriangle));
}

/*
 * Checks the mesh queries on frames built in memory, so no file reader is involved. Two helpers
 * build a MeshFrame and an MdFrame with the same two vertices and one face, and the tests put the
 * same questions to both. Further tests vary the markers and channels that decide whether texture
 * and velocity are present, then ask about null frames and indices out of range. The last test
 * holds the reported memory against the growth of the arrays and strings.
 */
#include "mesh_format/mesh_frame_queries.h"

#include <gtest/gtest.h>

using namespace kestrano::mesh;

namespace {

// Vertex 1 gets one value in a different component of each field: position z, texture y and
// velocity x. A query that reads the wrong vertex, field or component therefore misses it. Texture
// and velocity are filled whatever the markers say, which leaves presence to the markers alone.
MeshFrame meshFrame(std::int32_t fluids, std::uint32_t textureMarker, std::uint32_t velocityMarker) {
    MeshFrame f;
    f.path = "mesh0001.bin";
    f.vertices.resize(2);
    f.vertices[1].position[2] = 3.0f;
    f.vertices[1].texture[1] = 0.5f;
    f.vertices[1].velocity[0] = -1.0f;
    f.faces = {MeshFace{{1, 0, 1}}};
    f.fluidCount = fluids;
    f.textureMarker = textureMarker;
    f.velocityMarker = velocityMarker;
    return f;
}

// Builds the md counterpart of meshFrame, holding position always and other fields only for the
// channel ids passed in.
MdFrame mdFrame(std::vector<std::int32_t> channelIds) {
    MdFrame f;
    f.path = "mesh0001.md";
    std::uint32_t fields = 0;
    for (const std::int32_t id : channelIds) {
        f.channels.push_back(MdChannel{id, "x", "", 6});
        // Each id sets its own bit, so id 3 adds 8 to the mask. Ids of 32 and above add nothing,
        // as shifting a 32-bit value that far is undefined; their channel is still listed.
        fields |= id < 32 ? 1u << id : 0u;
    }
    // The fields must be held before fieldToFill can hand out places in them. Position is added
    // even when no channel names it, so the next line needs no null check, unlike texture and
    // velocity.
    f.holdFields(2, fields | 1u << MdPosition);
    f.fieldToFill(MdPosition, 1)[2] = 3.0f;
    if (float *texture = f.fieldToFill(MdTexture, 1))
        texture[1] = 0.5f;
    if (float *velocity = f.fieldToFill(MdVelocity, 1))
        velocity[0] = -1.0f;
    f.faces = {MeshFace{{1, 0, 1}}};
    return f;
}

}  // namespace

TEST(MeshFrameQueries, AnswerAlikeForEveryMeshFrameType) {
    const MeshFrame bin = meshFrame(3, kTextureMarker, kVelocityMarker);
    const MdFrame md = mdFrame({MdTexture, MdVelocity});
    EXPECT_EQ(*meshFramePath(&bin), "mesh0001.bin");
    EXPECT_EQ(*meshFramePath(&md), "mesh0001.md");
    EXPECT_EQ(meshVertexCount(&bin), 2);
    EXPECT_EQ(meshVertexCount(&md), 2);
    EXPECT_EQ(meshFaceCount(&bin), 1);
    EXPECT_EQ(meshFaceCount(&md), 1);
    EXPECT_EQ(meshVertexPosition(&bin, 1)[2], 3.0f);
    EXPECT_EQ(meshVertexPosition(&md, 1)[2], 3.0f);
    EXPECT_EQ(meshVertexTexture(&bin, 1)[1], 0.5f);
    EXPECT_EQ(meshVertexTexture(&md, 1)[1], 0.5f);
    EXPECT_EQ(meshVertexVelocity(&bin, 1)[0], -1.0f);
    EXPECT_EQ(meshVertexVelocity(&md, 1)[0], -1.0f);
    EXPECT_EQ(meshFace(&bin, 0)[0], 1);
    EXPECT_EQ(meshFace(&md, 0)[1], 0);
    EXPECT_EQ(meshFluidCount(&bin), 3);
    // An MdFrame is given no fluid count and answers 1.
    EXPECT_EQ(meshFluidCount(&md), 1);
    EXPECT_TRUE(meshHasTexture(&bin) && meshHasVelocity(&bin));
    EXPECT_TRUE(meshHasTexture(&md) && meshHasVelocity(&md));
}

TEST(MeshFrameQueries, SectionsFollowMarkersAndChannels) {
    struct BinCase {
        std::uint32_t texture, velocity;
        bool hasTexture, hasVelocity;
    };
    // The third case swaps the two markers. Both are non-zero but neither field counts as present,
    // so each must hold its own marker and not just any value.
    for (const BinCase c :
         {BinCase{0, 0, false, false}, BinCase{kTextureMarker, 0, true, false},
          BinCase{kVelocityMarker, kTextureMarker, false, false}, BinCase{0, kVelocityMarker, false, true}}) {
        const MeshFrame f = meshFrame(1, c.texture, c.velocity);
        EXPECT_EQ(meshHasTexture(&f), c.hasTexture) << c.texture;
        EXPECT_EQ(meshHasVelocity(&f), c.hasVelocity) << c.velocity;
    }
    struct MdCase {
        std::vector<std::int32_t> ids;
        bool hasTexture, hasVelocity;
    };
    // Channel 20 and the neighbour channel show that other ids do not pass for texture or
    // velocity.
    for (const MdCase &c : {MdCase{{}, false, false}, MdCase{{MdPosition, MdTexture}, true, false},
                            MdCase{{20, MdVelocity}, false, true}, MdCase{{MdNeighbors}, false, false}}) {
        const MdFrame f = mdFrame(c.ids);
        EXPECT_EQ(meshHasTexture(&f), c.hasTexture);
        EXPECT_EQ(meshHasVelocity(&f), c.hasVelocity);
    }
}

TEST(MeshFrameQueries, MissingFramesAndIndicesGiveEmptyAnswers) {
    // Typed null pointers choose the overload; a bare nullptr would fit both frame types.
    const MeshFrame *noBin = nullptr;
    const MdFrame *noMd = nullptr;
    EXPECT_EQ(meshFramePath(noBin), nullptr);
    EXPECT_EQ(meshVertexCount(noMd), 0);
    EXPECT_EQ(meshFaceCount(noBin), 0);
    EXPECT_EQ(meshFluidCount(noBin), 0);
    EXPECT_EQ(meshFluidCount(noMd), 0);
    EXPECT_FALSE(meshHasTexture(noMd));
    EXPECT_FALSE(meshHasVelocity(noBin));
    const MeshFrame bin = meshFrame(1, 0, 0);
    const MdFrame md = mdFrame({});
    // One index below the range, the first past two vertices, and one so large that scaling it to
    // a byte offset in 32 bits would overflow.
    for (const std::int32_t i : {-1, 2, 1 << 30}) {
        EXPECT_EQ(meshVertexPosition(&bin, i), nullptr) << i;
        EXPECT_EQ(meshVertexTexture(&md, i), nullptr) << i;
        EXPECT_EQ(meshVertexVelocity(&bin, i), nullptr) << i;
        EXPECT_EQ(meshFace(&md, i), nullptr) << i;
    }
    // The frame has one face, so index 1 is already past the end although vertex 1 exists.
    EXPECT_EQ(meshFace(&bin, 1), nullptr);
    EXPECT_EQ(meshVertexPosition(noBin, 0), nullptr);
    EXPECT_EQ(meshFace(noMd, 0), nullptr);
}

TEST(MeshFrameMemory, GrowsWithWhatTheFrameHolds) {
    MeshFrame small = meshFrame(1, 0, 0);
    MeshFrame large = small;
    large.vertices.resize(1000);
    large.weights.resize(3000);
    large.faces.resize(2000);
    // The arrays' growth, less what the small frame held already.
    const std::size_t grown = 998 * sizeof(MeshVertex) + 3000 * sizeof(float) + 1999 * sizeof(MeshFace);
    // At least, not exactly, because a vector may reserve more than it holds. The growth is 1000 -
    // 2 vertices, 3000 weights from none and 2000 - 1 faces.
    EXPECT_GE(large.memoryBytes(), small.memoryBytes() + grown);
    MdFrame md = mdFrame({});
    const std::size_t before = md.memoryBytes();
    md.channels.push_back(MdChannel{0, std::string(500, 'n'), std::string(300, 't'), 6});
    // The two strings add 500 + 300 characters, too long to be stored inside the string objects,
    // so their heap memory must be counted.
    EXPECT_GE(md.memoryBytes(), before + 800);
}

/*
 * Checks the parser of .md mesh files by building files in memory and comparing what comes back.
 * The mdFile helper lays out header, channel descriptors, vertex records and faces one after
 * another, so a test controls each stored value. The tests pass those bytes to parseMd with a
 * percentage of faces to keep, then look at either the mesh or the fault with its status and byte
 * offset. Vertex records have no fixed layout: the channels decide how many floats each vertex
 * takes, so one wrong count shifts everything after it. One test goes through a real file with
 * readMd.
 */
#include "mesh_format/md.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "core/file_bytes.h"
#include "mesh_format/md_channel_table.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;
using kestrano::core::ByteWriter;
using kestrano::core::ReadStatus;

namespace {

using Bytes = std::vector<unsigned char>;

// One channel descriptor as stored. storedId is not always the id the parser reports: a name found
// in the channel table takes precedence over it.
struct ChannelSpec {
    std::uint32_t storedId;
    std::string name;
    std::uint32_t valueType;
};

// A .md file: header, channels, then `values` as the vertex records' floats
// (in order), then faces stored last corner first.
Bytes mdFile(const std::vector<ChannelSpec> &channels, std::int32_t vertices, const std::vector<float> &values,
             const std::vector<MeshFace> &faces, const std::string &headerText = "sim 1.0") {
    Bytes b;
    ByteWriter out(b);
    out.u32(kMdMagic);
    out.u16(0x0102);
    out.u32(static_cast<std::uint32_t>(headerText.size()));
    out.bytes(headerText.data(), headerText.size());
    out.i32(static_cast<std::int32_t>(channels.size()));
    out.i32(vertices);
    out.i32(static_cast<std::int32_t>(faces.size()));
    // Per channel: id, name length, name, text length, text, value type. "position" therefore
    // takes 4 + 4 + 8 + 4 + 10 + 4 = 34 bytes, the sum the damage test builds its offsets from.
    for (const ChannelSpec &c : channels) {
        out.u32(c.storedId);
        out.u32(static_cast<std::uint32_t>(c.name.size()));
        out.bytes(c.name.data(), c.name.size());
        // The prefix makes the text differ from the name in content and length, so a parser that
        // swaps the two strings is caught.
        const std::string text = "t:" + c.name;
        out.u32(static_cast<std::uint32_t>(text.size()));
        out.bytes(text.data(), text.size());
        out.u32(c.valueType);
    }
    for (const float v : values)
        out.f32(v);
    for (const MeshFace &f : faces) {
        out.i32(f.corner[2]);
        out.i32(f.corner[1]);
        out.i32(f.corner[0]);
    }
    return b;
}

// Flattens a vertex into 28 floats in a fixed order, so a single vector comparison checks the
// field under test and also that no other field was touched. The order must stay in step with
// Slot.
std::vector<float> fieldsOf(const MdVertex &v) {
    std::vector<float> out;
    auto add = [&out](const float *p, int n) { out.insert(out.end(), p, p + n); };
    add(v.position, 3);
    add(v.velocity, 3);
    add(v.force, 3);
    add(v.normal, 3);
    add(&v.neighbors, 1);
    add(v.texture, 3);
    for (const float x : {v.age, v.isolation, v.viscosity, v.density, v.pressure, v.mass, v.temperature})
        out.push_back(x);
    add(v.vorticity, 3);
    out.push_back(v.curvature);
    out.push_back(v.identity);
    return out;
}

// Index of each field's first component in fieldsOf.
enum Slot {
    // Three-component fields take three slots, so P + 2 is the third position value and Vel starts
    // at 3. The run from Age to Temp counts up by one from 16 to 22, which puts Vort at 23.
    P = 0,
    Vel = 3,
    F = 6,
    N = 9,
    Nb = 12,
    T = 13,
    Age = 16,
    Iso,
    Visc,
    Dens,
    Pres,
    Mass,
    Temp,
    Vort = 23,
    Curv = 26,
    Ident = 27
};

}  // namespace

TEST(MdRead, ReadsHeaderChannelsAndTheIdTableRule) {
    // The stored ids of "position" (99) and "texture" (40) are deliberately wrong, so only a
    // lookup by name can give the right ones. "Normal" with a capital is not in the table and
    // falls back to its stored 7.
    const std::vector<ChannelSpec> channels = {
        {99, "position", 6}, {7, "Normal", 6}, {3, "", 4}, {20, "custom", 6}, {40, "texture", 6},
    };
    // Per vertex: position 3, "Normal" keeps id 7 (isolation: 1 value), "" keeps 3 (normal, n = 1),
    // custom 20 of type 6 skips 3, texture 3.
    const std::vector<float> values = {1, 2, 3, 70, 30, 901, 902, 903, 0.1f, 0.3f, 0.2f};
    const auto read = parseMd(mdFile(channels, 1, values, {}), 100, "f.md");
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->path, "f.md");
    EXPECT_EQ(read->formatWord, 0x0102);
    EXPECT_EQ(read->headerText, "sim 1.0");
    EXPECT_EQ(read->channelCount, 5);
    ASSERT_EQ(read->channels.size(), 5u);
    // Ids after the name rule: 99 becomes 0 and 40 becomes 5, while 7, 3 and 20 stay as stored
    // because their names are not in the table.
    const std::int32_t ids[] = {0, 7, 3, 20, 5};
    for (std::size_t c = 0; c < 5; ++c) {
        EXPECT_EQ(read->channels[c].id, ids[c]) << c;
        EXPECT_EQ(read->channels[c].name, channels[c].name);
        EXPECT_EQ(read->channels[c].text, "t:" + channels[c].name);
        EXPECT_EQ(read->channels[c].valueType, static_cast<std::int32_t>(channels[c].valueType));
    }
    const MdVertex v = read->vertex(0);
    EXPECT_EQ(std::vector<float>(v.position, v.position + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(v.isolation, 70);
    EXPECT_EQ(v.normal[0], 30);
    // The file holds texture as first, third, second, so the stored 0.1, 0.3, 0.2 comes back as
    // 0.1, 0.2, 0.3. It also proves that the three custom values before it were skipped.
    EXPECT_EQ(std::vector<float>(v.texture, v.texture + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(read->hasChannel(MdTexture));
    EXPECT_FALSE(read->hasChannel(MdVelocity));
}

TEST(MdRead, EachChannelFillsItsFieldWithItsValueCount) {
    struct Case {
        const char *name;
        std::uint32_t valueType;
        std::vector<float> stored;               // one vertex's values of this channel
        std::vector<std::pair<int, float>> set;  // field slot, value
    };
    // The value count depends on channel and type together. Type 6 gives position three values but
    // age only one, and vorticity takes three even with type 4. Neighbors of type 6 puts its
    // second and third values into the first two texture components, in stored order. An unknown
    // channel takes three, one or no values for types 6, 4 and 5, and sets nothing.
    const Case cases[] = {
        {"position", 6, {1, 2, 3}, {{P, 1}, {P + 1, 2}, {P + 2, 3}}},
        {"position", 4, {5}, {{P, 5}}},
        {"velocity", 6, {1, 2, 3}, {{Vel, 1}, {Vel + 1, 2}, {Vel + 2, 3}}},
        {"force", 4, {4}, {{F, 4}}},
        {"normal", 6, {1, 2, 3}, {{N, 1}, {N + 1, 2}, {N + 2, 3}}},
        {"neighbors", 4, {12}, {{Nb, 12}}},
        {"neighbors", 6, {12, 0.5f, 0.25f}, {{Nb, 12}, {T, 0.5f}, {T + 1, 0.25f}}},
        {"texture", 4, {0.7f}, {{T, 0.7f}}},
        {"texture", 6, {0.1f, 0.3f, 0.2f}, {{T, 0.1f}, {T + 1, 0.2f}, {T + 2, 0.3f}}},
        {"age", 6, {2.5f}, {{Age, 2.5f}}},
        {"isolation", 4, {3}, {{Iso, 3}}},
        {"viscosity", 4, {4}, {{Visc, 4}}},
        {"density", 4, {5}, {{Dens, 5}}},
        {"pressure", 4, {6}, {{Pres, 6}}},
        {"mass", 4, {7}, {{Mass, 7}}},
        {"temperature", 9, {8}, {{Temp, 8}}},
        {"vorticity", 4, {1, 2, 3}, {{Vort, 1}, {Vort + 1, 2}, {Vort + 2, 3}}},
        {"curvature", 4, {9}, {{Curv, 9}}},
        {"identity", 4, {10}, {{Ident, 10}}},
        {"unknown", 6, {1, 2, 3}, {}},
        {"unknown", 4, {1}, {}},
        {"unknown", 5, {}, {}},
    };
    for (const Case &c : cases) {
        // A marker channel after the one under test shows that the record stays in step.
        const bool curvature = std::string(c.name) == "curvature";
        // Both stored ids are misleading for known names: 20 belongs to no field here, and 0 is
        // the id of position. When curvature itself is under test the marker becomes identity, so
        // the two channels never share a field.
        const std::vector<ChannelSpec> channels = {{20, c.name, c.valueType},
                                                   {0, curvature ? "identity" : "curvature", 4}};
        std::vector<float> values;
        for (int vertex = 0; vertex < 2; ++vertex) {
            values.insert(values.end(), c.stored.begin(), c.stored.end());
            // The marker differs per vertex, -100 and then -101, so a reader that returns the
            // first record twice also fails.
            values.push_back(-100.0f - static_cast<float>(vertex));
        }
        const auto read = parseMd(mdFile(channels, 2, values, {}), 100);
        ASSERT_TRUE(read) << c.name << " " << c.valueType << ": " << read.fault().describe();
        for (int vertex = 0; vertex < 2; ++vertex) {
            // Every slot not listed in the case must be zero, so a value written to the wrong
            // field fails the comparison.
            std::vector<float> expected(28, 0.0f);
            for (const auto &[slot, value] : c.set)
                expected[static_cast<std::size_t>(slot)] = value;
            expected[curvature ? Ident : Curv] = -100.0f - static_cast<float>(vertex);
            EXPECT_EQ(fieldsOf(read->vertex(static_cast<std::size_t>(vertex))), expected)
                << c.name << " of value type " << c.valueType << ", vertex " << vertex;
        }
        EXPECT_EQ(mdValuesPerVertex(read->channels[0]), c.stored.size()) << c.name;
    }
}

// Without vertices there are no records to describe, so the parser must not walk the descriptors.
// The file ends right after the counts, at byte 22, and trying to read even one of the million
// channels would run past the end.
TEST(MdRead, EmptyMeshReadsNoChannelDescriptors) {
    Bytes b;
    ByteWriter out(b);
    out.u32(kMdMagic);
    out.u16(1);
    out.u32(0);
    out.i32(1000000);  // channel count: never looked at
    out.i32(0);
    out.i32(0);
    const auto read = parseMd(b, 100);
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->channelCount, 1000000);
    EXPECT_TRUE(read->channels.empty());
    EXPECT_TRUE(read->headerText.empty());
    EXPECT_TRUE(read->verticesHeld() == 0);
}

TEST(MdRead, FacesKeepTheMeshCornerOrderAndThinning) {
    std::vector<MeshFace> faces;
    // Face i starts at vertex i, so corner 0 identifies the stored face. The largest corner is 9 +
    // 2 = 11, which needs the 12 vertices below; otherwise faces would be dropped for their
    // corners and not by thinning.
    for (std::int32_t i = 0; i < 10; ++i)
        faces.push_back(MeshFace{{i, i + 1, i + 2}});
    std::vector<float> values;
    for (int v = 0; v < 12; ++v)
        values.insert(values.end(), {static_cast<float>(v), 0, 0});
    const Bytes b = mdFile({{0, "position", 6}}, 12, values, faces);
    struct Case {
        std::int32_t lod;
        std::vector<std::int32_t> held;
    };
    // Of 10 faces, 50 percent keeps every second one, and 25 percent keeps two, at positions 2 and
    // 6. faceCount still reports the stored 10.
    for (const Case &c :
         {Case{100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{50, {0, 2, 4, 6, 8}}, Case{25, {2, 6}}, Case{0, {}}}) {
        const auto read = parseMd(b, c.lod);
        ASSERT_TRUE(read) << c.lod;
        std::vector<std::int32_t> held;
        for (const MeshFace &f : read->faces) {
            held.push_back(f.corner[0]);
            EXPECT_EQ(f.corner[2], f.corner[0] + 2);
        }
        EXPECT_EQ(held, c.held) << c.lod;
        EXPECT_EQ(read->faceCount, 10);
    }
}

TEST(MdRead, DamagedFilesFailWithTheirReason) {
    const std::vector<ChannelSpec> channels = {{0, "position", 6}};
    const std::vector<float> values = {1, 2, 3, 4, 5, 6};
    const std::vector<MeshFace> faces = {MeshFace{{0, 1, 1}}};
    const Bytes whole = mdFile(channels, 2, values, faces, "abc");
    // Byte offsets for the three-character header text: text length at 6, counts at 13, first
    // descriptor at 25, vertex records at 59, faces at 83. The size check below (95 bytes) fails
    // first if mdFile's layout changes.
    constexpr std::size_t kText = 6, kCounts = kText + 4 + 3, kChannel = kCounts + 12;
    constexpr std::size_t kRecords = kChannel + 4 + 4 + 8 + 4 + 10 + 4, kFaces = kRecords + 24;
    ASSERT_EQ(whole.size(), kFaces + 12);
    struct Case {
        const char *label;
        std::size_t patchAt;
        std::int32_t patch;
        std::size_t cutTo;
        ReadStatus status;
        std::uint64_t offset;
    };
    // A fault points to the start of the block being read, not to the byte where data ran out: an
    // overlong channel name reports the descriptor's start, four bytes before the length field.
    // The large counts also test the size arithmetic, since 1 << 29 vertices of 12 bytes need more
    // than 32 bits.
    const Case cases[] = {
        {"wrong identifier", 0, 0x12345678, 0, ReadStatus::WrongIdentifier, 0},
        {"three bytes", 0, 0, 3, ReadStatus::WrongIdentifier, 0},
        {"header text longer than the file", kText, 0x7FFFFFF0, 0, ReadStatus::CutShort, kText},
        {"counts cut", 0, 0, kCounts + 6, ReadStatus::CutShort, kCounts},
        {"negative channel count", kCounts, -1, 0, ReadStatus::ImpossibleCount, kCounts},
        {"negative vertex count", kCounts + 4, -7, 0, ReadStatus::ImpossibleCount, kCounts + 4},
        {"negative face count", kCounts + 8, std::numeric_limits<std::int32_t>::min(), 0, ReadStatus::ImpossibleCount,
         kCounts + 8},
        {"channel count beyond the file", kCounts, 1 << 30, 0, ReadStatus::CutShort, kChannel},
        {"channel name longer than the file", kChannel + 4, -1, 0, ReadStatus::CutShort, kChannel},
        {"vertex count beyond the file", kCounts + 4, 1 << 29, 0, ReadStatus::CutShort, kRecords},
        {"vertex records cut", 0, 0, kRecords + 20, ReadStatus::CutShort, kRecords},
        {"face count beyond the file", kCounts + 8, 1 << 28, 0, ReadStatus::CutShort, kFaces},
        {"faces cut", 0, 0, kFaces + 11, ReadStatus::CutShort, kFaces},
    };
    for (const Case &c : cases) {
        Bytes b = whole;
        // Offset 0 is a valid place to patch, so a nonzero patch value alone is enough to apply
        // it. That is how the identifier gets overwritten.
        if (c.patchAt || c.patch)
            std::memcpy(b.data() + c.patchAt, &c.patch, 4);
        if (c.cutTo)
            b.resize(c.cutTo);
        const auto read = parseMd(b, 100);
        ASSERT_FALSE(read) << c.label;
        EXPECT_EQ(read.fault().status, c.status) << c.label << ": " << read.fault().describe();
        EXPECT_EQ(read.fault().offset, c.offset) << c.label << ": " << read.fault().describe();
    }
}

TEST(MdRead, VerticesWhoseChannelsGiveThemNoBytesAreRefused) {
    // Two million vertices would cost no file byte: the count is not believed.
    for (const std::vector<ChannelSpec> &channels :
         {std::vector<ChannelSpec>{}, std::vector<ChannelSpec>{{20, "custom", 5}}}) {
        // A custom channel of type 5 contributes zero values, so it is no better than having no
        // channel: the file size cannot confirm the vertex count.
        const auto read = parseMd(mdFile(channels, 2000000, {}, {}), 100);
        ASSERT_FALSE(read) << channels.size();
        EXPECT_EQ(read.fault().status, ReadStatus::ImpossibleCount);
        EXPECT_EQ(read.fault().field, "vertex count");
    }
    // Faces alone, without vertices, read and hold nothing.
    const auto facesOnly = parseMd(mdFile({}, 0, {}, {MeshFace{{0, 0, 0}}}), 100);
    ASSERT_TRUE(facesOnly) << facesOnly.fault().describe();
    // With zero vertices even corner 0 is out of range, so the face is read, counted as dropped
    // and not kept.
    EXPECT_TRUE(facesOnly->faces.empty());
    EXPECT_EQ(facesOnly->droppedFaces, 1);
}

TEST(MdRead, FacesWithACornerOutsideTheVerticesAreNotHeld) {
    // With three vertices the valid corners are 0 to 2, so the second and third faces go. Corner 0
    // of the last face is 2, which shows below that it moved up to index 1.
    const std::vector<MeshFace> faces = {{{0, 1, 2}}, {{0, 1, 3}}, {{-1, 0, 1}}, {{2, 1, 0}}};
    std::vector<float> values(9, 1.0f);
    const auto read = parseMd(mdFile({{0, "position", 6}}, 3, values, faces), 100);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->faces.size(), 2u);
    EXPECT_EQ(read->faces[0].corner[2], 2);
    EXPECT_EQ(read->faces[1].corner[0], 2);
    EXPECT_EQ(read->droppedFaces, 2);
}

TEST(MdRead, ReadsFromAFileAndMissingFilesDoNotOpen) {
    kestrano::testing::TempFolder tmp;
    const std::string path = tmp.file("mesh0001.md");
    ASSERT_TRUE(kestrano::core::writeWholeFile(path, mdFile({{0, "velocity", 6}}, 1, {4, 5, 6}, {})));
    const auto read = readMd(path, 100);
    ASSERT_TRUE(read) << read.fault().describe();
    EXPECT_EQ(read->vertex(0).velocity[2], 6.0f);
    EXPECT_TRUE(read->hasChannel(MdVelocity));
    const auto missing = readMd(tmp.file("other.md"), 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.fault().status, ReadStatus::DidNotOpen);
}

TEST(MdChannelTable, NamesMatchExactly) {
    EXPECT_EQ(mdChannelIdOf("position"), 0);
    EXPECT_EQ(mdChannelIdOf("identity"), 15);
    EXPECT_EQ(mdChannelIdOf("vorticity"), 13);
    // Case and trailing spaces matter, and an empty name matches nothing. A miss is checked by the
    // result testing false because 0 is a real id, that of "position".
    EXPECT_FALSE(mdChannelIdOf("Normal"));
    EXPECT_FALSE(mdChannelIdOf("normal "));
    EXPECT_FALSE(mdChannelIdOf(""));
}

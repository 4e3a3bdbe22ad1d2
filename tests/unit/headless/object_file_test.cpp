// The host's own object file reader and writer: hand-made LWO2 bytes read
// as geometry, damaged files refused with their reason, written objects read
// back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host_error.h"
#include "headless/object_file.h"
#include "tests/support/iff_builder.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::headless;
using kestrano::testing::Bytes;
using kestrano::testing::IffBytes;
using kestrano::testing::iffChunk;
using kestrano::testing::iffForm;
using kestrano::testing::pointsBody;

namespace {

// A name's position in the list is the number that a PTAG entry uses to refer to it, counting from
// 0.
Bytes tags(std::initializer_list<std::string> names) {
    IffBytes b;
    for (const std::string &n : names)
        b.s0(n);
    return iffChunk("TAGS", b.bytes);
}

// Writes the layer number, zero flags, a pivot of which only x can be chosen, and the name, in the
// order the reader expects them.
Bytes layer(int number, float px, const std::string &name) {
    return iffChunk("LAYR", IffBytes().u16(static_cast<unsigned>(number)).u16(0).f32(px).f32(0).f32(0).s0(name).bytes);
}

// Writes the polygon type once, then for each polygon its corner count followed by the corner
// indices. The indices are not checked here, so tests can name points that do not exist.
Bytes faces(std::initializer_list<std::vector<std::uint32_t>> polygons, const char *type = "FACE") {
    IffBytes b;
    b.tag(type);
    for (const auto &p : polygons) {
        b.u16(static_cast<unsigned>(p.size()));
        for (std::uint32_t i : p)
            b.vx(i);
    }
    return iffChunk("POLS", b.bytes);
}

// Turns a refusal into text that can be searched. An accepted file yields "no error", which
// contains none of the expected reasons and so fails the comparison. Exceptions other than
// HostError pass through and fail the test by themselves.
std::string errorOf(const Bytes &bytes) {
    try {
        parseObjectFile(bytes, "bad.lwo");
    } catch (const HostError &error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(ObjectFile, ReadsLayerPointsMapsPolygonsAndTheirSurfaces) {
    // Two triangles over four points, with the chunks ordered so that names, points and polygons
    // come before whatever refers to them.
    const Bytes file = iffForm(
        "LWO2",
        {
            tags({"Skin", "Water"}),
            layer(0, 1.5f, "main"),
            iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})),
            iffChunk("VMAP",
                     IffBytes().tag("TXUV").u16(2).s0("uv").vx(0).f32(0.25f).f32(0.5f).vx(3).f32(1).f32(1).bytes),
            iffChunk("VMAP", IffBytes().tag("MORF").u16(3).s0("Speed").vx(1).f32(3).f32(0).f32(0).bytes),
            faces({{0, 1, 2}, {1, 3, 2}}),
            iffChunk("PTAG", IffBytes().tag("SURF").vx(0).u16(1).vx(1).u16(0).bytes),
            iffChunk("SURF", IffBytes().s0("Water").s0("").tag("COLR").u16(2).u16(7).bytes),
            iffChunk("CLIP", IffBytes().u32(1).tag("STIL").u16(6).s0("a.png").bytes),
        });
    const ObjectGeometry g = parseObjectFile(file, "obj.lwo");
    EXPECT_EQ(g.file, "obj.lwo");
    EXPECT_EQ(g.layerName, "main");
    EXPECT_EQ(g.pivot, (std::array<float, 3>{1.5f, 0, 0}));
    ASSERT_EQ(g.points.size(), 4u);
    EXPECT_EQ(g.points[3], (std::array<float, 3>{1, 1, 0}));
    ASSERT_EQ(g.polygons.size(), 2u);
    EXPECT_EQ(g.polygons[1].points, (std::vector<std::uint32_t>{1, 3, 2}));
    // The PTAG pairs are polygon then tag: polygon 0 takes tag 1, "Water", and polygon 1 takes tag
    // 0, "Skin". The crossed order would expose a reader that hands out tags by position.
    EXPECT_EQ(g.polygons[0].surface, "Water");
    EXPECT_EQ(g.polygons[1].surface, "Skin");
    ASSERT_EQ(g.vmaps.size(), 2u);
    EXPECT_EQ(g.vmaps[0].type, "TXUV");
    EXPECT_EQ(g.vmaps[0].values.at(0), (std::vector<float>{0.25f, 0.5f}));
    // The map lists points 0 and 3 alone. A point without an entry has to be absent, not present
    // with zeros.
    EXPECT_EQ(g.vmaps[0].values.count(1), 0u);
    EXPECT_EQ(g.vmaps[1].values.at(1), (std::vector<float>{3, 0, 0}));
    // Two tag names but a single SURF chunk: a name in TAGS does not create a surface record.
    ASSERT_EQ(g.surfaces.size(), 1u);
    EXPECT_EQ(g.surfaces[0].name, "Water");
    // The two leading names are split off and the rest is kept as raw bytes: four for the COLR
    // tag, two for its size and two for its value make 8.
    EXPECT_EQ(g.surfaces[0].data.size(), 8u);
    ASSERT_EQ(g.images.size(), 1u);
    EXPECT_EQ(g.images[0], "a.png");
}

TEST(ObjectFile, IndicesOfALaterLayerCountFromItsOwnPoints) {
    // The tag chunk stands last here, after the PTAG entry that refers to tag 0, so at that moment
    // the list of names is still empty.
    const Bytes file = iffForm("LWO2", {
                                           layer(0, 0, "a"),
                                           iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 0, 1, 0})),
                                           faces({{0, 1, 2}}),
                                           layer(1, 0, "b"),
                                           iffChunk("PNTS", pointsBody({5, 0, 0, 6, 0, 0, 5, 1, 0})),
                                           faces({{2, 1, 0}}),
                                           iffChunk("PTAG", IffBytes().tag("SURF").vx(0).u16(0).bytes),
                                           tags({"Late"}),
                                       });
    // Tags declared after their use are a fault of the file, not read ahead.
    EXPECT_NE(errorOf(file).find("names tag 0"), std::string::npos) << errorOf(file);
    // The same two layers with the tags moved to the front, which makes the file readable.
    const Bytes good = iffForm("LWO2", {
                                           tags({"B"}),
                                           layer(0, 0, "a"),
                                           iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 0, 1, 0})),
                                           faces({{0, 1, 2}}),
                                           layer(1, 0, "b"),
                                           iffChunk("PNTS", pointsBody({5, 0, 0, 6, 0, 0, 5, 1, 0})),
                                           faces({{2, 1, 0}}),
                                           iffChunk("PTAG", IffBytes().tag("SURF").vx(0).u16(0).bytes),
                                       });
    const ObjectGeometry g = parseObjectFile(good, "two.lwo");
    ASSERT_EQ(g.polygons.size(), 2u);
    // The first layer holds three points, so the second layer's corners 2, 1, 0 shift by 3 and
    // become 5, 4, 3 in the joined point list.
    EXPECT_EQ(g.polygons[1].points, (std::vector<std::uint32_t>{5, 4, 3}));
    // The PTAG entry says polygon 0 but follows the second layer's polygons, so it means the
    // joined list's polygon 1. The first layer's triangle stays without a surface.
    EXPECT_EQ(g.polygons[0].surface, "");
    EXPECT_EQ(g.polygons[1].surface, "B");
    // With several layers read into one geometry, the name kept is that of the first.
    EXPECT_EQ(g.layerName, "a");
}

TEST(ObjectFile, DamagedFilesAreRefusedWithTheirReason) {
    const Bytes points = iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    Bytes cutChunk = iffForm("LWO2", {points});
    // The form header takes 12 bytes: FORM, its size and the LWO2 type. The chunk's big-endian
    // size follows its four-byte tag, so its lowest byte is at offset 7 within the chunk. The true
    // size is 36, nine floats of four bytes.
    cutChunk[12 + 7] = 200;  // the points chunk claims more than the form holds
    // The reason is a fragment of the message, so the wording around it may change. Each file has
    // one fault, for example corner 3 where the points run from 0 to 2, or two floats where a
    // point needs three.
    struct Case {
        const char *label;
        Bytes bytes;
        const char *reason;
    } cases[] = {
        {"empty", {}, "no \"FORM\" header"},
        {"another form type", iffForm("ILBM", {}), "not of type \"LWO2\""},
        {"chunk past its form", cutChunk, "runs past its end"},
        {"corner past the points", iffForm("LWO2", {points, faces({{0, 1, 3}})}), "names point 3 of 3"},
        {"polygon cut short", iffForm("LWO2", {points, iffChunk("POLS", IffBytes().tag("FACE").u16(3).u16(0).bytes)}),
         "a polygon corner runs past"},
        {"map entry past the points",
         iffForm("LWO2", {points, iffChunk("VMAP", IffBytes().tag("WGHT").u16(1).s0("w").vx(9).f32(1).bytes)}),
         "names point 9"},
        {"tag of no polygon",
         iffForm("LWO2", {tags({"S"}), points, faces({{0, 1, 2}}),
                          iffChunk("PTAG", IffBytes().tag("SURF").vx(1).u16(0).bytes)}),
         "names polygon 1"},
        {"name without its zero", iffForm("LWO2", {iffChunk("TAGS", IffBytes().raw({'a', 'b'}).bytes)}),
         "no terminating zero"},
        {"points not whole", iffForm("LWO2", {iffChunk("PNTS", pointsBody({0, 0}))}), "not a whole number of points"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string error = errorOf(c.bytes);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Besides the reason, the message has to carry the file name that errorOf passed in.
        EXPECT_NE(error.find("bad.lwo"), std::string::npos) << error;
    }
}

TEST(ObjectFile, WrittenObjectsReadBackWhole) {
    ObjectGeometry small;
    small.layerName = "l0";
    small.pivot = {0, 1, 0};
    small.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Mixes a triangle with a surface, one without and a four-cornered patch, so that a lost tag
    // or a wrong type shows up after the round trip.
    small.polygons = {{"FACE", {0, 1, 2}, "Skin"}, {"FACE", {1, 3, 2}, ""}, {"PTCH", {0, 1, 3, 2}, "Skin"}};
    small.vmaps = {{"TXUV", "VX_Mesh_UV", 2, {{0, {0.1f, 0.2f}}, {3, {1, 1}}}},
                   {"WGHT", "VX_Mesh_Weight_1", 1, {{1, {0.5f}}}}};
    // The data is a ready-made subchunk: its tag, a size of 2 and a two-byte value. It has to come
    // back byte for byte.
    small.surfaces = {{"Skin", "Default", {'C', 'O', 'L', 'R', 0, 2, 0, 1}}};
    small.images = {"tex.png"};
    // Index width is the point of this one. LWO2 stores indices below 65280 in two bytes and
    // larger ones in four, so corner 65279 is the last short one while 69999 needs the long form,
    // both within a single polygon.
    ObjectGeometry large;
    for (std::uint32_t i = 0; i < 70000; ++i)
        large.points.push_back({static_cast<float>(i), 0, 0});
    large.polygons = {{"FACE", {0, 65279, 69999}, ""}};
    large.vmaps = {{"MORF", "VX_Mesh_Speed", 3, {{69999, {1, 2, 3}}}}};
    for (const ObjectGeometry *g : {&small, &large}) {
        // A new folder for each object, so the second cannot be read from what the first left
        // behind.
        kestrano::testing::TempFolder folder;
        const std::string path = folder.file("object.lwo");
        writeObjectFile(*g, path);
        const ObjectGeometry back = readObjectFile(path);
        // The reader fills in the path it was given; the geometry that was written has no file
        // name set.
        EXPECT_EQ(back.file, path);
        EXPECT_EQ(back.layerName, g->layerName);
        EXPECT_EQ(back.pivot, g->pivot);
        EXPECT_EQ(back.points, g->points);
        // An assertion, not an expectation: the loop indexes both lists, so a difference in size
        // has to stop the test here.
        ASSERT_EQ(back.polygons.size(), g->polygons.size());
        for (std::size_t i = 0; i < back.polygons.size(); ++i) {
            EXPECT_EQ(back.polygons[i].type, g->polygons[i].type);
            EXPECT_EQ(back.polygons[i].points, g->polygons[i].points);
            EXPECT_EQ(back.polygons[i].surface, g->polygons[i].surface);
        }
        ASSERT_EQ(back.vmaps.size(), g->vmaps.size());
        for (std::size_t i = 0; i < back.vmaps.size(); ++i) {
            EXPECT_EQ(back.vmaps[i].type, g->vmaps[i].type);
            EXPECT_EQ(back.vmaps[i].name, g->vmaps[i].name);
            EXPECT_EQ(back.vmaps[i].values, g->vmaps[i].values);
        }
        ASSERT_EQ(back.surfaces.size(), g->surfaces.size());
        for (std::size_t i = 0; i < back.surfaces.size(); ++i)
            EXPECT_EQ(back.surfaces[i].data, g->surfaces[i].data);
        EXPECT_EQ(back.images, g->images);
    }
}

TEST(ObjectFile, AFileThatCannotBeWrittenOrOpenedIsAnError) {
    kestrano::testing::TempFolder folder;
    // The parent folders do not exist. The writer has to report that instead of creating them or
    // returning quietly.
    EXPECT_THROW(writeObjectFile(ObjectGeometry{}, folder.file("missing/folder/x.lwo")), HostError);
    EXPECT_THROW(readObjectFile(folder.file("absent.lwo")), HostError);
}

// Objects with geometry: loading, replacing, nulls, saving, and the
// `geometry` verb, without a module.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/object_file.h"
#include "headless/script.h"
#include "hostapi/services.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::headless;

namespace {

// One triangle whose x tells one file's content from another's after a load. The morph map gives a
// value to point 2 alone, which leaves points 0 and 1 to stand for points without a value.
ObjectGeometry triangle(float x, const std::string &surface = "Skin") {
    ObjectGeometry g;
    g.points = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    g.polygons = {{"FACE", {0, 1, 2}, surface}};
    g.vmaps = {{"MORF", "VX_Mesh_Speed", 3, {{2, {0, 0, 3}}}}};
    return g;
}

}  // namespace

TEST(Objects, LoadReplaceAndNullAnObjectByCommands) {
    kestrano::testing::TempFolder folder;
    const std::string first = folder.file("fluid0001.lwo");
    // The extension is in capitals on purpose: the first step below loads this file, so
    // recognising a format must not depend on case.
    const std::string second = folder.file("fluid0002.LWO");
    writeObjectFile(triangle(0), first);
    writeObjectFile(triangle(10, "Water"), second);
    Host host;

    ASSERT_EQ(host.runCommand("LoadObject " + first), KH_COMMAND_OK);
    // The object is named after the file, without folder and extension.
    const SceneItem *item = host.scene().findByName("fluid0001");
    ASSERT_NE(item, nullptr);
    const KhItemId id = item->id;
    // Loading also selects the new object, which the replace commands below rely on, as they act
    // on the selection.
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{id});
    ASSERT_NE(host.objects().geometry(id), nullptr);
    // The second point lies at x + 1, so 1 for the file made with x = 0.
    EXPECT_EQ(host.objects().geometry(id)->points[1][0], 1.0f);
    ASSERT_NE(host.surfaces().objectFile(id), nullptr);
    EXPECT_EQ(*host.surfaces().objectFile(id), first);
    // Surfaces are found by object file and name together, so files that share a surface name do
    // not share the surface.
    EXPECT_NE(host.surfaces().find(first, "Skin"), nullptr);

    // The steps run in this order on one object, each starting from what the one before left.
    // After a failure the expected x and file are therefore those of the step above.
    struct Step {
        std::string command;
        int result;
        float firstX;  // NaN: a null
        // What the surfaces should report as the object's file, null for a null object. The
        // pointers belong to first and second, which outlive the table.
        const char *file;
    } steps[] = {
        {"ReplaceWithObject \"" + second + "\"", KH_COMMAND_OK, 10.0f, second.c_str()},
        // A file that does not load keeps what the object showed.
        {"ReplaceWithObject " + folder.file("fluid0003.lwo"), KH_COMMAND_FAILED, 10.0f, second.c_str()},
        {"ReplaceWithObject " + folder.file("fluid0003.bin"), KH_COMMAND_FAILED, 10.0f, second.c_str()},
        {"ReplaceWithNull fluid0001", KH_COMMAND_OK, std::nanf(""), nullptr},
        {"ReplaceWithObject " + first, KH_COMMAND_OK, 0.0f, first.c_str()},
        {"ReplaceWithObject", KH_COMMAND_BAD_ARGUMENTS, 0.0f, first.c_str()},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(host.runCommand(step.command), step.result);
        const ObjectGeometry *g = host.objects().geometry(id);
        // NaN is not equal to itself, so the mark has to be tested with isnan and not with a
        // comparison.
        if (std::isnan(step.firstX)) {
            EXPECT_EQ(g, nullptr);
            EXPECT_EQ(host.surfaces().objectFile(id), nullptr);
        } else {
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->points[0][0], step.firstX);
            ASSERT_NE(host.surfaces().objectFile(id), nullptr);
            // Geometry and file name are checked side by side, as a replacement has to change both
            // or neither.
            EXPECT_EQ(*host.surfaces().objectFile(id), step.file);
        }
    }
    // The log counts from the LoadObject at 0, so the missing .lwo file is entry 2 and the .bin
    // file entry 3. Their notes differ because no loader claims the .bin name, while the .lwo is
    // claimed and then cannot be read.
    EXPECT_NE(host.commandLog()[3].note.find("No object loader recognises"), std::string::npos)
        << host.commandLog()[3].note;
    EXPECT_NE(host.commandLog()[2].note.find("cannot be opened"), std::string::npos) << host.commandLog()[2].note;
    // The item is the same through every replacement, so whatever refers to it by identifier stays
    // valid.
    EXPECT_EQ(host.scene().findByName("fluid0001")->id, id);
}

TEST(Objects, CommandsNeedASelectedObject) {
    kestrano::testing::TempFolder folder;
    const std::string path = folder.file("a.lwo");
    writeObjectFile(triangle(0), path);
    Host host;
    // A light is selected, so the selection is not empty; the commands must look for an object in
    // it. The file to replace with does exist, which leaves the selection as the reason for the
    // failure.
    host.scene().select(host.scene().addLight("Light"));
    for (const std::string &command :
         {"ReplaceWithObject " + path, std::string("ReplaceWithNull x"), "SaveObject " + folder.file("out.lwo")}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(host.runCommand(command), KH_COMMAND_FAILED);
        EXPECT_EQ(host.commandLog().back().note, "no object is selected");
    }
}

TEST(Objects, SaveObjectWritesWhatTheObjectHolds) {
    kestrano::testing::TempFolder folder;
    const std::string path = folder.file("in.lwo");
    writeObjectFile(triangle(4), path);
    Host host;
    ASSERT_EQ(host.runCommand("LoadObject " + path), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("SaveObject " + folder.file("out.lwo")), KH_COMMAND_OK);
    // Read back by the file reader directly and not by the host, so the check rests on the bytes
    // written and not on what the host remembers.
    const ObjectGeometry back = readObjectFile(folder.file("out.lwo"));
    EXPECT_EQ(back.points, triangle(4).points);
    ASSERT_EQ(back.polygons.size(), 1u);
    EXPECT_EQ(back.polygons[0].surface, "Skin");
    // The at call throws when the map was lost, which ends the test instead of reading past an
    // empty list.
    EXPECT_EQ(back.vmaps.at(0).values, triangle(4).vmaps[0].values);
    // A folder that does not exist makes the command fail with a result; the error must not escape
    // as an exception.
    EXPECT_EQ(host.runCommand("SaveObject " + folder.file("no/such/folder/out.lwo")), KH_COMMAND_FAILED);
}

TEST(Objects, GeometryVerbPrintsTheObjectAsJson) {
    kestrano::testing::TempFolder folder;
    // The file name gives the object the name the script asks for.
    const std::string path = folder.file("tri.lwo");
    writeObjectFile(triangle(0.5f), path);
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    // add-null prints nothing, so the expected text has three lines: the command's echo and one
    // JSON object for each geometry verb. The null prints the same keys with empty values.
    std::istringstream script("command LoadObject " + path + "\ngeometry tri\nadd-null Empty\ngeometry Empty\n");
    runner.run(script, "test.script");
    EXPECT_EQ(out.str(), "command LoadObject " + path +
                             " -> OK\n"
                             "{\"schema\": \"kestrano.geometry/1\", \"name\": \"tri\", \"file\": \"" +
                             path +
                             "\", \"points\": [[0.5, 0, 0], [1.5, 0, 0], [0.5, 1, 0]], \"polygons\": [[0, 1, 2]], "
                             "\"surfaces\": [\"Skin\"], \"vmaps\": [{\"type\": \"MORF\", \"name\": \"VX_Mesh_Speed\", "
                             "\"dimension\": 3, \"values\": {\"2\": [0, 0, 3]}}]}\n"
                             "{\"schema\": \"kestrano.geometry/1\", \"name\": \"Empty\", \"file\": \"\", \"points\": "
                             "[], \"polygons\": [], \"surfaces\": [], "
                             "\"vmaps\": []}\n");
    // An unknown name is an error of the script, not an empty answer as for a null object. The run
    // comes after the output was compared, so it cannot disturb that text.
    std::istringstream bad("geometry Nothing\n");
    EXPECT_THROW(runner.run(bad, "bad.script"), HostError);
}

TEST(Objects, SnapshotsDrawEachEdgeOfAnObjectOnce) {
    kestrano::testing::TempFolder folder;
    ObjectGeometry g;
    g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Both triangles use the side between points 1 and 2, in opposite directions: one goes 1 to 2,
    // the other 2 to 1. Six sides make five edges just when the direction is ignored.
    g.polygons = {{"FACE", {0, 1, 2}, ""}, {"FACE", {2, 1, 3}, ""}};
    writeObjectFile(g, folder.file("quad.lwo"));
    Host host;
    ASSERT_EQ(host.runCommand("LoadObject " + folder.file("quad.lwo")), KH_COMMAND_OK);
    // Moves the object by 10 in x, so lines left in the object's own coordinates would not match.
    host.scene().setPosition(host.scene().findByName("quad")->id, {10, 0, 0});
    // An object without geometry must add no edge and cause no failure.
    host.scene().addObject("null");
    std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> lines;
    for (const DrawCall &call : host.objectEdges()) {
        EXPECT_EQ(call.kind, DrawKind::Line);
        lines.emplace_back(call.from, call.to);
    }
    // Five edges, the shared one (1-2) once, in the world.
    const std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> want = {{{10, 0, 0}, {11, 0, 0}},
                                                                                       {{10, 0, 0}, {10, 1, 0}},
                                                                                       {{11, 0, 0}, {10, 1, 0}},
                                                                                       {{11, 0, 0}, {11, 1, 0}},
                                                                                       {{10, 1, 0}, {11, 1, 0}}};
    // Order counts too: by the lower point and then the higher, each line starting at the lower,
    // which gives 0-1, 0-2, 1-2, 1-3, 2-3.
    EXPECT_EQ(lines, want);
    const std::string png = folder.file("quad.png");
    // Comes last because a skip ends the test here; the edges have been checked by then on every
    // build.
    try {
        host.viewport().snapshot(png);
    } catch (const HostError &error) {
        if (std::string(error.what()).find("no PNG library") != std::string::npos)
            GTEST_SKIP() << "this build of the host writes no PNG images";
        // Any other error is a real failure, so it goes on to the test framework.
        throw;
    }
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

namespace {

// What a mesh access shows: positions, polygons' corners, and the values of one map.
struct MeshSeen {
    // Base positions, before the object's own placement is applied.
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int>> polygons;
    std::vector<std::vector<float>> uv;  // empty for a point without a value

    // Compares every float exactly, so expected values have to be written as the same float
    // arithmetic yields them.
    bool operator==(const MeshSeen &) const = default;
};

// The mesh's points and polygons in scan order, read by the identifiers the
// scans give; corners as places in the point scan.
template <typename Id>
std::size_t keepId(void *data, Id id) {
    // The scan passes its data pointer through untouched, so it must be the address of a vector of
    // this same identifier type.
    static_cast<std::vector<Id> *>(data)->push_back(id);
    // Zero lets the scan go on; seen expects 0 back from the scan and as many identifiers as the
    // mesh counts.
    return 0;
}

// Reads a mesh as a plugin would, through its function table alone. It leaves the "UV" map
// selected on the access it was given.
MeshSeen seen(KhMeshInfo *mesh) {
    std::vector<KhPointId> points;
    std::vector<KhPolygonId> polygons;
    EXPECT_EQ(mesh->scanPoints(mesh, keepId<KhPointId>, &points), 0u);
    EXPECT_EQ(mesh->scanPolygons(mesh, keepId<KhPolygonId>, &polygons), 0u);
    EXPECT_EQ(static_cast<int>(points.size()), mesh->numPoints(mesh));
    EXPECT_EQ(static_cast<int>(polygons.size()), mesh->numPolygons(mesh));
    MeshSeen s;
    for (KhPointId point : points) {
        std::array<float, 3> p{};
        mesh->basePosition(mesh, point, p.data());
        s.points.push_back(p);
    }
    for (KhPolygonId polygon : polygons) {
        std::vector<int> corners;
        for (int k = 0; k < mesh->polygonSize(mesh, polygon); ++k) {
            // Identifiers are opaque, so a corner is turned into its place in the point scan. A
            // corner the scan never gave becomes -1, which matches no expected place.
            const auto at = std::find(points.begin(), points.end(), mesh->polygonVertex(mesh, polygon, k));
            corners.push_back(at == points.end() ? -1 : static_cast<int>(at - points.begin()));
        }
        // One past the last corner must answer null, not the next polygon's first corner.
        EXPECT_EQ(mesh->polygonVertex(mesh, polygon, mesh->polygonSize(mesh, polygon)), nullptr);
        s.polygons.push_back(corners);
    }
    KhVertexMap *map = mesh->lookUpMap(mesh, 0x54585556u /* TXUV */, "UV");
    // Selecting answers the map's dimension, two for u and v; a missing map would fail here before
    // any value is read.
    EXPECT_EQ(mesh->selectMap(mesh, map), 2);
    for (KhPointId point : points) {
        float v[2] = {};
        // An empty entry keeps "no value" apart from a real (0, 0), which point 0 has in these
        // cases.
        s.uv.push_back(mesh->pointValue(mesh, point, v) ? std::vector<float>{v[0], v[1]} : std::vector<float>{});
    }
    return s;
}

}  // namespace

TEST(Objects, TheFrozenMeshFansSubdivisionPolygonsIntoTriangles) {
    // A square in points 0 to 3 and one more point to its right. Every case gets all five, so
    // points no polygon uses have to appear in the scan as well.
    const std::vector<std::array<float, 3>> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}};
    struct Case {
        const char *what;
        PolygonList polygons;
        PointValues uv;
        MeshSeen frozen;  // the plain form is always the object as given
    };
    // A patch of n corners becomes n triangles, each a side and the new centre, while faces pass
    // unchanged. The square's centre is (0+2+2+0)/4 = 1 in x and the same in y, and its map value
    // averages to (0.5, 0.5). It is point 5, after the five given. The SUBD triangle has its
    // centre at x = (0+2+2)/3 = 4/3 and y = 2/3; its corner 2 has no value, and an average of the
    // other two would be wrong there, so the centre has none.
    const Case cases[] = {
        {"faces only: the same as the plain form",
         {{"FACE", {0, 1, 2}, "A"}, {"FACE", {0, 2, 3}, "A"}},
         {{0, {0, 0}}, {1, {1, 0}}},
         {square, {{0, 1, 2}, {0, 2, 3}}, {{0, 0}, {1, 0}, {}, {}, {}}}},
        {"a patch: a new centre point with the corners' average value",
         {{"FACE", {1, 4, 2}, "A"}, {"PTCH", {0, 1, 2, 3}, "B"}},
         {{0, {0, 0}}, {1, {1, 0}}, {2, {1, 1}}, {3, {0, 1}}},
         {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}, {1, 1, 0}},
          {{1, 4, 2}, {0, 1, 5}, {1, 2, 5}, {2, 3, 5}, {3, 0, 5}},
          {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {}, {0.5f, 0.5f}}}},
        {"a patch whose corners lack a value: the centre gets none",
         {{"SUBD", {0, 1, 2}, ""}},
         {{0, {0, 0}}, {1, {1, 0}}},
         {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}, {4.0f / 3, 2.0f / 3, 0}},
          {{0, 1, 5}, {1, 2, 5}, {2, 0, 5}},
          {{0, 0}, {1, 0}, {}, {}, {}, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        const KhItemId id = host.scene().addObject("cage");
        ObjectGeometry g;
        g.file = "cage.lwo";
        g.points = square;
        g.polygons = c.polygons;
        g.vmaps.push_back({"TXUV", "UV", 2, c.uv});
        host.objects().setGeometry(id, g);
        // The base positions compared below must not show this move; otherPosition must.
        host.scene().setPosition(id, {10, 0, 0});

        // Both forms are open at the same time on one object, so neither may change what the other
        // shows.
        KhMeshInfo *plain = host.objects().meshInfo(id, false);
        KhMeshInfo *frozen = host.objects().meshInfo(id, true);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(frozen, nullptr);
        const MeshSeen plainSeen = seen(plain);
        EXPECT_EQ(plainSeen.points, square);
        // The loop below indexes both lists, so a wrong count stops the test first.
        ASSERT_EQ(plainSeen.polygons.size(), c.polygons.size());
        for (std::size_t i = 0; i < c.polygons.size(); ++i)
            EXPECT_TRUE(std::equal(plainSeen.polygons[i].begin(), plainSeen.polygons[i].end(),
                                   c.polygons.corners(i).begin(), c.polygons.corners(i).end()));
        EXPECT_EQ(seen(frozen), c.frozen);
        // Where the points went, the frozen form's own ones too.
        for (std::size_t i = 0; i < c.frozen.points.size(); ++i) {
            // The centre is asked for as well: it exists just in the frozen form and still has to
            // move with the object. The tolerance allows for float rounding in the transform.
            float at[3];
            frozen->otherPosition(frozen, pointId(i), at);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(at[k], c.frozen.points[i][k] + (k == 0 ? 10.0 : 0.0), 1e-5)
                    << "point " << i << " axis " << k;
        }
        // The object itself keeps its cage.
        EXPECT_EQ(host.objects().geometry(id)->polygons.size(), c.polygons.size());
        // Each access belongs to whoever asked for it and stays open until its own destroy; the
        // count below proves that both were given back.
        plain->destroy(plain);
        frozen->destroy(frozen);
        EXPECT_EQ(host.objects().openMeshAccesses(), 0u);
    }
}

// "LW Object Info 9" and the meshes it hands out answer nothing, never a
// fault, for items, points, polygons and maps they do not know; and nothing
// at all once the host is gone.
TEST(Objects, ObjectInfoAndMeshesAnswerNothingForWhatTheyDoNotKnow) {
    // The service's functions, kept for after the host is gone.
    const char *(*fileName)(KhItemId) = nullptr;
    // Taken as plain pointers because the table they come from belongs to the host.
    KhMeshInfo *(*meshInfo)(KhItemId, int) = nullptr;
    {
        Host host;
        auto *info = static_cast<KhObjectService *>(host.service(KH_SERVICE_OBJECTS));
        ASSERT_NE(info, nullptr);
        fileName = info->fileName;
        meshInfo = info->meshInfo;
        // An item that exists but has no geometry. It is asked the same questions as no item at
        // all, and both must get the same empty answers.
        const KhItemId null = host.scene().addObject("null");
        const KhItemId shaped = host.scene().addObject("shaped");
        ObjectGeometry g = triangle(0);
        g.file = "/objects/shaped.lwo";
        host.objects().setGeometry(shaped, g);
        for (const KhItemId unknown : {null, KH_NO_ITEM}) {
            EXPECT_EQ(info->fileName(unknown), nullptr);
            EXPECT_EQ(info->pointCount(unknown), 0);
            EXPECT_EQ(info->polygonCount(unknown), 0);
            EXPECT_EQ(info->meshInfo(unknown, 1), nullptr);
        }
        EXPECT_STREQ(info->fileName(shaped), "/objects/shaped.lwo");
        EXPECT_EQ(info->pointCount(shaped), 3);
        EXPECT_EQ(info->polygonCount(shaped), 1);

        KhMeshInfo *mesh = info->meshInfo(shaped, 0);
        ASSERT_NE(mesh, nullptr);
        // One past the end in each case: the triangle has points 0 to 2 and the single polygon 0.
        const KhPointId never = pointId(3);
        const KhPolygonId neverPolygon = polygonId(1);
        // Filled with 5 so that a zero afterwards proves the call wrote it, and did not just leave
        // the array alone.
        float at[3] = {5, 5, 5};
        mesh->basePosition(mesh, never, at);
        EXPECT_EQ(at[0], 0.0f);
        mesh->basePosition(mesh, nullptr, at);
        mesh->otherPosition(mesh, never, at);
        EXPECT_EQ(at[2], 0.0f);
        EXPECT_EQ(mesh->polygonSize(mesh, neverPolygon), 0);
        EXPECT_EQ(mesh->polygonType(mesh, neverPolygon), 0u);
        EXPECT_EQ(mesh->polygonVertex(mesh, neverPolygon, 0), nullptr);
        // The polygon is real and the corner index negative, so the lower bound is tested as well
        // as the upper.
        EXPECT_EQ(mesh->polygonVertex(mesh, polygonId(0), -1), nullptr);
        EXPECT_EQ(mesh->polygonTag(mesh, neverPolygon, KH_POLYGON_TAG_SURFACE), nullptr);
        EXPECT_STREQ(mesh->polygonTag(mesh, polygonId(0), KH_POLYGON_TAG_SURFACE), "Skin");
        EXPECT_EQ(mesh->lookUpMap(mesh, KH_VMAP_MORPH, "Nothing"), nullptr);
        // A valid address that is not a map. Selecting it must be refused by lookup, and the next
        // value read shows that nothing became selected.
        EXPECT_EQ(mesh->selectMap(mesh, reinterpret_cast<KhVertexMap *>(mesh)), 0);
        float values[3] = {};
        EXPECT_EQ(mesh->pointValue(mesh, pointId(2), values), 0) << "no map selected";
        KhVertexMap *speed = mesh->lookUpMap(mesh, KH_VMAP_MORPH, "VX_Mesh_Speed");
        ASSERT_NE(speed, nullptr);
        // The selection stays with this access, so the values that follow name just the point.
        EXPECT_EQ(mesh->selectMap(mesh, speed), 3);
        EXPECT_EQ(mesh->pointValue(mesh, never, values), 0);
        EXPECT_EQ(mesh->pointValue(mesh, pointId(0), values), 0) << "a point without a value";
        ASSERT_EQ(mesh->pointValue(mesh, pointId(2), values), 1);
        // The third component of the one value that triangle puts in its map.
        EXPECT_EQ(values[2], 3.0f);
        // The geometry changing under an open access is read as it is now.
        host.objects().setGeometry(shaped, triangle(1));
        // No new selection is made here: the map chosen before the geometry was replaced has to be
        // found again in the new one.
        EXPECT_EQ(mesh->pointValue(mesh, pointId(2), values), 1);
        // The access is still open while its geometry goes away. It must answer as an empty mesh
        // and not keep pointers into what was freed.
        host.objects().setNull(shaped);
        EXPECT_EQ(mesh->pointValue(mesh, pointId(2), values), 0);
        EXPECT_EQ(mesh->numPoints(mesh), 0);
        // Closing still has to work, and be counted, although the object is a null by now.
        mesh->destroy(mesh);
        EXPECT_EQ(host.objects().openMeshAccesses(), 0u);
    }
    // The host was destroyed at the end of the block. These functions get no host argument, so
    // they have to notice by themselves that there is none and answer null.
    EXPECT_EQ(fileName(KH_NO_ITEM), nullptr);
    EXPECT_EQ(meshInfo(KH_NO_ITEM, 0), nullptr);
}

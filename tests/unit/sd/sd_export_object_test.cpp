// The record of an object listed for SD export, built from an in-memory
// host's objects: counts, polygon kinds, patch cage points, bones, names.

#include "sd/sd_export_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "headless/host.h"
#include "tests/support/sd_export_host.h"

namespace kestrano::sd {
namespace {

// The shared SD export host: one per suite, its objects cleared before each case.
using SdExportObjectInHost = testing::SdExportHostTest;

// Each case builds an object in the host, has buildSdExportObject make its record and compares
// that with the row. The rules the rows pin down: cage points leave the vertex count, a polygon of
// n corners gives n - 2 triangles, and one with fewer than three corners gives none.
TEST_F(SdExportObjectInHost, CountsFlagsAndTextsFollowThePolygons) {
    using Polys = std::vector<std::pair<std::string, std::vector<std::uint32_t>>>;
    struct Case {
        const char *label;
        int points;
        Polys polygons;
        // Expected counts as the file will hold them: points less the patch cage, and triangles
        // after splitting. With 7 points of which 1 to 6 are cage, vertices is 1.
        int vertices, faces;
        // The rows give these flags by position, so a flag added or moved here shifts the meaning
        // of every row below.
        bool allTriangles, curves, patches, metaballs, bones, empty;
        // Ascending and without duplicates, because the whole vector is compared at once: the
        // patches {1, 2, 3, 4} and {3, 4, 5, 6} give 1 to 6.
        std::vector<int> patchPoints;
        // The label again, with " (!)" added when a face has more than three corners.
        const char *displayName;
    };
    // Two triangles and a quad give 1 + 1 + 2 = 4 faces, and the quad clears allTriangles. A
    // four-cornered patch does not clear it, and neither does having no polygons. In the row with
    // only a cage no vertex is left, so the curve is not reported either, though hasPatches stays
    // true and the object does not count as empty.
    const Case cases[] = {
        {"two triangles",
         4,
         {{"FACE", {0, 1, 2}}, {"FACE", {0, 2, 3}}},
         4,
         2,
         true,
         false,
         false,
         false,
         false,
         false,
         {},
         "two triangles"},
        {"two triangles and a quad",
         6,
         {{"FACE", {0, 1, 2}}, {"FACE", {0, 2, 3}}, {"FACE", {2, 3, 4, 5}}},
         6,
         4,
         false,
         false,
         false,
         false,
         false,
         false,
         {},
         "two triangles and a quad (!)"},
        {"a single-point polygon adds nothing",
         3,
         {{"FACE", {0, 1, 2}}, {"FACE", {1}}, {"FACE", {0, 1}}},
         3,
         1,
         true,
         false,
         false,
         false,
         false,
         false,
         {},
         "a single-point polygon adds nothing"},
        {"a pentagon gives three",
         5,
         {{"FACE", {0, 1, 2, 3, 4}}},
         5,
         3,
         false,
         false,
         false,
         false,
         false,
         false,
         {},
         "a pentagon gives three (!)"},
        {"cage points shared by two patches count once",
         7,
         {{"PTCH", {1, 2, 3, 4}}, {"PTCH", {3, 4, 5, 6}}, {"FACE", {0, 1, 2}}},
         1,
         1,
         true,
         false,
         true,
         false,
         false,
         false,
         {1, 2, 3, 4, 5, 6},
         "cage points shared by two patches count once"},
        {"curves metaballs and skelegons",
         4,
         {{"CURV", {0, 1}}, {"MBAL", {2}}, {"BONE", {0, 3}}, {"FACE", {0, 1, 2}}},
         4,
         1,
         true,
         true,
         false,
         true,
         true,
         false,
         {},
         "curves metaballs and skelegons"},
        {"only a cage: nothing is scanned",
         4,
         {{"PTCH", {0, 1, 2, 3}}, {"CURV", {0, 1}}},
         0,
         0,
         true,
         false,
         true,
         false,
         false,
         false,
         {0, 1, 2, 3},
         "only a cage: nothing is scanned"},
        {"points without polygons", 3, {}, 3, 0, true, false, false, false, false, true, {}, "points without polygons"},
        {"no points", 0, {}, 0, 0, true, false, false, false, false, true, {}, "no points"},
        {"a corner outside the points is no cage point",
         3,
         {{"PTCH", {0, 7}}, {"FACE", {0, 1, 2}}},
         2,
         1,
         true,
         false,
         true,
         false,
         false,
         false,
         {0},
         "a corner outside the points is no cage point"},
    };
    for (const Case &c : cases) {
        const KhItemId id = object(c.label, c.points, c.polygons);
        const SdExportObject r = buildSdExportObject(id, kSdExportVertex);
        EXPECT_EQ(r.item, id) << c.label;
        EXPECT_EQ(r.mode, kSdExportVertex) << c.label;
        EXPECT_EQ(r.vertexCount, c.vertices) << c.label;
        EXPECT_EQ(r.faceCount, c.faces) << c.label;
        EXPECT_EQ(r.allTriangles, c.allTriangles) << c.label;
        EXPECT_EQ(r.hasCurves, c.curves) << c.label;
        EXPECT_EQ(r.hasPatches, c.patches) << c.label;
        EXPECT_EQ(r.hasMetaballs, c.metaballs) << c.label;
        EXPECT_EQ(r.hasBones, c.bones) << c.label;
        EXPECT_EQ(r.isEmpty, c.empty) << c.label;
        EXPECT_EQ(r.patchPoints, c.patchPoints) << c.label;
        EXPECT_FALSE(r.alreadyListed) << c.label;
        EXPECT_EQ(std::string(r.displayName.view()), c.displayName) << c.label;
        EXPECT_EQ(std::string(r.description.view()),
                  "Vertices: " + std::to_string(c.vertices) + ", Faces: " + std::to_string(c.faces))
            << c.label;
        // Checked from both sides: each expected cage point is reported, and the loop below makes
        // sure that no other point of the object is.
        for (int p : c.patchPoints) {
            EXPECT_TRUE(r.isPatchPoint(p)) << c.label << " point " << p;
        }
        for (int p = 0; p < c.points; ++p) {
            if (std::find(c.patchPoints.begin(), c.patchPoints.end(), p) == c.patchPoints.end()) {
                EXPECT_FALSE(r.isPatchPoint(p)) << c.label << " point " << p;
            }
        }
    }
}

// Bones come from the scene's items here, not from BONE polygons as in the first test. A bone
// counts when it belongs to the object and has KH_BONE_ACTIVE set; other bits do not matter, as
// the row with 0x4 added shows.
TEST_F(SdExportObjectInHost, OnlyAnActiveBoneOfTheObjectMarksIt) {
    struct Case {
        const char *label;
        std::vector<unsigned int> boneFlags;  // bones of the object
        bool otherHasActiveBone;
        bool bones;
    };
    const Case cases[] = {
        {"no bones", {}, false, false},
        {"one active bone", {KH_BONE_ACTIVE}, false, true},
        {"inactive bones only", {0u, 0u}, false, false},
        {"an active bone after an inactive one", {0u, KH_BONE_ACTIVE | 0x4u}, false, true},
        {"the active bone is another object's", {0u}, true, false},
    };
    for (const Case &c : cases) {
        clearScene();
        const KhItemId id = object("Rig", 3, {{"FACE", {0, 1, 2}}});
        const KhItemId other = host->scene().addObject("Other");
        for (unsigned int flags : c.boneFlags)
            host->scene().find(host->scene().addBone("Bone", id))->boneFlags = flags;
        // The flags are left as addBone sets them, so this row relies on a new bone being active.
        if (c.otherHasActiveBone)
            host->scene().addBone("OtherBone", other);
        const SdExportObject r = buildSdExportObject(id, kSdExportMatrix);
        EXPECT_EQ(r.hasBones, c.bones) << c.label;
        EXPECT_EQ(r.faceCount, 1) << c.label;
    }
}

TEST_F(SdExportObjectInHost, ANullIsEmptyAndLongNamesKeepTheirMark) {
    // An object item that is given no geometry: it must yield zero counts and a description, not
    // fail.
    const KhItemId null = host->scene().addObject("Null");
    const SdExportObject empty = buildSdExportObject(null, kSdExportMatrix);
    EXPECT_TRUE(empty.isEmpty);
    EXPECT_EQ(empty.vertexCount, 0);
    EXPECT_EQ(std::string(empty.description.view()), "Vertices: 0, Faces: 0");

    const std::string longName(300, 'n');
    const KhItemId quad = object(longName, 4, {{"FACE", {0, 1, 2, 3}}});
    const SdExportObject marked = buildSdExportObject(quad, kSdExportMatrix);
    // The name holds 127 characters, and the mark must survive the cut: 123 of the name and 4 of "
    // (!)" make 127. The triangle below needs no mark and keeps 127 of its 301 characters.
    EXPECT_EQ(marked.displayName.size(), 127u);
    EXPECT_EQ(std::string(marked.displayName.view()), std::string(123, 'n') + " (!)");
    const KhItemId tri = object(longName + "t", 3, {{"FACE", {0, 1, 2}}});
    EXPECT_EQ(std::string(buildSdExportObject(tri, kSdExportMatrix).displayName.view()), std::string(127, 'n'));
}

TEST_F(SdExportObjectInHost, TheMeshGivenIsTheOneCounted) {
    const KhItemId id = object("Given", 4, {{"FACE", {0, 1, 2}}});
    const KhItemId other = object("Counted", 6, {{"FACE", {0, 1, 2, 3}}, {"FACE", {3, 4, 5}}});
    {
        // The two meshes differ in both counts, so the result shows which was read: Given would
        // yield 4 vertices and 1 face, Counted yields 6 and 2 + 1 = 3. The block ends this access
        // before the open ones are counted again.
        const host::MeshAccess mesh(host->objects().meshInfo(other, false));
        ASSERT_TRUE(mesh);
        const SdExportObject r = buildSdExportObject(id, kSdExportMatrix, &mesh);
        EXPECT_EQ(r.vertexCount, 6);
        EXPECT_EQ(r.faceCount, 3);
        EXPECT_EQ(host->objects().openMeshAccesses(), 1u);  // the caller's is not released
    }
    EXPECT_EQ(host->objects().openMeshAccesses(), 0u);
    // Without a mesh the builder opens one itself and has to release it before returning.
    buildSdExportObject(id, kSdExportMatrix);
    EXPECT_EQ(host->objects().openMeshAccesses(), 0u);  // its own is
}

}  // namespace
}  // namespace kestrano::sd

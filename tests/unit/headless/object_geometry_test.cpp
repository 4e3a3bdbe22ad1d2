// The host's flat geometry storage: polygons of mixed sizes, types and
// surfaces read back as they were added, whichever compact form they sit in,
// one by one or in runs; vertex map values given in point order, scattered or
// in runs; the object-import record's operations and what they refuse.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "headless/object_geometry.h"
#include "headless/object_import_builder.h"

using namespace kestrano::headless;

namespace {

// The expected polygon in plain containers, so that the comparison does not lean on the storage
// under test. An empty surface stands for none.
struct Added {
    std::string type;
    std::vector<std::uint32_t> corners;
    std::string surface;
};

TEST(PolygonList, ReadsBackWhatWasAdded) {
    struct Case {
        const char *what;
        std::vector<Added> polygons;
    };
    // The cases change size, type or surface part way through a list. With sizes 3, 3, 4 the
    // corners start at 0, 3 and 6, with 4, 4, 3 at 0, 4 and 8, and an empty polygon first puts two
    // starts at 0, so a rule such as "three times the index" holds for some lists and fails for
    // others. What was stored before the change must still read the same after it.
    const Case cases[] = {
        {"triangles on one surface", {{"FACE", {0, 1, 2}, "Skin"}, {"FACE", {2, 1, 3}, "Skin"}}},
        {"triangles without surface", {{"FACE", {0, 1, 2}, ""}, {"FACE", {2, 1, 3}, ""}}},
        {"a quad after triangles", {{"FACE", {0, 1, 2}, ""}, {"FACE", {2, 1, 3}, ""}, {"FACE", {0, 1, 3, 2}, "A"}}},
        {"a triangle after quads",
         {{"FACE", {0, 1, 3, 2}, "A"}, {"FACE", {3, 1, 0, 2}, "A"}, {"FACE", {0, 1, 2}, "A"}}},
        {"empty polygon first", {{"FACE", {}, ""}, {"FACE", {0, 1, 2}, "B"}}},
        {"type runs",
         {{"FACE", {0, 1, 2}, "A"}, {"PTCH", {0, 1, 3, 2}, "A"}, {"PTCH", {1, 2, 3, 0}, "B"}, {"FACE", {3, 2, 1}, ""}}},
        {"surface changes then returns",
         {{"FACE", {0, 1, 2}, "A"}, {"FACE", {1, 2, 3}, "B"}, {"FACE", {2, 3, 0}, "A"}}},
    };
    // Reading starts after the last polygon is in, so a switch of storage form caused by a late
    // polygon is checked against the early ones too.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PolygonList list;
        for (const Added &a : c.polygons) {
            PolygonModel polygon{a.type, {}, a.surface};
            for (std::uint32_t corner : a.corners)
                polygon.points.push_back(corner);
            list.push_back(polygon);
        }
        // Stops the test on a wrong count, since the loop below indexes the list by the expected
        // size.
        ASSERT_EQ(list.size(), c.polygons.size());
        for (std::size_t i = 0; i < c.polygons.size(); ++i) {
            // The type comes from a whole polygon put together by the index operator, corners and
            // surface from their own accessors, so both ways of reading are covered.
            EXPECT_EQ(list[i].type, c.polygons[i].type) << i;
            EXPECT_EQ(list.corners(i), c.polygons[i].corners) << i;
            EXPECT_EQ(list.surface(i), c.polygons[i].surface) << i;
        }
    }
}

// setSurface changes the one polygon named, defaultSurface just those with an empty surface. Here
// "", "Water", "" becomes "", "Skin", "" and then "Default", "Skin", "Default".
TEST(PolygonList, RetaggingAndDefaultSurfaceChangeOnlyWhatTheyName) {
    PolygonList list{{"FACE", {0, 1, 2}, ""}, {"FACE", {1, 2, 3}, "Water"}, {"FACE", {2, 3, 0}, ""}};
    list.setSurface(1, "Skin");
    list.defaultSurface("Default");
    EXPECT_EQ(list.surface(0), "Default");
    EXPECT_EQ(list.surface(1), "Skin");
    EXPECT_EQ(list.surface(2), "Default");
    // "Water" is in the name table but on no polygon any more.
    EXPECT_EQ(list.usedSurfaces(), (std::vector<std::string>{"Default", "Skin"}));

    // No polygon here has a surface of its own, so the default reaches all of them at once.
    // Tagging polygon 0 afterwards must part it from its neighbour, which keeps "Default".
    PolygonList uniform{{"FACE", {0, 1, 2}, ""}, {"FACE", {1, 2, 3}, ""}};
    uniform.defaultSurface("Default");
    EXPECT_EQ(uniform.surface(1), "Default");
    EXPECT_EQ(uniform.usedSurfaces(), std::vector<std::string>{"Default"});
    uniform.setSurface(0, "Skin");
    EXPECT_EQ(uniform.surface(0), "Skin");
    EXPECT_EQ(uniform.surface(1), "Default");

    // With no polygon to take it, the default name must not show up as used.
    PolygonList none;
    none.defaultSurface("Default");
    EXPECT_TRUE(none.usedSurfaces().empty());
}

TEST(PolygonList, AClearedListRemembersNoNameOfItsLastFill) {
    // A replaced object's next frame is built in the last one's memory.
    PolygonList list{{"FACE", {0, 1, 2}, "Water"}, {"FACE", {1, 2, 3}, "Foam"}, {"FACE", {2, 3, 0}, "Spray"}};
    // Before this, "Spray" was the third name given. If the clear kept the name table or a
    // remembered last name, the next lookup could land on an old entry.
    list.clear();
    const std::uint32_t triangle[3] = {0, 1, 2};
    // add returns the new polygon's place, which is what setSurface takes.
    list.setSurface(list.add(0, triangle, 3), "Spray");
    list.setSurface(list.add(0, triangle, 3), "Skin");
    EXPECT_EQ(list.surface(0), "Spray");
    EXPECT_EQ(list.surface(1), "Skin");
    // The table starts with the empty name, and "Spray" now follows it directly: names are entered
    // in order of first use since the clear.
    EXPECT_EQ(list.surfaceNames(), (std::vector<std::string>{"", "Spray", "Skin"}));
    EXPECT_EQ(list.usedSurfaces(), (std::vector<std::string>{"Spray", "Skin"}));
}

// Values may come in any order, but walking them gives ascending points, each once. A second value
// for a point replaces the first, and the first value given fixes the dimension: after {1, 2} for
// point 0, the single float for point 1 is dropped and point 2 is still taken.
TEST(PointValues, InOrderAndScatteredValuesReadTheSame) {
    struct Case {
        const char *what;
        // In the order of the calls; held, below, is in the order of the walk.
        std::vector<std::pair<std::uint32_t, std::vector<float>>> given;
        std::vector<std::pair<std::uint32_t, std::vector<float>>> held;
    };
    const Case cases[] = {
        {"in point order", {{0, {1, 2}}, {1, {3, 4}}, {2, {5, 6}}}, {{0, {1, 2}}, {1, {3, 4}}, {2, {5, 6}}}},
        {"a gap", {{0, {1, 2}}, {2, {5, 6}}}, {{0, {1, 2}}, {2, {5, 6}}}},
        {"backwards", {{2, {5, 6}}, {0, {1, 2}}}, {{0, {1, 2}}, {2, {5, 6}}}},
        {"a point set twice", {{0, {1, 2}}, {1, {3, 4}}, {0, {7, 8}}}, {{0, {7, 8}}, {1, {3, 4}}}},
        {"dimension 0: points without values", {{0, {}}, {1, {}}, {3, {}}}, {{0, {}}, {1, {}}, {3, {}}}},
        {"a value of another dimension ignored", {{0, {1, 2}}, {1, {3}}, {2, {5, 6}}}, {{0, {1, 2}}, {2, {5, 6}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PointValues values;
        // For dimension 0 the vector is empty and its data pointer may be null, so set must not
        // read through it.
        for (const auto &[point, v] : c.given)
            values.set(point, v.data(), static_cast<int>(v.size()));
        std::vector<std::pair<std::uint32_t, std::vector<float>>> walked;
        for (const auto &entry : values)
            walked.push_back(entry);
        EXPECT_EQ(walked, c.held);
        EXPECT_EQ(values.size(), c.held.size());
        // Two ways to ask for one point have to agree. Point 1 is absent in the gap case and
        // present in the dimension 0 case, where there are no floats to point at and find still
        // must not look like a miss.
        EXPECT_EQ(values.find(1) != nullptr, values.count(1) == 1);
        EXPECT_EQ(values.find(9), nullptr);
    }
}

// Each step adds one polygon, or a run of polygons of one size, and may tag a
// range; the list reads the same as the same polygons added one by one.
TEST(PolygonList, RunsReadBackAsThePolygonsAddedOneByOne) {
    struct Step {
        std::string type;
        // Corners per polygon, the same for the whole run.
        std::size_t size;
        std::vector<std::int32_t> places;  // a run when it holds more than one polygon
        std::string surface;               // "": the run is left untagged
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    // Each case puts a run beside something of another size, type or surface, before it or after
    // it, because that is where a run can no longer simply extend what is stored.
    const Case cases[] = {
        {"one run of triangles, tagged whole", {{"FACE", 3, {0, 1, 2, 2, 1, 3}, "Skin"}}},
        {"a run after a quad", {{"FACE", 4, {0, 1, 3, 2}, "A"}, {"FACE", 3, {0, 1, 2, 1, 2, 3}, ""}}},
        {"a quad after a run", {{"FACE", 3, {0, 1, 2, 1, 2, 3}, ""}, {"FACE", 4, {0, 1, 3, 2}, "A"}}},
        {"a run after a tagged triangle", {{"FACE", 3, {0, 1, 2}, "A"}, {"FACE", 3, {1, 2, 3, 2, 3, 0}, "B"}}},
        {"runs of two types", {{"FACE", 3, {0, 1, 2, 1, 2, 3}, "A"}, {"PTCH", 4, {0, 1, 3, 2, 3, 2, 1, 0}, "A"}}},
        {"empty polygons", {{"FACE", 0, {}, ""}, {"FACE", 3, {0, 1, 2, 1, 2, 3}, "A"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PolygonList runs;
        PolygonList single;
        for (const Step &step : c.steps) {
            // An empty polygon has no places to count, and dividing by its size would be a
            // division by zero, so it stands for one polygon. Otherwise six places of size 3 make
            // two.
            const std::size_t count = step.size == 0 ? 1 : step.places.size() / step.size;
            // Taken before the run is added, when the size is still the place its first polygon
            // will get; the range tag below starts there.
            const std::size_t first = runs.size();
            // The last argument is the number of points the places may name, so 0 to 3 are
            // accepted here.
            ASSERT_TRUE(runs.addRun(fourccCode(step.type), step.size, count, step.places.data(), 4));
            if (!step.surface.empty())
                runs.setSurfaceRange(first, count, step.surface);
            for (std::size_t p = 0; p < count; ++p) {
                PolygonModel polygon{step.type, {}, step.surface};
                // Polygon p has its corners at p * size onwards: for size 3, polygon 1 reads
                // places 3, 4 and 5.
                for (std::size_t k = 0; k < step.size; ++k)
                    polygon.points.push_back(static_cast<std::uint32_t>(step.places[p * step.size + k]));
                single.push_back(polygon);
            }
        }
        ASSERT_EQ(runs.size(), single.size());
        for (std::size_t i = 0; i < single.size(); ++i) {
            EXPECT_EQ(runs[i].type, single[i].type) << i;
            EXPECT_EQ(runs.corners(i), single.corners(i)) << i;
            EXPECT_EQ(runs.surface(i), single.surface(i)) << i;
        }
        // The order of the names counts as well, so tagging a range must enter names as tagging
        // one by one does.
        EXPECT_EQ(runs.usedSurfaces(), single.usedSurfaces());
    }
}

// A run is taken whole or not at all. With four points the largest valid place is 3, so the 4 at
// the end of the first run fails it although its first triangle is sound; the second run has a -1,
// which must not pass as a large unsigned number.
TEST(PolygonList, ARunNamingAMissingPointAddsNothing) {
    PolygonList list{{"FACE", {0, 1, 2}, "A"}};
    for (const std::vector<std::int32_t> &places :
         {std::vector<std::int32_t>{0, 1, 2, 1, 2, 4}, std::vector<std::int32_t>{0, -1, 2, 1, 2, 3}}) {
        // Both runs go to the same list, so anything left behind by the first refusal would show
        // in the second round.
        EXPECT_FALSE(list.addRun(fourccCode("FACE"), 3, 2, places.data(), 4));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.corners(0), (std::vector<std::uint32_t>{0, 1, 2}));
        EXPECT_EQ(list.surface(0), "A");
    }
}

TEST(PointValues, RunsReadAsTheSameValuesSetOneByOne) {
    // Interleaved records of five floats, the map's two values at the front.
    const std::vector<float> records = {1, 2, 9, 9, 9, 3, 4, 9, 9, 9, 5, 6, 9, 9, 9};
    // Counted in bytes, not floats: 5 * 4 = 20 with four-byte floats, so point 2 is read from byte
    // 40, which holds the 5 and the 6.
    const std::size_t stride = 5 * sizeof(float);
    PointValues run;
    run.setRun(0, 3, records.data(), stride, 2);
    PointValues single;
    for (std::uint32_t i = 0; i < 3; ++i)
        single.set(i, records.data() + 5 * i, 2);
    // The two sets were filled by different calls, so equality has to rest on points and values
    // and not on how they are stored.
    EXPECT_TRUE(run == single);
    EXPECT_EQ(run.at(2), (std::vector<float>{5, 6}));

    // Stride 0: every point the same; a run after a gap goes point by point.
    const float zero = 0.0f;
    // The first run has a single float behind its pointer, so the source must not advance. The
    // second starts at point 4 while points 2 and 3 have nothing; it steps one float at a time and
    // gives 1 to point 4 and 2 to point 5.
    PointValues weights;
    weights.setRun(0, 2, &zero, 0, 1);
    weights.setRun(4, 2, records.data(), sizeof(float), 1);
    std::vector<std::pair<std::uint32_t, std::vector<float>>> walked;
    for (const auto &entry : weights)
        walked.push_back(entry);
    EXPECT_EQ(walked,
              (std::vector<std::pair<std::uint32_t, std::vector<float>>>{{0, {0}}, {1, {0}}, {4, {1}}, {5, {2}}}));
}

// The record's operations take what is sound and refuse what names a point,
// polygon or map the load never made.
TEST(ObjectImportBuilder, OperationsRefuseWhatTheLoadNeverMade) {
    ObjectImportBuilder builder("frame.bin");
    KhObjectImport &r = *builder.record();
    // The record's functions are plain function pointers, so each of the calls below passes this
    // back as its first argument to reach the builder.
    void *data = r.data;
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    KhPointId points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = r.point(data, positions[i]);
    const float weight = 0.5f;
    // First refusal: no map has been begun, so the value has nowhere to go.
    r.vertexMapValue(data, points[0], &weight);  // before any map
    r.vertexMap(data, KH_VMAP_WEIGHT, 1, "w");
    for (KhPointId point : points)
        r.vertexMapValue(data, point, &weight);
    const KhPointId triangle[3] = {points[0], points[1], points[2]};
    // Two good corners and one identifier that no call returned.
    const KhPointId unknown[3] = {points[2], points[1], reinterpret_cast<KhPointId>(std::uintptr_t{99})};
    const KhPolygonId made = r.polygon(data, KH_POLYGON_FACE, 0, 3, triangle);
    ASSERT_NE(made, nullptr);
    // One bad corner refuses the whole polygon; the single polygon counted below shows that its
    // good corners were not kept either.
    EXPECT_EQ(r.polygon(data, KH_POLYGON_FACE, 0, 3, unknown), nullptr);
    // Four points were made and 5 is none of their identifiers. The next line does the same with a
    // polygon.
    r.vertexMapValue(data, reinterpret_cast<KhPointId>(std::uintptr_t{5}), &weight);
    r.polygonTag(data, reinterpret_cast<KhPolygonId>(std::uintptr_t{2}), KH_POLYGON_TAG_SURFACE, "Skin");
    r.polygonTag(data, made, KH_POLYGON_TAG_SURFACE, "Skin");
    // The four are the value before any map, the polygon with an unknown corner, the value for an
    // unknown point and the tag for an unknown polygon.
    EXPECT_EQ(builder.rejected(), 4);

    const ObjectGeometry &g = builder.geometry();
    ASSERT_EQ(g.points.size(), 4u);
    EXPECT_EQ(g.points[3], (std::array<float, 3>{1, 1, 0}));
    ASSERT_EQ(g.vmaps.size(), 1u);
    // One value per point, so the two refused values left no trace in the map.
    EXPECT_EQ(g.vmaps[0].values.size(), 4u);
    ASSERT_EQ(g.polygons.size(), 1u);
    EXPECT_EQ(g.polygons.corners(0), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(g.polygons.surface(0), "Skin");
}

// Loaders may tag from one buffer whose text changes between calls, to a
// longer name, a shorter one or one that starts the same: each polygon keeps
// the name it was given.
TEST(ObjectImportBuilder, TagsFromOneRewrittenBufferKeepEachName) {
    ObjectImportBuilder builder("frame.bin");
    KhObjectImport &r = *builder.record();
    void *data = r.data;
    const float origin[3] = {0, 0, 0};
    // Three separate points at one place: equal positions still give points of their own, and the
    // polygons here need nothing more.
    const KhPointId triangle[3] = {r.point(data, origin), r.point(data, origin), r.point(data, origin)};
    // The order is the test. "Skin" twice is a true repeat, "SkinDeep" begins with the name before
    // it, "Ski" is the beginning of both, and the empty name is followed by one seen earlier.
    // Remembering the buffer's address alone would give all eight polygons the first name, and
    // comparing just the shorter length would mix up the first four.
    const std::vector<std::string> names = {"Skin", "Skin", "SkinDeep", "Ski", "", "Skin", "Sea", "Sea"};
    std::vector<KhPolygonId> polygons;
    // All polygons exist before the first tag, so tags reach back to earlier polygons and not just
    // to the newest.
    for (std::size_t i = 0; i < names.size(); ++i)
        polygons.push_back(r.polygon(data, KH_POLYGON_FACE, 0, 3, triangle));
    // Room for the longest name, eight letters and the terminator.
    char tag[16];
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::snprintf(tag, sizeof tag, "%s", names[i].c_str());
        r.polygonTag(data, polygons[i], KH_POLYGON_TAG_SURFACE, tag);
    }
    EXPECT_EQ(builder.rejected(), 0);
    const ObjectGeometry &g = builder.geometry();
    ASSERT_EQ(g.polygons.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(g.polygons.surface(i), names[i]) << i;
    // Each name once, in order of first use; the untagged polygon adds none.
    EXPECT_EQ(g.polygons.usedSurfaces(), (std::vector<std::string>{"Skin", "SkinDeep", "Ski", "Sea"}));
}

// A surface's size counts its whole "SURF" body, both names padded to even
// lengths included: what is left is the data handed over.
TEST(ObjectImportBuilder, SurfacesKeepTheBytesAfterTheirNames) {
    struct Case {
        const char *what;
        const char *name, *source;
        int size;
        std::size_t kept;
    } const cases[] = {
        {"odd names, one pad byte each", "Skin", "Skin", 6 + 6 + 8, 8},
        {"even names", "Sea", "Sky", 4 + 4 + 6, 6},
        {"names only", "Default", "Default", 0, 0},
        {"a size short of the names", "Surface", "", 5, 0},
    };
    // As many bytes as the largest case keeps, so a length worked out too long would read past the
    // array.
    unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ObjectImportBuilder builder("frame.bin");
        KhObjectImport &r = *builder.record();
        r.surface(r.data, c.name, c.source, c.size, bytes);
        ASSERT_EQ(builder.geometry().surfaces.size(), 1u);
        const SurfaceDefinition &s = builder.geometry().surfaces[0];
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.source, c.source);
        EXPECT_EQ(s.data, std::vector<unsigned char>(bytes, bytes + c.kept));
    }
}

// Images take no record data: they go to the load under way, and without
// one nothing loads.
TEST(ObjectImportBuilder, ImagesGoToTheLoadUnderWay) {
    // Declared outside the block so that it can still be called when no builder is left.
    void *(*loadImage)(const char *) = nullptr;
    {
        ObjectImportBuilder first("a.bin");
        loadImage = first.record()->loadImage;
        ASSERT_NE(loadImage, nullptr);
        EXPECT_NE(loadImage("one.png"), nullptr);
        {
            // A second load begun inside the first takes over the images until it ends; its
            // destructor must hand them back to the first.
            ObjectImportBuilder inner("b.bin");
            EXPECT_NE(loadImage("two.png"), nullptr);
            EXPECT_EQ(inner.geometry().images, (std::vector<std::string>{"two.png"}));
        }
        EXPECT_NE(loadImage("three.png"), nullptr);
        // "two.png" is missing because it went to the inner load, and "three.png" is here because
        // the outer one is current again.
        EXPECT_EQ(first.geometry().images, (std::vector<std::string>{"one.png", "three.png"}));
    }
    // The function outlives the builder it came from and must find by itself that no load is
    // running.
    EXPECT_EQ(loadImage("four.png"), nullptr);
}

}  // namespace

// The host's flat geometry storage: polygons of mixed sizes, types and
// surfaces read back as they were added, whichever compact form they sit in;
// vertex map values given in point order or scattered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/object_geometry.h"

using namespace kestrano::headless;

namespace {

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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PolygonList list;
        for (const Added &a : c.polygons) {
            PolygonModel polygon{a.type, {}, a.surface};
            for (std::uint32_t corner : a.corners)
                polygon.points.push_back(corner);
            list.push_back(polygon);
        }
        ASSERT_EQ(list.size(), c.polygons.size());
        for (std::size_t i = 0; i < c.polygons.size(); ++i) {
            EXPECT_EQ(list[i].type, c.polygons[i].type) << i;
            EXPECT_EQ(list.corners(i), c.polygons[i].corners) << i;
            EXPECT_EQ(list.surface(i), c.polygons[i].surface) << i;
        }
    }
}

TEST(PolygonList, RetaggingAndDefaultSurfaceChangeOnlyWhatTheyName) {
    PolygonList list{{"FACE", {0, 1, 2}, ""}, {"FACE", {1, 2, 3}, "Water"}, {"FACE", {2, 3, 0}, ""}};
    list.setSurface(1, "Skin");
    list.defaultSurface("Default");
    EXPECT_EQ(list.surface(0), "Default");
    EXPECT_EQ(list.surface(1), "Skin");
    EXPECT_EQ(list.surface(2), "Default");
    // "Water" is in the name table but on no polygon any more.
    EXPECT_EQ(list.usedSurfaces(), (std::vector<std::string>{"Default", "Skin"}));

    PolygonList uniform{{"FACE", {0, 1, 2}, ""}, {"FACE", {1, 2, 3}, ""}};
    uniform.defaultSurface("Default");
    EXPECT_EQ(uniform.surface(1), "Default");
    EXPECT_EQ(uniform.usedSurfaces(), std::vector<std::string>{"Default"});
    uniform.setSurface(0, "Skin");
    EXPECT_EQ(uniform.surface(0), "Skin");
    EXPECT_EQ(uniform.surface(1), "Default");

    PolygonList none;
    none.defaultSurface("Default");
    EXPECT_TRUE(none.usedSurfaces().empty());
}

TEST(PolygonList, AClearedListRemembersNoNameOfItsLastFill) {
    // A replaced object's next frame is built in the last one's memory.
    PolygonList list{{"FACE", {0, 1, 2}, "Water"}, {"FACE", {1, 2, 3}, "Foam"}, {"FACE", {2, 3, 0}, "Spray"}};
    list.clear();
    const std::uint32_t triangle[3] = {0, 1, 2};
    list.setSurface(list.add(0, triangle, 3), "Spray");
    list.setSurface(list.add(0, triangle, 3), "Skin");
    EXPECT_EQ(list.surface(0), "Spray");
    EXPECT_EQ(list.surface(1), "Skin");
    EXPECT_EQ(list.surfaceNames(), (std::vector<std::string>{"", "Spray", "Skin"}));
    EXPECT_EQ(list.usedSurfaces(), (std::vector<std::string>{"Spray", "Skin"}));
}

TEST(PointValues, InOrderAndScatteredValuesReadTheSame) {
    struct Case {
        const char *what;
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
        for (const auto &[point, v] : c.given)
            values.set(point, v.data(), static_cast<int>(v.size()));
        std::vector<std::pair<std::uint32_t, std::vector<float>>> walked;
        for (const auto &entry : values)
            walked.push_back(entry);
        EXPECT_EQ(walked, c.held);
        EXPECT_EQ(values.size(), c.held.size());
        EXPECT_EQ(values.find(1) != nullptr, values.count(1) == 1);
        EXPECT_EQ(values.find(9), nullptr);
    }
}

}  // namespace

/*
 * Checks how keyed motion turns into values over time and how those values become a matrix. Keys
 * are made from a full set of values at one time, read back per channel or blended at a time in
 * between. The matrix tests then apply the result to single points, where a wrong sign or order of
 * steps shows at once.
 */
#include "headless/item_motion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace kestrano::headless {
namespace {

using Triple = std::array<double, 3>;

// Scale defaults to 1, not 0, so a case that leaves it out does not collapse its points to the
// pivot.
MotionValues placed(Triple position, Triple rotation = {}, Triple scale = {1, 1, 1}, Triple pivot = {}) {
    MotionValues v;
    v.position = position;
    v.rotation = rotation;
    v.scale = scale;
    v.pivot = pivot;
    return v;
}

TEST(ItemMotion, ChannelsFollowTheirKeysLinearly) {
    ItemMotion motion;
    motion.createKey(1.0, placed({0, 10, 0}));
    motion.createKey(2.0, placed({4, 10, -2}, {170, 0, 0}));
    motion.createKey(3.0, placed({4, 10, -2}, {190, 0, 0}, {2, 2, 2}));
    struct Case {
        double time;
        Triple position;
        double heading;
        double scale;
    };
    // Halfway from 1 to 2, X goes from 0 to 4 and gives 2, and the heading from 0 to 170 gives 85.
    // Before the first key and after the last, the nearest key's value holds.
    const Case cases[] = {
        {0.0, {0, 10, 0}, 0, 1},    {1.0, {0, 10, 0}, 0, 1},      {1.5, {2, 10, -1}, 85, 1},
        {2.0, {4, 10, -2}, 170, 1}, {2.5, {4, 10, -2}, 180, 1.5}, {9.0, {4, 10, -2}, 190, 2},
    };
    for (const Case &c : cases) {
        // The 99s are the values used by channels without keys. Every channel has keys here, so
        // none may show.
        const MotionValues v = motion.at(c.time, placed({99, 99, 99}));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v.position[k], c.position[k], 1e-12) << c.time;
        EXPECT_NEAR(v.rotation[0], c.heading, 1e-12) << c.time << ": keys past 180 are not wrapped";
        EXPECT_NEAR(v.scale[1], c.scale, 1e-12) << c.time;
    }
    EXPECT_EQ(motion.keys(0), (std::vector<MotionKey>{{1, 0}, {2, 4}, {3, 4}}));
    EXPECT_EQ(motion.keys(3), (std::vector<MotionKey>{{1, 0}, {2, 170}, {3, 190}}));
}

TEST(ItemMotion, WithoutKeysTheValuesStay) {
    const ItemMotion none;
    EXPECT_FALSE(none.hasKeys());
    const MotionValues v = none.at(5.0, placed({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}));
    EXPECT_EQ(v.position, (Triple{1, 2, 3}));
    EXPECT_EQ(v.rotation, (Triple{4, 5, 6}));
    EXPECT_EQ(v.scale, (Triple{7, 8, 9}));
    EXPECT_EQ(v.pivot, (Triple{1, 1, 1}));
}

TEST(ItemMotion, KeysAreReplacedAndDeletedByTime) {
    ItemMotion motion;
    motion.createKey(1.0, placed({}, {}, {2, 2, 2}));
    // Times this close count as the same key, so the second call replaces the first.
    motion.createKey(1.0 + 1e-12, placed({}, {}, {3, 3, 3}));
    ASSERT_EQ(motion.keys(6).size(), 1u);
    EXPECT_EQ(motion.keys(6)[0].second, 3);
    motion.createKey(2.0, placed({}));
    EXPECT_FALSE(motion.deleteKey(1.5));
    EXPECT_TRUE(motion.deleteKey(1.0));
    // A key is created and deleted in all channels together, so each must have exactly one left.
    for (int c = 0; c < kMotionChannels; ++c)
        EXPECT_EQ(motion.keys(c).size(), 1u) << motionChannelName(c);
    EXPECT_TRUE(motion.deleteKey(2.0));
    EXPECT_FALSE(motion.hasKeys());
}

TEST(ItemMotion, TheMatrixMovesScalesTurnsAndKeepsThePivot) {
    struct Case {
        MotionValues values;
        Triple point;
        Triple moved;
    };
    // In the last case the point is the pivot itself: its offset is zero, so scaling and turning
    // leave it alone and it lands on the position, (5, 0, 0).
    const Case cases[] = {
        {placed({1, 2, 3}), {1, 0, 0}, {2, 2, 3}},
        {placed({}, {90, 0, 0}), {0, 0, 1}, {1, 0, 0}},
        {placed({}, {0, 90, 0}), {0, 0, 1}, {0, -1, 0}},
        {placed({}, {0, 0, 90}), {1, 0, 0}, {0, 1, 0}},
        {placed({}, {}, {2, 3, 4}), {1, 1, 1}, {2, 3, 4}},
        {placed({5, 0, 0}, {90, 0, 0}, {2, 2, 2}, {0, 0, 1}), {0, 0, 1}, {5, 0, 0}},
    };
    for (const Case &c : cases) {
        const std::array<double, 16> m = motionMatrix(c.values);
        EXPECT_EQ(m[12], 0);
        EXPECT_EQ(m[15], 1);
        // The matrix is stored row by row, with the translation at indexes 3, 7 and 11.
        for (int r = 0; r < 3; ++r) {
            const double x =
                m[4 * r] * c.point[0] + m[4 * r + 1] * c.point[1] + m[4 * r + 2] * c.point[2] + m[4 * r + 3];
            EXPECT_NEAR(x, c.moved[r], 1e-12) << r;
        }
    }
    // A parent turned 90 about y, an item 1 along its parent's z: at +x.
    const auto world = multiplyMatrices(motionMatrix(placed({10, 0, 0}, {90, 0, 0})), motionMatrix(placed({0, 0, 1})));
    EXPECT_NEAR(world[3], 11, 1e-12);
    EXPECT_NEAR(world[11], 0, 1e-12);
    EXPECT_EQ(motionChannelName(0), "Position.X");
    EXPECT_EQ(motionChannelName(5), "Rotation.B");
    EXPECT_EQ(motionChannelName(11), "Pivot.Z");
    // An index past the last channel gives an empty name.
    EXPECT_EQ(motionChannelName(12), "");
}

}  // namespace
}  // namespace kestrano::headless

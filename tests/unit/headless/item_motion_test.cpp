#include "headless/item_motion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace kestrano::headless {
namespace {

using Triple = std::array<double, 3>;

TEST(ItemMotion, ChannelsFollowTheirKeysLinearly)
{
    ItemMotion motion;
    motion.setPosition({0, 10, 0});
    motion.createKey(1.0);
    motion.setPosition({4, 10, -2});
    motion.setRotation({170, 0, 0});
    motion.createKey(2.0);
    motion.setRotation({190, 0, 0});
    motion.createKey(3.0);
    struct Case {
        double time;
        Triple position;
        double heading;
    };
    const Case cases[] = {
        {0.0, {0, 10, 0}, 0},  {1.0, {0, 10, 0}, 0},   {1.5, {2, 10, -1}, 85},
        {2.0, {4, 10, -2}, 170}, {2.5, {4, 10, -2}, 180}, {9.0, {4, 10, -2}, 190},
    };
    for (const Case &c : cases) {
        motion.sceneMoved(c.time);
        const MotionValues v = motion.at(c.time);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v.position[k], c.position[k], 1e-12) << c.time;
        EXPECT_NEAR(v.rotation[0], c.heading, 1e-12) << c.time << ": keys past 180 are not wrapped";
        EXPECT_EQ(v.scale, (Triple{1, 1, 1}));
    }
    EXPECT_EQ(motion.keys(0), (std::vector<MotionKey>{{1, 0}, {2, 4}, {3, 4}}));
    EXPECT_EQ(motion.keys(3), (std::vector<MotionKey>{{1, 0}, {2, 170}, {3, 190}}));
}

TEST(ItemMotion, SetValuesShowUntilTheSceneMoves)
{
    ItemMotion motion;
    motion.setPosition({1, 1, 1});
    motion.createKey(0.0);
    motion.setPosition({5, 5, 5});
    EXPECT_EQ(motion.at(0.0).position, (Triple{5, 5, 5})) << "set at the current time, not yet keyed";
    motion.sceneMoved(0.5);
    EXPECT_EQ(motion.at(0.5).position, (Triple{1, 1, 1})) << "the key takes over";

    ItemMotion unkeyed;
    unkeyed.setPivot({0, 2, 0});
    unkeyed.sceneMoved(3.0);
    EXPECT_EQ(unkeyed.at(3.0).pivot, (Triple{0, 2, 0})) << "a channel without keys keeps its value";
}

TEST(ItemMotion, KeysAreReplacedAndDeletedByTime)
{
    ItemMotion motion;
    motion.setScale({2, 2, 2});
    motion.createKey(1.0);
    motion.setScale({3, 3, 3});
    motion.createKey(1.0 + 1e-12);
    ASSERT_EQ(motion.keys(6).size(), 1u);
    EXPECT_EQ(motion.keys(6)[0].second, 3);
    motion.createKey(2.0);
    EXPECT_FALSE(motion.deleteKey(1.5));
    EXPECT_TRUE(motion.deleteKey(1.0));
    for (int c = 0; c < kMotionChannels; ++c)
        EXPECT_EQ(motion.keys(c).size(), 1u) << motionChannelName(c);
}

TEST(ItemMotion, TheMatrixMovesScalesTurnsAndKeepsThePivot)
{
    struct Case {
        MotionValues values;
        Triple point;
        Triple moved;
    };
    const Case cases[] = {
        {{{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, {1, 0, 0}, {2, 2, 3}},
        {{{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 0}}, {0, 0, 1}, {1, 0, 0}},
        {{{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}}, {0, 0, 1}, {0, -1, 0}},
        {{{0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}},
        {{{0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {0, 0, 0}}, {1, 1, 1}, {2, 3, 4}},
        {{{5, 0, 0}, {90, 0, 0}, {2, 2, 2}, {0, 0, 1}}, {0, 0, 1}, {5, 0, 0}},
    };
    for (const Case &c : cases) {
        const std::array<double, 16> m = motionMatrix(c.values);
        EXPECT_EQ(m[12], 0);
        EXPECT_EQ(m[15], 1);
        for (int r = 0; r < 3; ++r) {
            const double x = m[4 * r] * c.point[0] + m[4 * r + 1] * c.point[1] + m[4 * r + 2] * c.point[2] + m[4 * r + 3];
            EXPECT_NEAR(x, c.moved[r], 1e-12) << r;
        }
    }
    EXPECT_EQ(motionChannelName(0), "Position.X");
    EXPECT_EQ(motionChannelName(5), "Rotation.B");
    EXPECT_EQ(motionChannelName(11), "Pivot.Z");
    EXPECT_EQ(motionChannelName(12), "");
}

} // namespace
} // namespace kestrano::headless

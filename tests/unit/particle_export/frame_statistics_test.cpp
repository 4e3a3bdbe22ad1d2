// The header's statistics triples: minimum, maximum and average as the
// exported files have always carried them.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "particle_export/frame_statistics.h"

namespace kestrano::particle_export {
namespace {

// The triples are ordered minimum, maximum, average; for 1, 2, 3, 6 that is 1, 6 and 12 / 4 = 3.
TEST(FrameStatistics, MinimumMaximumAndAverageFromTheFirstValue) {
    struct Case {
        const char *label;
        std::vector<float> values;
        std::array<float, 3> expected;
    };
    // With no values this triple comes back unchanged. Its numbers must not leak into the other
    // results.
    const std::array<float, 3> empty = {7, 8, 9};
    const Case cases[] = {
        {"no values", {}, empty},          {"one value", {4}, {4, 4, 4}},   {"rising", {1, 2, 3, 6}, {1, 6, 3}},
        {"falling", {6, 3, 0}, {0, 6, 3}}, {"mixed", {5, 1, 9}, {1, 9, 5}}, {"negative", {-2, -8, 4}, {-8, 4, -2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(frameStatistics(c.values, empty), c.expected) << c.label;
}

TEST(FrameStatistics, SpeedIsTheVelocitysLength) {
    // The first three numbers are the velocity and the fourth the expected length: (-1, -2, 2)
    // gives the root of 9, which is 3.
    const float cases[][4] = {{3, 4, 0, 5}, {0, 0, 0, 0}, {-1, -2, 2, 3}, {1e-3f, 0, 0, 1e-3f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(speedOf(c), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

}  // namespace
}  // namespace kestrano::particle_export

/*
 * Checks which items of a frame are kept when only a percentage is wanted. selectLevelOfDetail
 * gives the number kept, whether anything is thinned out and, only when it is, the positions to
 * keep. An empty list can therefore mean all or none, and a caller has to look at thinning and
 * kept to know which.
 */
#include "core/level_of_detail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kestrano::core::LevelOfDetailSelection;
using kestrano::core::selectLevelOfDetail;

TEST(LevelOfDetail, SelectionTable) {
    struct Case {
        std::int32_t total;
        float percent;
        std::int32_t kept;
        bool thinning;
        std::vector<std::int32_t> positions;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The number kept is rounded down: 33% of 3 is 0.99 and keeps none, 34% is 1.02 and keeps one.
    // Percentages above 100 and not-a-number keep everything, while negative percentages or totals
    // keep nothing.
    const Case cases[] = {
        {10, 100.0f, 10, false, {}},  {10, 250.0f, 10, false, {}},
        {10, nan, 10, false, {}},     {10, 50.0f, 5, true, {0, 2, 4, 6, 8}},
        {10, 25.0f, 2, true, {2, 6}}, {3, 33.0f, 0, false, {}},
        {3, 34.0f, 1, true, {0}},     {10, 0.0f, 0, false, {}},
        {10, -50.0f, 0, false, {}},   {10, 99.0f, 9, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 50.0f, 0, false, {}},     {0, 100.0f, 0, false, {}},
        {-5, 100.0f, 0, false, {}},   {-5, 50.0f, 0, false, {}},
    };
    for (const Case &c : cases) {
        const LevelOfDetailSelection s = selectLevelOfDetail(c.total, c.percent);
        EXPECT_EQ(s.kept, c.kept) << c.percent << "% of " << c.total;
        EXPECT_EQ(s.thinning, c.thinning) << c.percent << "% of " << c.total;
        EXPECT_EQ(s.positions, c.positions) << c.percent << "% of " << c.total;
    }
}

TEST(LevelOfDetail, ThinnedPositionsAscendWithinTheFrame) {
    for (const std::int32_t total : {1, 7, 100, 1013, 65536})
        for (const float percent : {0.5f, 1.0f, 10.0f, 33.3f, 50.0f, 66.6f, 99.9f}) {
            const LevelOfDetailSelection s = selectLevelOfDetail(total, percent);
            // The expected count repeats the single precision arithmetic in the same order,
            // because multiplying before dividing could round to another whole number.
            const auto kept = static_cast<std::int32_t>(static_cast<float>(total) * (percent / 100.0f));
            ASSERT_EQ(s.kept, kept) << percent << "% of " << total;
            ASSERT_EQ(s.positions.size(), static_cast<std::size_t>(s.kept));
            for (std::size_t i = 0; i < s.positions.size(); ++i) {
                ASSERT_GE(s.positions[i], 0);
                ASSERT_LT(s.positions[i], total);
                if (i) {
                    // Strictly ascending positions mean that no item is taken twice and that a
                    // reader can go through the file forwards.
                    ASSERT_LT(s.positions[i - 1], s.positions[i]) << percent << "% of " << total << " at " << i;
                }
            }
        }
}

TEST(LevelOfDetail, LargestTotalKeepsAllWithoutAList) {
    // As a float this total rounds up to 2^31, which no longer fits the 32-bit count, so keeping
    // all has to use the integer itself. A list of positions would take about 8 GB.
    const LevelOfDetailSelection s = selectLevelOfDetail(std::numeric_limits<std::int32_t>::max(), 100.0f);
    EXPECT_EQ(s.kept, std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(s.thinning);
    EXPECT_TRUE(s.positions.empty());
}

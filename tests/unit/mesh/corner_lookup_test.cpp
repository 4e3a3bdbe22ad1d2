/*
 * Checks CornerLookup, an index built from a point table, against searchPointTable, the plain
 * search over that same table. Small hand-written tables pin both to fixed answers. A larger
 * shuffled table then uses the plain search as the reference, so the second test relies on the
 * first for its expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "mesh_format/corner_lookup.h"

namespace kestrano::mesh {
namespace {

// The index answers what the plain search answers, for every identifier
// asked about: listed once, listed twice (the first), not listed (0), and
// outside the mesh's points.
TEST(CornerLookup, AnswersAsThePlainSearchDoes) {
    // An answer of 0 means either the first entry or not listed: with table {4}, asking for 4 and
    // asking for 0 both give 0.
    struct Case {
        const char *what;
        std::vector<std::int32_t> table;
        std::int32_t points;
        std::vector<std::int32_t> asked;
        std::vector<std::int32_t> answers;
    } cases[] = {
        {"in order", {0, 1, 2, 3}, 4, {3, 0, 2}, {3, 0, 2}},
        {"patch points left out", {0, 2, 4}, 6, {4, 1, 5, 2}, {2, 0, 0, 1}},
        {"listed twice", {5, 1, 5, 1}, 6, {5, 1}, {0, 1}},
        {"outside the points", {0, 9, -3, 9}, 2, {9, -3, 7, -1}, {1, 2, 0, 0}},
        {"empty table", {}, 3, {0, 2}, {0, 0}},
        {"no points", {4}, 0, {4, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CornerLookup lookup(c.table, c.points);
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(searchPointTable(c.table, c.asked[i]), c.answers[i]) << c.asked[i];
            EXPECT_EQ(lookup.indexOf(c.asked[i]), c.answers[i]) << c.asked[i];
        }
    }
}

TEST(CornerLookup, ShuffledTableWithRepeatsMatchesThePlainSearchEverywhere) {
    std::mt19937 random(7);
    std::vector<std::int32_t> table;
    constexpr std::int32_t kPoints = 300;
    // This leaves out 43 multiples of 7, and the 40 random draws below cannot bring them all back.
    for (std::int32_t p = 0; p < kPoints; ++p)
        if (p % 7 != 0)  // some points never listed
            table.push_back(p);
    for (int repeat = 0; repeat < 40; ++repeat)
        table.push_back(static_cast<std::int32_t>(random() % kPoints));
    std::shuffle(table.begin(), table.end(), random);
    const CornerLookup lookup(table, kPoints);
    // Starts and ends two identifiers outside the points, at -2 and 301.
    for (std::int32_t p = -2; p < kPoints + 2; ++p)
        EXPECT_EQ(lookup.indexOf(p), searchPointTable(table, p)) << p;
}

}  // namespace
}  // namespace kestrano::mesh

/*
 * Compares formatFixed with printf's "%f", which gives six decimals, over signed, tiny, huge and
 * non-finite values.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace kestrano::core {
namespace {

TEST(NumberText, FixedMatchesPrintfInTheCLocale) {
    const double values[] = {
        0.0,    -0.0, 0.1,       -0.25, 1.0 / 3.0, 5e-7, 4.9e-7, 2.5e-6, 123456789.125, 1e20, -3.4028234663852886e38,
        1e-300, 0.1f, 7.0000005f};
    for (const double v : values) {
        // The largest doubles have 309 digits before the point; with sign, point, decimals and
        // terminator they still fit in 400.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", v);
        EXPECT_EQ(formatFixed(v), expected) << v;
    }
}

TEST(NumberText, NonFiniteValuesPrintAsPrintfDoes) {
    EXPECT_EQ(formatFixed(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(formatFixed(std::numeric_limits<double>::quiet_NaN()), "nan");
}

}  // namespace
}  // namespace kestrano::core

/*
 * Checks the two steps that turn SD rotation matrices into heading, pitch and bank keys in
 * degrees. sdKeyAngles takes the angles out of a matrix together with its scale, and
 * SdAngleUnwrapper then shifts each angle by whole turns so that it continues from the one before.
 * The unwrapper remembers earlier angles, so keys must reach it in time order.
 */
#include "sd/sd_key_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/sd_anim_files.h"

using namespace kestrano::sd;
using kestrano::testing::rotated;

TEST(SdKeyAngles, UnwrappingKeepsTurnsRunningPast180) {
    struct Case {
        const char *label;
        std::vector<double> raw;
        std::vector<double> keyed;
    };
    // A raw step of more than 180 degrees either way is taken as a wrap. In the two-turn row, 170
    // to -170 is a step of -340, which becomes +20 and gives 190; -10 to 170 is exactly +180 and
    // is kept, giving 530.
    const Case cases[] = {
        {"rising through +180", {170, 179, -179, -170}, {170, 179, 181, 190}},
        {"falling through -180", {-170, -179, 179, 170}, {-170, -179, -181, -190}},
        {"no wrap keeps the raw angles", {10, 20, 15, 5, -30}, {10, 20, 15, 5, -30}},
        {"two turns", {170, -170, -10, 170, -170}, {170, 190, 350, 530, 550}},
        {"turning back through the wrap", {170, -170, -175, 175}, {170, 190, 185, 175}},
        {"standing still", {45, 45, 45}, {45, 45, 45}},
    };
    for (const Case &c : cases) {
        // A new unwrapper for each case, or the first angle would be shifted to follow the last
        // one of the case before.
        SdAngleUnwrapper unwrapper;
        std::vector<double> keyed;
        for (double r : c.raw)
            keyed.push_back(unwrapper.unwrap(1, r));
        ASSERT_EQ(keyed.size(), c.keyed.size());
        for (std::size_t i = 0; i < keyed.size(); ++i)
            EXPECT_NEAR(keyed[i], c.keyed[i], 1e-9) << c.label << " key " << i;
    }
}

TEST(SdKeyAngles, EachAngleUnwrapsOnItsOwn) {
    SdAngleUnwrapper unwrapper;
    // The first call only sets the starting angles. Heading then goes from 170 to -175, a rise of
    // 15 to 185, while bank goes from -170 to 175, a fall of 15 to -185.
    unwrapper.unwrap(SdKeyAngles{170, 10, -170});
    const SdKeyAngles second = unwrapper.unwrap(SdKeyAngles{-175, 20, 175});
    EXPECT_NEAR(second.heading, 185, 1e-9);
    EXPECT_NEAR(second.pitch, 20, 1e-9);
    EXPECT_NEAR(second.bank, -185, 1e-9);
}

TEST(SdKeyAngles, AnglesFromTheScaledMatrix) {
    struct Case {
        double h, p, b;
        SdTriple scale;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 1, 1}},         {30, 0, 0, {1, 1, 1}},        {0, 45, 0, {1, 1, 1}},
        {0, 0, -60, {1, 1, 1}},       {120, -30, 15, {2, 0.5f, 3}}, {-170, 80, 179, {1, 4, 0.25f}},
        {179, 10, -90, {10, 10, 10}},
    };
    // Every pitch in the table lies within 90 degrees of level, where one set of angles belongs to
    // each rotation, so the input angles can be compared directly.
    for (const Case &c : cases) {
        const SdObjectFrame r = rotated(c.h, c.p, c.b, c.scale);
        const SdKeyAngles a = sdKeyAngles(r.matrix, r.scale);
        EXPECT_NEAR(a.heading, c.h, 1e-3) << c.h << " " << c.p << " " << c.b;
        EXPECT_NEAR(a.pitch, c.p, 1e-3) << c.h << " " << c.p << " " << c.b;
        EXPECT_NEAR(a.bank, c.b, 1e-3) << c.h << " " << c.p << " " << c.b;
    }
}

TEST(SdKeyAngles, ZeroScalesAndRoundingGiveNumbers) {
    SdObjectFrame r = rotated(30, 90, 0, {1, 1, 1});
    r.matrix[7] = -1.0000001f;  // a sine just past 1
    SdKeyAngles a = sdKeyAngles(r.matrix, r.scale);
    // An arcsine of a value past 1 is not a number, so the sine has to be limited first. Only
    // pitch is compared, because at 90 degrees heading and bank turn about the same axis and
    // cannot be told apart.
    EXPECT_NEAR(a.pitch, 90, 1e-3);
    // With a scale of zero the rotation cannot be recovered, so the test asks only for finite
    // angles, not for 40 and 20.
    const SdObjectFrame flat = rotated(40, 0, 20, {0, 0, 0});
    a = sdKeyAngles(flat.matrix, flat.scale);
    EXPECT_TRUE(std::isfinite(a.heading) && std::isfinite(a.pitch) && std::isfinite(a.bank));
}

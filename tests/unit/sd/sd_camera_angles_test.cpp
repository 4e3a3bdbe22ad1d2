/*
 * Checks the two ways to camera angles in degrees: from a 4x4 matrix, where the layout code picks
 * the formula, and from stored radians. The matrix cases build their input from known angles with
 * cameraMatrix and compare what comes back, so the expected values depend on the row order used
 * there. A further case feeds a value slightly outside the range of a sine.
 */
#include "sd_format/sd_camera_angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrano::sd;

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A camera matrix whose rows are the axes of heading h, pitch p, bank b (degrees).
void cameraMatrix(double h, double p, double b, float (&m)[16]) {
    const double k = kPi / 180.0;
    const double ch = std::cos(h * k), sh = std::sin(h * k), cp = std::cos(p * k), sp = std::sin(p * k),
                 cb = std::cos(b * k), sb = std::sin(b * k);
    // With heading 30 and no pitch or bank the rows are (0.866, 0, -0.5), (0, 1, 0) and (0.5, 0,
    // 0.866), so the sine of the heading ends up in m[8].
    const double rows[3][3] = {{ch * cb + sh * sp * sb, cp * sb, -sh * cb + ch * sp * sb},
                               {-ch * sb + sh * sp * cb, cp * cb, sh * sb + ch * sp * cb},
                               {sh * cp, -sp, ch * cp}};
    // Clears the fourth column and the translation row, which the loop below does not write.
    for (float &v : m)
        v = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = static_cast<float>(rows[r][c]);
    m[15] = 1;
}

}  // namespace

TEST(SdCameraAngles, EachLayoutCodeReadsTheMatrixByItsOwnFormula) {
    // Single turns: layout code 6 gives them back, the other codes read the
    // heading as a negated pitch and the bank negated; degrees by 180 / pi.
    struct Case {
        std::int32_t layoutCode;
        double h, p, b;
        SdCameraAngles want;
    } cases[] = {
        {6, 30, 0, 0, {30, 0, 0}}, {6, 0, 20, 0, {0, 20, 0}},  {6, 0, 0, 45, {0, 0, 45}},  {1, 30, 0, 0, {0, -30, 0}},
        {1, 0, 20, 0, {20, 0, 0}}, {1, 0, 0, 45, {0, 0, -45}}, {0, 30, 0, 0, {0, -30, 0}}, {1, 0, 0, 0, {0, 0, 0}},
        {6, 0, 0, 0, {0, 0, 0}},   {6, 90, 0, 0, {90, 0, 0}},  {1, -60, 0, 0, {0, 60, 0}},
    };
    for (const Case &c : cases) {
        float m[16];
        cameraMatrix(c.h, c.p, c.b, m);
        const SdCameraAngles got = sdCameraAnglesFromMatrix(m, c.layoutCode);
        // The matrix was rounded to float, so the angles are compared within 1e-4 degrees and not
        // exactly.
        EXPECT_NEAR(got.heading, c.want.heading, 1e-4) << c.layoutCode << " " << c.h << " " << c.p << " " << c.b;
        EXPECT_NEAR(got.pitch, c.want.pitch, 1e-4) << c.layoutCode << " " << c.h << " " << c.p << " " << c.b;
        EXPECT_NEAR(got.bank, c.want.bank, 1e-4) << c.layoutCode << " " << c.h << " " << c.p << " " << c.b;
    }
}

TEST(SdCameraAngles, AMatrixJustOutsideTheUnitRangeStillGivesAnAngle) {
    float m[16] = {};
    m[0] = m[5] = m[10] = 1;
    // The literal rounds to the float just beyond -1, where std::asin and std::acos return NaN.
    // Rounding in a stored rotation can produce such a value.
    m[8] = -1.0000001f;
    for (std::int32_t code : {1, 6}) {
        const SdCameraAngles got = sdCameraAnglesFromMatrix(m, code);
        EXPECT_FALSE(std::isnan(got.heading) || std::isnan(got.pitch) || std::isnan(got.bank)) << code;
    }
}

TEST(SdCameraAngles, StoredRadiansBecomeDegrees) {
    struct Case {
        SdTriple radians;
        SdCameraAngles degrees;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{static_cast<float>(kPi / 2), static_cast<float>(-kPi / 4), static_cast<float>(kPi)}, {90, -45, 180}},
        {{1, -2, 0.5f}, {57.2957795, -114.591559, 28.6478898}},
    };
    for (const Case &c : cases) {
        const SdCameraAngles got = sdCameraAnglesFromRotation(c.radians);
        EXPECT_NEAR(got.heading, c.degrees.heading, 1e-4);
        EXPECT_NEAR(got.pitch, c.degrees.pitch, 1e-4);
        EXPECT_NEAR(got.bank, c.degrees.bank, 1e-4);
    }
}

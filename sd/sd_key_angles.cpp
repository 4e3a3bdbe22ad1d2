/*
 * Turns a frame's matrix into pitch, heading and bank, then makes each angle run on from the frame
 * before. The first step keeps no state. The second remembers the last raw angle, the last result
 * and the direction for each slot, so frames must come in order and each animated item needs its
 * own unwrapper.
 */
#include "sd/sd_key_angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrano::sd {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

double divided(float value, float by) { return by != 0.0f ? double{value} / double{by} : double{value}; }

}  // namespace

SdKeyAngles sdKeyAngles(const float (&m)[12], const SdTriple &s) {
    SdKeyAngles out;
    out.pitch = -std::asin(std::clamp(divided(m[7], s.z), -1.0, 1.0)) * kDegrees;
    out.heading = std::atan2(divided(m[6], s.z), divided(m[8], s.z)) * kDegrees;
    out.bank = std::atan2(divided(m[1], s.x), divided(m[4], s.y)) * kDegrees;
    return out;
}

// Raw angles 170, 175, -175 give 170, 175 and 175 + (360 - 175 - 175) = 185. The first value
// passes unchanged, its direction taken against the initial 0.
double SdAngleUnwrapper::unwrap(int slot, double r) {
    int &d = direction_[slot];
    double &p = previous_[slot];
    double &a = angle_[slot];
    const auto follow = [&] { a = a == p ? r : a + (r - p); };
    if (d == 0) {
        a = r;
        d = r > p ? 1 : -1;
    } else {
        const int g = r > p ? 1 : -1;
        if (g == d) {
            follow();
        } else if (d < 0 && -180 < p && p < 0 && 0 < r && r < 180) {
            a = a - (360 - r + p);  // fell through -180
        } else if (d > 0 && 0 < p && p < 180 && -180 < r && r < 0) {
            a = a + (360 + r - p);  // rose through +180
        } else {
            d = g;
            follow();
        }
    }
    p = r;
    return a;
}

SdKeyAngles SdAngleUnwrapper::unwrap(const SdKeyAngles &raw) {
    SdKeyAngles out;
    out.pitch = unwrap(0, raw.pitch);
    out.heading = unwrap(1, raw.heading);
    out.bank = unwrap(2, raw.bank);
    return out;
}

}  // namespace kestrano::sd

#include "sd_format/sd_camera_angles.h"

#include <cmath>
#include <numbers>

namespace kestrano::sd {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// asin of a value a float matrix puts a hair outside [-1, 1].
double boundedAsin(double v) { return std::asin(v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v); }

}  // namespace

SdCameraAngles sdCameraAnglesFromMatrix(const float (&c)[16], std::int32_t layoutCode) {
    const double c0 = c[0], c4 = c[4], c8 = c[8], c9 = c[9], c10 = c[10];
    SdCameraAngles out;
    if (layoutCode == 6) {
        out.heading = -kDegreesPerRadian * boundedAsin(-c8);
        out.pitch = -kDegreesPerRadian * std::atan2(c9, c10);
        out.bank = -kDegreesPerRadian * std::atan2(c4, c0);
    } else {
        out.heading = -kDegreesPerRadian * std::atan2(c9, c10);
        out.pitch = kDegreesPerRadian * boundedAsin(-c8);
        out.bank = kDegreesPerRadian * std::atan2(c4, c0);
    }
    return out;
}

SdCameraAngles sdCameraAnglesFromRotation(const SdTriple &radians) {
    // The file keeps radians; the host's "Rotation" takes degrees.
    return {kDegreesPerRadian * radians.x, kDegreesPerRadian * radians.y, kDegreesPerRadian * radians.z};
}

}  // namespace kestrano::sd

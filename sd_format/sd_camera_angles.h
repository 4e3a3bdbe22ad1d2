#pragma once
// The heading, pitch and bank (degrees) a camera is keyed with, from what an
// SD file stores for it.

#include <cstdint>

#include "sd_format/sd_records.h"

namespace kestrano::sd {

struct SdCameraAngles {
    double heading = 0, pitch = 0, bank = 0;
};

/// From a camera frame record's matrix (row-major 4 x 4: rows the right, up
/// and forward axes). Layout code 6 reads the angles by a formula of its own.
SdCameraAngles sdCameraAnglesFromMatrix(const float (&matrix)[16], std::int32_t layoutCode);

/// From an object frame record's rotation (heading, pitch, bank in radians),
/// for a camera that a file without one takes from its first object.
SdCameraAngles sdCameraAnglesFromRotation(const SdTriple &radians);

}  // namespace kestrano::sd

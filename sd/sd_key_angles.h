#pragma once
// Rotation keys from a frame's rigid transform: heading, pitch and bank in
// degrees, unwrapped so that a turn through ±180 keeps running on instead of
// jumping back by 360.

#include "sd_format/sd_records.h"

namespace kestrano::sd {

struct SdKeyAngles {
    double heading = 0;
    double pitch = 0;
    double bank = 0;
};

/// The angles of `matrix` (axes scaled by `scale`), degrees. A zero scale
/// component leaves its axis undivided, and the pitch sine is kept within
/// [-1, 1], so that no key is ever "nan".
SdKeyAngles sdKeyAngles(const float (&matrix)[12], const SdTriple &scale);

/// Unwrapping state of the three angles (slot 0 pitch, 1 heading, 2 bank),
/// cleared only when made.
class SdAngleUnwrapper {
public:
    /// The continuous angle to key for the raw angle `raw` (degrees) in `slot`.
    double unwrap(int slot, double raw);
    /// Unwraps all three: pitch, heading, bank in that slot order.
    SdKeyAngles unwrap(const SdKeyAngles &raw);

private:
    int direction_[3] = {};    ///< 0 unset, +1 rising, -1 falling
    double previous_[3] = {};  ///< last raw angle
    double angle_[3] = {};     ///< last continuous angle
};

}  // namespace kestrano::sd

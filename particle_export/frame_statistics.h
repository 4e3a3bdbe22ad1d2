#pragma once
// The pressure, speed and temperature triples of an exported frame header:
// minimum, maximum and average over the particles.

#include <array>
#include <span>

namespace kestrano::particle_export {

/// (minimum, maximum, average) of `values`, all three starting from the
/// first value; a value lower than the minimum is not also tested against the
/// maximum. The average is the single-precision sum over the count. `empty`
/// when there are no values.
std::array<float, 3> frameStatistics(std::span<const float> values, std::array<float, 3> empty);

/// The length of a velocity as the speed triple counts it: the squares summed
/// in single precision, the root taken in double.
float speedOf(const float velocity[3]);

}  // namespace kestrano::particle_export

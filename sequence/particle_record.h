#pragma once
// One simulated particle as the importer and the tools use it.

#include <cstdint>

namespace kestrano::sequence {

/// One particle; a field that was not read holds zero.
struct ParticleRecord {
    float position[3] = {};
    float velocity[3] = {};
    float force[3] = {};
    float vorticity[3] = {};
    float normal[3] = {};
    std::int32_t neighbors = 0;  ///< neighbour count
    float texture[3] = {};       ///< texture vector
    std::uint16_t info = 0;      ///< information bits
    float age = 0;
    float isolation = 0;  ///< isolation time
    float viscosity = 0;
    float density = 0;
    float pressure = 0;
    float mass = 0;
    float temperature = 0;
    std::int64_t id = 0;  ///< 4-byte ids in a file are sign-extended
};

}  // namespace kestrano::sequence

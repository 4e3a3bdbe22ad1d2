#pragma once
// What a particle frame would take in memory, as its file tells before its
// particles are read, so that a count no memory could hold is refused first.

#include <cstdint>

namespace kestrano::sequence {

struct ParticleDemand {
    std::uint64_t count = 0;             ///< particles, as stored
    std::uint64_t bytesPerParticle = 0;  ///< bytes each particle takes once read
    std::uint64_t countOffset = 0;       ///< where the file stores the count
};

}  // namespace kestrano::sequence

/*
 * Linear search over packed positions that stops at the first match; one or two floats left over
 * at the end are never read as a particle.
 */
#include "particle_tools/particle_spot_match.h"

namespace kestrano::particle_tools {

int firstMatchByScan(std::span<const float> positions, const float spot[3], float epsilon, float squaredEpsilon) {
    if (!(epsilon > 0.0f))
        return -1;
    const std::size_t n = positions.size() / 3;
    for (std::size_t i = 0; i < n; ++i)
        if (withinEpsilon(spot, &positions[3 * i], epsilon, squaredEpsilon))
            return static_cast<int>(i);
    return -1;
}

}  // namespace kestrano::particle_tools

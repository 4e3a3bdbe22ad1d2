/*
 * Reduces one value per particle to a header triple, and a velocity to the speed that feeds such a
 * triple.
 */
#include "particle_export/frame_statistics.h"

#include <cmath>

namespace kestrano::particle_export {

std::array<float, 3> frameStatistics(std::span<const float> values, std::array<float, 3> empty) {
    if (values.empty())
        return empty;
    float minimum = values[0], maximum = values[0], sum = values[0];
    // For 2, 5, -1 the result is minimum -1, maximum 5 and average 6 / 3 = 2. A NaN after the
    // first value fails both comparisons and reaches the sum alone.
    for (std::size_t i = 1; i < values.size(); ++i) {
        const float v = values[i];
        if (minimum > v)
            minimum = v;
        else if (v > maximum)
            maximum = v;
        sum += v;
    }
    return {minimum, maximum, sum / static_cast<float>(values.size())};
}

float speedOf(const float velocity[3]) {
    const float squares = velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

}  // namespace kestrano::particle_export

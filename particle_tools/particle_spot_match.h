#pragma once
// Which particle a shaded spot takes its values from: the lowest index whose
// squared distance to the spot is strictly below the squared epsilon.

#include <span>

namespace kestrano::particle_tools {

/// The match test, in single precision. The per-axis test first is only a
/// shortcut: for a positive epsilon it never changes the answer. An epsilon
/// that is not positive matches nothing.
inline bool withinEpsilon(const float spot[3], const float particle[3], float epsilon, float squaredEpsilon) {
    if (!(epsilon > 0.0f))
        return false;
    const float dx = spot[0] - particle[0];
    const float dy = spot[1] - particle[1];
    const float dz = spot[2] - particle[2];
    if (dx > epsilon || dy > epsilon || dz > epsilon)
        return false;
    return dx * dx + dy * dy + dz * dz < squaredEpsilon;
}

/// Scans every particle in index order; `positions` holds x, y, z per
/// particle. Returns the index of the first match, or -1.
int firstMatchByScan(std::span<const float> positions, const float spot[3], float epsilon, float squaredEpsilon);

}  // namespace kestrano::particle_tools

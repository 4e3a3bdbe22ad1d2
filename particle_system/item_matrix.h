#pragma once
// The item-to-world transform that imported positions go through.

namespace kestrano::particle_system {

/// Maps p to position + p.x * right + p.y * up + p.z * forward (the fourth row
/// of the 4 x 4 matrix is 0, 0, 0, 1). The default is the identity.
struct ItemMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    /// Columns are the right, up and forward axes; the last column the position.
    static ItemMatrix fromAxes(const double position[3], const double right[3], const double up[3],
                               const double forward[3]) {
        ItemMatrix r;
        for (int row = 0; row < 3; ++row) {
            r.m[row][0] = static_cast<float>(right[row]);
            r.m[row][1] = static_cast<float>(up[row]);
            r.m[row][2] = static_cast<float>(forward[row]);
            r.m[row][3] = static_cast<float>(position[row]);
        }
        return r;
    }

    void apply(const float p[3], float out[3]) const {
        for (int row = 0; row < 3; ++row)
            out[row] = m[row][0] * p[0] + m[row][1] * p[1] + m[row][2] * p[2] + m[row][3];
    }
};

}  // namespace kestrano::particle_system

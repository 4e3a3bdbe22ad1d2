#pragma once
// The fixed rows of a particle system's channel table. The names are the
// channel names of compressed-cache frames, so a cache channel finds its row
// by name.

#include <string_view>

namespace kestrano::particle_system {

/// Fixed rows of the channel table; rows from kFirstExtraRow on are added for
/// channels that compressed-cache frames bring.
enum ChannelRow : int {
    kRowPosition = 0,
    kRowVelocity,
    kRowForce,
    kRowVorticity,
    kRowNormal,
    kRowTexture,
    kRowNeighbors,
    kRowInfo,
    kRowAge,
    kRowIsolation,
    kRowViscosity,
    kRowDensity,
    kRowPressure,
    kRowMass,
    kRowTemperature,
    kRowId,
    kRowColor,
    kFirstExtraRow,
};

/// Names of the fixed rows, which are the channel names of cache frames.
inline constexpr const char *kFixedRowNames[kFirstExtraRow] = {
    "position",  "velocity",  "force",   "vorticity", "normal", "texture",     "neighbors", "infobit", "age",
    "isolation", "viscosity", "density", "pressure",  "mass",   "temperature", "id",        "color"};

/// The fixed row named `name`; -1 when no fixed row has that name.
constexpr int fixedRowNamed(std::string_view name) {
    for (int row = 0; row < kFirstExtraRow; ++row)
        if (name == kFixedRowNames[row])
            return row;
    return -1;
}

}  // namespace kestrano::particle_system

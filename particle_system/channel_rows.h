#pragma once
// The fixed rows of a particle system's channel table, in the table's order.
// Their names are a column of the channel table (particle_channels.h).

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

}  // namespace kestrano::particle_system

#pragma once
// Every channel a particle system carries, one row each: the host buffer
// that holds it (a standard one got by its flag, or a named one added), and
// its row in the channel table. The record, the info node, the display and
// the export all read this table, so a channel is one row here.

#include <array>
#include <cstddef>

#include "hostapi/particles.h"
#include "particle_system/channel_rows.h"

namespace kestrano::particle_system {

/// The channels, in table order: the info node creates its outputs in this
/// order and the named buffers are added to the host in it, so neither
/// order may change.
enum class Channel : int {
    Position,
    Velocity,
    Force,
    Vorticity,
    Normal,
    Neighbors,
    Texture,
    Info,
    Age,
    Isolation,
    Viscosity,
    Density,
    Pressure,
    Mass,
    Temperature,
    Id,
    Color,
    Enable,
};

/// How one particle's value sits in its buffer.
enum class ChannelForm {
    Vector,   ///< 3 floats
    Scalar,   ///< 1 float
    Integer,  ///< 1 int
    Byte,     ///< 1 byte
    Bytes4,   ///< 4 bytes
};

struct ParticleChannel {
    Channel channel;
    int standardFlag;        ///< 0: a named buffer
    const char *bufferName;  ///< the named buffer's name; null for a standard one
    ChannelForm form;
    int row;                 ///< its channel-table row; -1: none
    const char *nodeOutput;  ///< the info node's output that shows it; null: none
};

inline constexpr std::array kParticleChannels = {
    ParticleChannel{Channel::Position, KH_PARTICLE_POSITION, nullptr, ChannelForm::Vector, kRowPosition, "Position"},
    ParticleChannel{Channel::Velocity, KH_PARTICLE_VELOCITY, nullptr, ChannelForm::Vector, kRowVelocity, "Velocity"},
    ParticleChannel{Channel::Force, 0, "force", ChannelForm::Vector, kRowForce, "Force"},
    ParticleChannel{Channel::Vorticity, 0, "vorticity", ChannelForm::Vector, kRowVorticity, "Vorticity"},
    ParticleChannel{Channel::Normal, 0, "normal", ChannelForm::Vector, kRowNormal, "Normal"},
    ParticleChannel{Channel::Neighbors, 0, "num_of_neighbors", ChannelForm::Integer, kRowNeighbors, "Neighbor"},
    ParticleChannel{Channel::Texture, 0, "texture", ChannelForm::Vector, kRowTexture, "Texture"},
    ParticleChannel{Channel::Info, 0, "info", ChannelForm::Integer, kRowInfo, "Info"},
    ParticleChannel{Channel::Age, KH_PARTICLE_AGE, nullptr, ChannelForm::Scalar, kRowAge, "Age"},
    ParticleChannel{Channel::Isolation, 0, "isolation", ChannelForm::Scalar, kRowIsolation, "Isolation"},
    ParticleChannel{Channel::Viscosity, 0, "viscosity", ChannelForm::Scalar, kRowViscosity, "Viscosity"},
    ParticleChannel{Channel::Density, 0, "density", ChannelForm::Scalar, kRowDensity, "Density"},
    ParticleChannel{Channel::Pressure, KH_PARTICLE_PRESSURE, nullptr, ChannelForm::Scalar, kRowPressure, "Pressure"},
    ParticleChannel{Channel::Mass, KH_PARTICLE_MASS, nullptr, ChannelForm::Scalar, kRowMass, "Mass"},
    ParticleChannel{Channel::Temperature, KH_PARTICLE_TEMPERATURE, nullptr, ChannelForm::Scalar, kRowTemperature,
                    "Temperature"},
    ParticleChannel{Channel::Id, KH_PARTICLE_ID, nullptr, ChannelForm::Integer, kRowId, "Id"},
    // The host's colour is four bytes; the cache's colour channel is written to it.
    ParticleChannel{Channel::Color, KH_PARTICLE_RGBA, nullptr, ChannelForm::Bytes4, kRowColor, nullptr},
    // Alive or not: the host's own state, no cache channel.
    ParticleChannel{Channel::Enable, KH_PARTICLE_ENABLE, nullptr, ChannelForm::Byte, -1, "State"},
};

inline constexpr std::size_t kChannelCount = kParticleChannels.size();

constexpr const ParticleChannel &channelRow(Channel c) { return kParticleChannels[static_cast<std::size_t>(c)]; }

constexpr int dataTypeOf(ChannelForm form) {
    switch (form) {
    case ChannelForm::Vector:
    case ChannelForm::Scalar: return KH_BUFFER_FLOAT;
    case ChannelForm::Integer: return KH_BUFFER_INT;
    case ChannelForm::Byte:
    case ChannelForm::Bytes4: break;
    }
    return KH_BUFFER_BYTE;
}

constexpr int componentsOf(ChannelForm form) {
    switch (form) {
    case ChannelForm::Vector: return 3;
    case ChannelForm::Bytes4: return 4;
    case ChannelForm::Scalar:
    case ChannelForm::Integer:
    case ChannelForm::Byte: break;
    }
    return 1;
}

/// The flags the system is created with: every standard buffer of the table.
constexpr int systemBufferFlags() {
    int flags = 0;
    for (const ParticleChannel &c : kParticleChannels)
        flags |= c.standardFlag;
    return flags;
}

namespace channel_table {

// A row out of its place, a buffer both standard and named, or a table row
// filled twice would hand one channel's buffer to another.
constexpr bool consistent() {
    int seen[kFirstExtraRow] = {};
    for (std::size_t i = 0; i < kChannelCount; ++i) {
        const ParticleChannel &c = kParticleChannels[i];
        if (static_cast<std::size_t>(c.channel) != i)
            return false;
        if ((c.standardFlag != 0) == (c.bufferName != nullptr))
            return false;
        if (c.row >= 0)
            ++seen[c.row];
        for (std::size_t j = 0; j < i; ++j)
            if (c.standardFlag != 0 && c.standardFlag == kParticleChannels[j].standardFlag)
                return false;
    }
    for (int count : seen)
        if (count != 1)
            return false;
    return true;
}

}  // namespace channel_table

static_assert(channel_table::consistent(),
              "each channel in its place, one buffer each, and every fixed table row filled once");

}  // namespace kestrano::particle_system

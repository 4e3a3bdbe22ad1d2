#pragma once
// Every channel a particle system carries, one row each: the host buffer
// that holds it (a standard one got by its flag, or a named one added), its
// row in the channel table and that row's cache name, the info node's output
// and the .bin particle's field. The record, the attributes, the info node,
// the display and the export all read this table, so a channel is one row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "hostapi/particles.h"
#include "particle_system/channel_rows.h"
#include "sequence/particle_record.h"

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

namespace channel_table {

/// A whole-number field of a .bin particle as the host gets it: its low 32 bits.
template <auto Field>
std::int32_t lowBitsOf(const sequence::ParticleRecord &p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p.*Field));
}

/// A host's whole number put into a .bin field of that field's width.
template <auto Field>
void setWhole(sequence::ParticleRecord &p, std::int32_t value) {
    using Stored = std::remove_cvref_t<decltype(p.*Field)>;
    p.*Field = static_cast<Stored>(value);
}

}  // namespace channel_table

struct ParticleChannel {
    Channel channel;
    int standardFlag = 0;              ///< 0: a named buffer
    const char *bufferName = nullptr;  ///< the named buffer's name; null for a standard one
    ChannelForm form = ChannelForm::Scalar;
    int row = -1;  ///< its channel-table row; -1: none
    /// The row's name, which is the channel name of compressed-cache frames,
    /// so a cache channel finds its row by name; null without a row.
    const char *cacheName = nullptr;
    const char *nodeOutput = nullptr;  ///< the info node's output that shows it; null: none
    /// The .bin particle's field of the channel, of its form; all null for a
    /// channel .bin files do not carry.
    float (sequence::ParticleRecord::*vectorField)[3] = nullptr;
    float sequence::ParticleRecord::*scalarField = nullptr;
    std::int32_t (*integerOf)(const sequence::ParticleRecord &) = nullptr;
    void (*setInteger)(sequence::ParticleRecord &, std::int32_t) = nullptr;
};

namespace channel_table {

using P = sequence::ParticleRecord;

constexpr ParticleChannel vector(Channel c, int flag, const char *buffer, int row, const char *cacheName,
                                 const char *output, float (P::*field)[3]) {
    ParticleChannel ch{c, flag, buffer, ChannelForm::Vector, row, cacheName, output};
    ch.vectorField = field;
    return ch;
}

constexpr ParticleChannel scalar(Channel c, int flag, const char *buffer, int row, const char *cacheName,
                                 const char *output, float P::*field) {
    ParticleChannel ch{c, flag, buffer, ChannelForm::Scalar, row, cacheName, output};
    ch.scalarField = field;
    return ch;
}

template <auto Field>
constexpr ParticleChannel integer(Channel c, int flag, const char *buffer, int row, const char *cacheName,
                                  const char *output) {
    ParticleChannel ch{c, flag, buffer, ChannelForm::Integer, row, cacheName, output};
    ch.integerOf = &lowBitsOf<Field>;
    ch.setInteger = &setWhole<Field>;
    return ch;
}

}  // namespace channel_table

// Channel, standard flag or added buffer's name, row, cache name, node output, .bin field.
inline constexpr std::array kParticleChannels = {
    channel_table::vector(Channel::Position, KH_PARTICLE_POSITION, nullptr, kRowPosition, "position", "Position",
                          &sequence::ParticleRecord::position),
    channel_table::vector(Channel::Velocity, KH_PARTICLE_VELOCITY, nullptr, kRowVelocity, "velocity", "Velocity",
                          &sequence::ParticleRecord::velocity),
    channel_table::vector(Channel::Force, 0, "force", kRowForce, "force", "Force", &sequence::ParticleRecord::force),
    channel_table::vector(Channel::Vorticity, 0, "vorticity", kRowVorticity, "vorticity", "Vorticity",
                          &sequence::ParticleRecord::vorticity),
    channel_table::vector(Channel::Normal, 0, "normal", kRowNormal, "normal", "Normal",
                          &sequence::ParticleRecord::normal),
    channel_table::integer<&sequence::ParticleRecord::neighbors>(Channel::Neighbors, 0, "num_of_neighbors",
                                                                 kRowNeighbors, "neighbors", "Neighbor"),
    channel_table::vector(Channel::Texture, 0, "texture", kRowTexture, "texture", "Texture",
                          &sequence::ParticleRecord::texture),
    channel_table::integer<&sequence::ParticleRecord::info>(Channel::Info, 0, "info", kRowInfo, "infobit", "Info"),
    channel_table::scalar(Channel::Age, KH_PARTICLE_AGE, nullptr, kRowAge, "age", "Age",
                          &sequence::ParticleRecord::age),
    channel_table::scalar(Channel::Isolation, 0, "isolation", kRowIsolation, "isolation", "Isolation",
                          &sequence::ParticleRecord::isolation),
    channel_table::scalar(Channel::Viscosity, 0, "viscosity", kRowViscosity, "viscosity", "Viscosity",
                          &sequence::ParticleRecord::viscosity),
    channel_table::scalar(Channel::Density, 0, "density", kRowDensity, "density", "Density",
                          &sequence::ParticleRecord::density),
    channel_table::scalar(Channel::Pressure, KH_PARTICLE_PRESSURE, nullptr, kRowPressure, "pressure", "Pressure",
                          &sequence::ParticleRecord::pressure),
    channel_table::scalar(Channel::Mass, KH_PARTICLE_MASS, nullptr, kRowMass, "mass", "Mass",
                          &sequence::ParticleRecord::mass),
    channel_table::scalar(Channel::Temperature, KH_PARTICLE_TEMPERATURE, nullptr, kRowTemperature, "temperature",
                          "Temperature", &sequence::ParticleRecord::temperature),
    channel_table::integer<&sequence::ParticleRecord::id>(Channel::Id, KH_PARTICLE_ID, nullptr, kRowId, "id", "Id"),
    // The host's colour is four bytes; a cache's colour channel names the row
    // but is never written to it. No .bin field.
    ParticleChannel{Channel::Color, KH_PARTICLE_RGBA, nullptr, ChannelForm::Bytes4, kRowColor, "color", nullptr},
    // Alive or not: the host's own state, with no row and no file field.
    ParticleChannel{Channel::Enable, KH_PARTICLE_ENABLE, nullptr, ChannelForm::Byte, -1, nullptr, "State"},
};

inline constexpr std::size_t kChannelCount = kParticleChannels.size();

namespace channel_table {

constexpr std::array<const char *, kFirstExtraRow> rowNames() {
    std::array<const char *, kFirstExtraRow> names{};
    for (const ParticleChannel &c : kParticleChannels)
        if (c.row >= 0)
            names[static_cast<std::size_t>(c.row)] = c.cacheName;
    return names;
}

}  // namespace channel_table

/// Names of the fixed rows, by row.
inline constexpr std::array<const char *, kFirstExtraRow> kFixedRowNames = channel_table::rowNames();

/// The fixed row named `name`; -1 when no fixed row has that name.
constexpr int fixedRowNamed(std::string_view name) {
    for (int row = 0; row < kFirstExtraRow; ++row)
        if (name == kFixedRowNames[static_cast<std::size_t>(row)])
            return row;
    return -1;
}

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
        if ((c.row >= 0) != (c.cacheName != nullptr))
            return false;
        // A field of another form than the buffer's would be read or written
        // as the wrong type (the integer builder always sets both readers).
        if ((c.vectorField != nullptr && c.form != ChannelForm::Vector) ||
            (c.scalarField != nullptr && c.form != ChannelForm::Scalar))
            return false;
        if (c.row >= 0)
            ++seen[c.row];
        for (std::size_t j = 0; j < i; ++j) {
            const ParticleChannel &b = kParticleChannels[j];
            if (c.standardFlag != 0 && c.standardFlag == b.standardFlag)
                return false;
            if (c.cacheName != nullptr && b.cacheName != nullptr && std::string_view(c.cacheName) == b.cacheName)
                return false;
        }
    }
    for (int count : seen)
        if (count != 1)
            return false;
    return true;
}

}  // namespace channel_table

static_assert(channel_table::consistent(),
              "each channel in its place, one buffer and one name each, and every fixed table row filled once");

}  // namespace kestrano::particle_system

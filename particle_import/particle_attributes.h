#pragma once
// The fifteen particle attributes an importer can override, one row each:
// where the override lives in the settings, its saved keys, its panel label,
// the channel it is written to (whose row of the channel table gives its
// table row and the .bin field it comes from), and how it blends between
// frames. The saved block, the panel, the evaluation
// and the neighbour gather all walk this table, so an attribute is one row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "particle_import/attribute_settings.h"
#include "particle_system/channel_rows.h"
#include "particle_system/particle_channels.h"
#include "sequence/particle_record.h"

namespace kestrano::particle_import {

/// What an override holds: three floats, one float or one 32-bit integer.
enum class AttributeKind { Vector, Scalar, Integer };

/// Between frames: lerped towards the partner particle, or kept as it is.
enum class Blend { Lerp, Keep };

/// One attribute. Exactly the setting and field of its kind are set.
struct ParticleAttribute {
    AttributeKind kind;
    const char *modeKey;   ///< saved key of the mode
    const char *valueKey;  ///< saved key of the value
    const char *label;     ///< the panel's label; vectors sit on its "vector" tab, the rest on "scalar"
    particle_system::Channel channel;
    int row;  ///< the channel's table row, which the evaluation writes
    Blend blend;
    VectorAttribute AttributeSettings::*vectorSetting = nullptr;
    FloatAttribute AttributeSettings::*scalarSetting = nullptr;
    IntAttribute AttributeSettings::*integerSetting = nullptr;
    float (sequence::ParticleRecord::*vectorField)[3] = nullptr;
    float sequence::ParticleRecord::*scalarField = nullptr;
    /// The .bin value as the host gets it: its low 32 bits.
    std::int32_t (*integerField)(const sequence::ParticleRecord &) = nullptr;

    /// Floats the value takes in a saved line or a gathered record.
    constexpr int components() const { return kind == AttributeKind::Vector ? 3 : 1; }
};

namespace attribute_rows {

using particle_system::Channel;
using sequence::ParticleRecord;

constexpr int rowOf(Channel c) { return particle_system::channelRow(c).row; }

constexpr ParticleAttribute vector(const char *modeKey, const char *valueKey, const char *label, Channel channel,
                                   VectorAttribute AttributeSettings::*setting) {
    ParticleAttribute a{AttributeKind::Vector, modeKey, valueKey, label, channel, rowOf(channel), Blend::Lerp};
    a.vectorSetting = setting;
    a.vectorField = particle_system::channelRow(channel).vectorField;
    return a;
}

constexpr ParticleAttribute scalar(const char *modeKey, const char *valueKey, const char *label, Channel channel,
                                   FloatAttribute AttributeSettings::*setting) {
    ParticleAttribute a{AttributeKind::Scalar, modeKey, valueKey, label, channel, rowOf(channel), Blend::Lerp};
    a.scalarSetting = setting;
    a.scalarField = particle_system::channelRow(channel).scalarField;
    return a;
}

// Counts, bits and ids are whole numbers: never blended.
constexpr ParticleAttribute integer(const char *modeKey, const char *valueKey, const char *label, Channel channel,
                                    IntAttribute AttributeSettings::*setting) {
    ParticleAttribute a{AttributeKind::Integer, modeKey, valueKey, label, channel, rowOf(channel), Blend::Keep};
    a.integerSetting = setting;
    a.integerField = particle_system::channelRow(channel).integerOf;
    return a;
}

}  // namespace attribute_rows

/// In saved order (the panel lists the vectors first, each tab in this order).
inline constexpr std::array kParticleAttributes = {
    attribute_rows::vector("VelocityMode", "Velocity", "Velocity", particle_system::Channel::Velocity,
                           &AttributeSettings::velocity),
    attribute_rows::vector("ForceMode", "Force", "Force", particle_system::Channel::Force, &AttributeSettings::force),
    attribute_rows::vector("VorticityMode", "Vorticity", "Vorticity", particle_system::Channel::Vorticity,
                           &AttributeSettings::vorticity),
    attribute_rows::vector("NormalMode", "Normal", "Normal", particle_system::Channel::Normal,
                           &AttributeSettings::normal),
    attribute_rows::integer("NeighborMode", "Neightbor", "Number of Neighbors", particle_system::Channel::Neighbors,
                            &AttributeSettings::neighbors),
    attribute_rows::vector("TextureMode", "Texture", "Texture Vector", particle_system::Channel::Texture,
                           &AttributeSettings::texture),
    attribute_rows::integer("InfoMode", "Info", "Information Bits", particle_system::Channel::Info,
                            &AttributeSettings::info),
    attribute_rows::scalar("AgeMode", "Age", "Age", particle_system::Channel::Age, &AttributeSettings::age),
    attribute_rows::scalar("IsolationMode", "Isolation", "Isolation Time", particle_system::Channel::Isolation,
                           &AttributeSettings::isolation),
    // Older blocks saved the viscosity mode under "Viscosity" too; the loader
    // reads the value from the second of two such lines.
    attribute_rows::scalar("ViscosityMode", "Viscosity", "Viscosity", particle_system::Channel::Viscosity,
                           &AttributeSettings::viscosity),
    attribute_rows::scalar("DensityMode", "Density", "Density", particle_system::Channel::Density,
                           &AttributeSettings::density),
    attribute_rows::scalar("PressureMode", "Pressure", "Pressure", particle_system::Channel::Pressure,
                           &AttributeSettings::pressure),
    attribute_rows::scalar("MassMode", "Mass", "Mass", particle_system::Channel::Mass, &AttributeSettings::mass),
    attribute_rows::scalar("TemperatureMode", "Temperature", "Temperature", particle_system::Channel::Temperature,
                           &AttributeSettings::temperature),
    attribute_rows::integer("IdMode", "ID", "Particle ID", particle_system::Channel::Id, &AttributeSettings::id),
};

inline constexpr std::size_t kAttributeCount = kParticleAttributes.size();

namespace attribute_rows {

constexpr bool sameText(const char *a, const char *b) { return std::string_view(a) == std::string_view(b); }

// A row that reuses another's key, row or setting would load or write one
// attribute into another.
constexpr bool consistent() {
    for (std::size_t i = 0; i < kAttributeCount; ++i) {
        const ParticleAttribute &a = kParticleAttributes[i];
        const bool vector = a.kind == AttributeKind::Vector, scalar = a.kind == AttributeKind::Scalar;
        if ((a.vectorSetting != nullptr) != vector || (a.vectorField != nullptr) != vector)
            return false;
        if ((a.scalarSetting != nullptr) != scalar || (a.scalarField != nullptr) != scalar)
            return false;
        const bool integer = a.kind == AttributeKind::Integer;
        // The integer builder always sets the field's reader; a function's
        // address is no constant that the compiler will compare with null.
        if ((a.integerSetting != nullptr) != integer)
            return false;
        if (integer && a.blend != Blend::Keep)
            return false;
        if (a.row <= particle_system::kRowPosition || a.row >= particle_system::kRowColor)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            const ParticleAttribute &b = kParticleAttributes[j];
            if (a.row == b.row || sameText(a.label, b.label))
                return false;
            for (const char *key : {a.modeKey, a.valueKey})
                if (sameText(key, b.modeKey) || sameText(key, b.valueKey))
                    return false;
            if (vector && b.vectorSetting == a.vectorSetting)
                return false;
            if (scalar && b.scalarSetting == a.scalarSetting)
                return false;
            if (integer && b.integerSetting == a.integerSetting)
                return false;
        }
    }
    return true;
}

constexpr particle_system::ChannelForm formOf(AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Vector: return particle_system::ChannelForm::Vector;
    case AttributeKind::Scalar: return particle_system::ChannelForm::Scalar;
    case AttributeKind::Integer: break;
    }
    return particle_system::ChannelForm::Integer;
}

// Every channel of the table but the position (always the particle's own),
// the colour (a cache channel) and the host's alive state is overridable, in
// table order, and holds the attribute's kind of value.
constexpr bool coversTheChannels() {
    std::size_t k = 0;
    for (const particle_system::ParticleChannel &c : particle_system::kParticleChannels) {
        if (c.channel == Channel::Position || c.channel == Channel::Color || c.channel == Channel::Enable)
            continue;
        if (k == kAttributeCount || kParticleAttributes[k].channel != c.channel ||
            formOf(kParticleAttributes[k].kind) != c.form)
            return false;
        ++k;
    }
    return k == kAttributeCount;
}

}  // namespace attribute_rows

static_assert(attribute_rows::consistent(),
              "each attribute has its own keys, label, row, setting and field; whole numbers are not blended");
static_assert(attribute_rows::coversTheChannels(),
              "each overridable channel has one attribute, in table order, of the channel's kind");

/// Where one row's override lives in a settings record.
struct AttributeSlot {
    std::int32_t *mode;
    float *floats;          ///< Vector: three, Scalar: one; null for Integer
    std::int32_t *integer;  ///< Integer only
};

inline AttributeSlot slotOf(AttributeSettings &s, const ParticleAttribute &a) {
    switch (a.kind) {
    case AttributeKind::Vector: return {&(s.*a.vectorSetting).mode, (s.*a.vectorSetting).value, nullptr};
    case AttributeKind::Scalar: return {&(s.*a.scalarSetting).mode, &(s.*a.scalarSetting).value, nullptr};
    case AttributeKind::Integer: break;
    }
    return {&(s.*a.integerSetting).mode, nullptr, &(s.*a.integerSetting).value};
}

namespace attribute_rows {

template <class F, std::size_t... K>
[[gnu::always_inline]] constexpr void visit(F &f, std::index_sequence<K...>) {
    (f(std::integral_constant<std::size_t, K>{}), ...);
}

}  // namespace attribute_rows

/// Calls `f(std::integral_constant<std::size_t, k>)` for every row k in
/// order, so that the row is a constant inside `f`: loops over particles
/// compile to straight code, as if each attribute were written out. (Copy
/// the row's members into constants inside `f`; read through the table they
/// are loaded from memory at every call.)
template <class F>
[[gnu::always_inline]] constexpr void forEachAttribute(F &&f) {
    attribute_rows::visit(f, std::make_index_sequence<kAttributeCount>{});
}

/// Where row `k`'s value sits among the floats that blending a .bin particle
/// changes: the position first, then each lerped attribute in table order.
/// With k = kAttributeCount, the number of those floats.
constexpr int blendedOffset(std::size_t k) {
    int at = 3;
    for (std::size_t r = 0; r < k; ++r)
        if (kParticleAttributes[r].blend == Blend::Lerp)
            at += kParticleAttributes[r].components();
    return at;
}

constexpr int blendedFloatCount() { return blendedOffset(kAttributeCount); }

/// The row whose channel-table row is named `channel`; null for none.
constexpr const ParticleAttribute *attributeForChannel(std::string_view channel) {
    for (const ParticleAttribute &a : kParticleAttributes)
        if (channel == particle_system::channelRow(a.channel).cacheName)
            return &a;
    return nullptr;
}

}  // namespace kestrano::particle_import

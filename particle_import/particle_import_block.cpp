/*
 * Saves and loads a ParticleImportSettings as a scene block. One row table, kRows, drives saving,
 * keyed loading and the older positional loading, while the attributes are handled separately by
 * walking kParticleAttributes and reaching each mode and value through a slot. On load, the first
 * line picks the layout: the block name leads to keyed lines, anything else to the positional
 * order. The play envelope belongs to the caller, whose callbacks run right after the Playback
 * setting, so saving and loading must agree on that point.
 */
#include "particle_import/particle_import_block.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/saved_block.h"
#include "host/setting_rows.h"
#include "particle_import/particle_attributes.h"

namespace kestrano::particle_import {
namespace {

using host::member;
using sequence::SequenceDescriptor;
using S = ParticleImportSettings;
using Row = host::SettingRow<S>;
// Reaches through the settings into their sequence member, so descriptor fields and direct
// settings can share one table.
template <auto Field>
constexpr auto sequenceField = member<&S::sequence, Field>;

// Named apart from the table because loadTagged compares keys with it to know when the envelope
// comes next.
constexpr Row kPlayback{"Playback", member<&S::playback>};
// In saved order; "Playback" last, the envelope follows it. Places 0 to 11
// of the older positional block lead it, then the attributes, then "Type".
constexpr Row kRows[] = {
    {"Type", sequenceField<&SequenceDescriptor::Type>, {}, {}, {}, 12},
    {"File", sequenceField<&SequenceDescriptor::File>, {}, {}, {}, 0},
    {"Dir", sequenceField<&SequenceDescriptor::Dir>, {}, {}, {}, 1},
    {"Name", sequenceField<&SequenceDescriptor::Name>, {}, {}, {}, 2},
    kPaddingSetting,
    {"Cache", member<&S::cacheMode>, {}, {}, {}, 4},
    {"Core", sequenceField<&SequenceDescriptor::Core>, {}, {}, {}, 5},
    {"StartFrame", sequenceField<&SequenceDescriptor::StartFrame>, {}, {}, {}, 6},
    {"EndFrame", sequenceField<&SequenceDescriptor::EndFrame>, {}, {}, {}, 7},
    {"Offset", sequenceField<&SequenceDescriptor::Offset>, {}, {}, {}, 8},
    {"InvertSeq", sequenceField<&SequenceDescriptor::InvertSeq>, {}, {}, {}, 9},
    {"LockCurrent", sequenceField<&SequenceDescriptor::LockCurrent>, {}, {}, {}, 10},
    {"LockLast", sequenceField<&SequenceDescriptor::LockLast>, {}, {}, {}, 11},
    {"MotionBlurType", member<&S::motionBlurType>},
    {"Interpolation", member<&S::interpolation>},
    kPlayback,
};
// Place 0, the file, is read as a plain line, so the table serves places 1 to 11 before the
// attributes and place 12 after them.
constexpr int kLastPositionalInteger = 11;
constexpr int kPositionalType = 12;
constexpr const char *kViscosity = "Viscosity";

// The kind decides which slot pointer is dereferenced: floats for a vector or a scalar, integer
// otherwise.
void writeValue(host::BlockWriter &w, const ParticleAttribute &a, const AttributeSlot &slot) {
    switch (a.kind) {
    case AttributeKind::Vector: w.vector(a.valueKey, slot.floats); break;
    case AttributeKind::Scalar: w.real(a.valueKey, *slot.floats); break;
    case AttributeKind::Integer: w.integer(a.valueKey, *slot.integer); break;
    }
}

void parseValue(const ParticleAttribute &a, const AttributeSlot &slot, std::string_view text) {
    switch (a.kind) {
    case AttributeKind::Vector: host::parseVector(text, slot.floats); break;
    case AttributeKind::Scalar: host::parseReal(text, *slot.floats); break;
    case AttributeKind::Integer: host::parseInteger(text, *slot.integer); break;
    }
}

void loadTagged(ParticleImportSettings &s, host::BlockReader &reader, const std::function<void()> &loadEnvelope) {
    // The value is the last of two "Viscosity" lines: blocks that carry two
    // saved the mode in the first.
    std::vector<std::string> viscosityLines;
    reader.readSettings([&](std::string_view key, std::string_view value) {
        // Caught before the attribute loop, since this key alone does not tell a mode from a
        // value.
        if (key == kViscosity) {
            if (viscosityLines.size() < 2)
                viscosityLines.emplace_back(value);
            return;
        }
        if (const Row *row = host::findSetting<S>(kRows, key)) {
            // Runs while the lines are still being read, because the envelope's data sits directly
            // behind this setting. The condition on playback mirrors the one used when saving.
            if (host::parseSetting(*row, s, value) && row->key == kPlayback.key && s.playback != 0 && loadEnvelope)
                loadEnvelope();
            return;
        }
        for (const ParticleAttribute &a : kParticleAttributes) {
            const AttributeSlot slot = slotOf(s.attributes, a);
            if (key == a.modeKey)
                return void(host::parseInteger(value, *slot.mode));
            if (key == a.valueKey)
                return parseValue(a, slot, value);
        }
    });
    // Decided only after the last line: "1" then "0.5" gives mode 1 and value 0.5, while a lone
    // "0.5" sets the value and leaves the mode alone.
    if (viscosityLines.size() == 2) {
        host::parseInteger(viscosityLines[0], s.attributes.viscosity.mode);
        host::parseReal(viscosityLines[1], s.attributes.viscosity.value);
    } else if (viscosityLines.size() == 1) {
        host::parseReal(viscosityLines[0], s.attributes.viscosity.value);
    }
}

// Older scenes: values in a fixed order, one per read, without keys.
void loadPositional(ParticleImportSettings &s, host::BlockReader &reader) {
    using host::TypedRead;
    // Only the end of the data counts as failure; any other outcome lets reading go on with the
    // next value.
    const auto readInt = [&](std::int32_t &out) { return reader.readIntegers(&out, 1) != TypedRead::End; };
    const auto readFloats = [&](float *out, int count) { return reader.readFloats(out, count) != TypedRead::End; };
    const auto readPlaces = [&](int first, int last) {
        return host::readPositional<S>(reader, kRows, s, host::MissingNumber::KeepsAndReadsOn, first, last);
    };

    const std::optional<std::string> file = reader.readLine();
    // Nothing has been stored yet, so the settings stay as the caller passed them.
    if (!file || file->empty())
        return;
    s.sequence.File.assign(*file);
    if (!readPlaces(1, kLastPositionalInteger))
        return;
    // Each attribute takes a mode, then its value, with no key to identify them, so the order of
    // kParticleAttributes is part of this format. Data that ends early keeps what was read so far.
    for (const ParticleAttribute &a : kParticleAttributes) {
        const AttributeSlot slot = slotOf(s.attributes, a);
        if (!readInt(*slot.mode))
            return;
        const bool read =
            a.kind == AttributeKind::Integer ? readInt(*slot.integer) : readFloats(slot.floats, a.components());
        if (!read)
            return;
    }
    readPlaces(kPositionalType, kPositionalType);
}

}  // namespace

void saveParticleImportBlock(const ParticleImportSettings &settings, const KhSaveState &state,
                             const std::function<void()> &saveEnvelope) {
    host::BlockWriter w(state);
    w.tag(kParticleImportBlockName);
    // Without a file only the block name and its end are written, and the other settings are not
    // saved.
    if (!settings.sequence.File.nonEmpty()) {
        w.end();
        return;
    }
    ParticleImportSettings s(settings);  // the attribute slots point into writable settings
    host::writeSettings<S>(w, kRows, s);
    // Must directly follow the rows, whose last one is Playback, and precede the attributes.
    if (s.playback != 0 && saveEnvelope)
        saveEnvelope();
    for (const ParticleAttribute &a : kParticleAttributes) {
        const AttributeSlot slot = slotOf(s.attributes, a);
        w.integer(a.modeKey, *slot.mode);
        writeValue(w, a, slot);
    }
    w.end();
}

// Nothing is reset first, so a setting that the block does not mention keeps its present value.
// The first line is consumed in both layouts, and the positional loader takes the file from the
// line after it.
void loadParticleImportBlock(ParticleImportSettings &settings, const KhLoadState &state,
                             const std::function<void()> &loadEnvelope) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first == kParticleImportBlockName)
        loadTagged(settings, reader, loadEnvelope);
    else
        loadPositional(settings, reader);
}

}  // namespace kestrano::particle_import

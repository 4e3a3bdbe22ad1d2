#include "particle_import/particle_import_block.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/saved_block.h"
#include "particle_import/particle_attributes.h"

namespace kestrano::particle_import {
namespace {

struct IntegerKey {
    const char *key;
    std::int32_t ParticleImportSettings::*settingsField;
    std::int32_t sequence::SequenceDescriptor::*sequenceField;
};

// Integer keys in saved order, "Playback" last (it is followed by the envelope).
constexpr IntegerKey kIntegerKeys[] = {
    {"Padding", nullptr, &sequence::SequenceDescriptor::Padding},
    {"Cache", &ParticleImportSettings::cacheMode, nullptr},
    {"Core", nullptr, &sequence::SequenceDescriptor::Core},
    {"StartFrame", nullptr, &sequence::SequenceDescriptor::StartFrame},
    {"EndFrame", nullptr, &sequence::SequenceDescriptor::EndFrame},
    {"Offset", nullptr, &sequence::SequenceDescriptor::Offset},
    {"InvertSeq", nullptr, &sequence::SequenceDescriptor::InvertSeq},
    {"LockCurrent", nullptr, &sequence::SequenceDescriptor::LockCurrent},
    {"LockLast", nullptr, &sequence::SequenceDescriptor::LockLast},
    {"MotionBlurType", &ParticleImportSettings::motionBlurType, nullptr},
    {"Interpolation", &ParticleImportSettings::interpolation, nullptr},
    {"Playback", &ParticleImportSettings::playback, nullptr},
};

std::int32_t &field(ParticleImportSettings &s, const IntegerKey &k) {
    return k.settingsField ? s.*(k.settingsField) : s.sequence.*(k.sequenceField);
}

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
        if (key == "Viscosity") {
            if (viscosityLines.size() < 2)
                viscosityLines.emplace_back(value);
            return;
        }
        if (key == "Type")
            return void(host::parseInteger(value, s.sequence.Type));
        if (key == "File")
            return host::parseString(value, s.sequence.File);
        if (key == "Dir")
            return host::parseString(value, s.sequence.Dir);
        if (key == "Name")
            return host::parseString(value, s.sequence.Name);
        for (const IntegerKey &k : kIntegerKeys) {
            if (key != k.key)
                continue;
            std::int32_t parsed = 0;
            if (!host::parseInteger(value, parsed))
                return;
            field(s, k) = parsed;
            if (k.settingsField == &ParticleImportSettings::playback && parsed != 0 && loadEnvelope)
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
    const auto readString = [&](core::StringSetting &out) {
        const std::optional<std::string> line = reader.readLine();
        if (!line)
            return false;
        out.assign(*line);
        return true;
    };
    const auto readInt = [&](std::int32_t &out) { return reader.readIntegers(&out, 1) != TypedRead::End; };
    const auto readFloats = [&](float *out, int count) { return reader.readFloats(out, count) != TypedRead::End; };

    const std::optional<std::string> file = reader.readLine();
    if (!file || file->empty())
        return;
    s.sequence.File.assign(*file);
    if (!readString(s.sequence.Dir) || !readString(s.sequence.Name))
        return;
    std::int32_t *ints[] = {&s.sequence.Padding,  &s.cacheMode,       &s.sequence.Core,      &s.sequence.StartFrame,
                            &s.sequence.EndFrame, &s.sequence.Offset, &s.sequence.InvertSeq, &s.sequence.LockCurrent,
                            &s.sequence.LockLast};
    for (std::int32_t *value : ints)
        if (!readInt(*value))
            return;
    for (const ParticleAttribute &a : kParticleAttributes) {
        const AttributeSlot slot = slotOf(s.attributes, a);
        if (!readInt(*slot.mode))
            return;
        const bool read =
            a.kind == AttributeKind::Integer ? readInt(*slot.integer) : readFloats(slot.floats, a.components());
        if (!read)
            return;
    }
    readInt(s.sequence.Type);
}

}  // namespace

void saveParticleImportBlock(const ParticleImportSettings &settings, const KhSaveState &state,
                             const std::function<void()> &saveEnvelope) {
    host::BlockWriter w(state);
    w.tag(kParticleImportBlockName);
    if (!settings.sequence.File.nonEmpty()) {
        w.end();
        return;
    }
    ParticleImportSettings s(settings);  // the field tables point into writable settings
    w.integer("Type", s.sequence.Type);
    w.string("File", s.sequence.File);
    w.string("Dir", s.sequence.Dir);
    w.string("Name", s.sequence.Name);
    for (const IntegerKey &k : kIntegerKeys)
        w.integer(k.key, field(s, k));
    if (s.playback != 0 && saveEnvelope)
        saveEnvelope();
    for (const ParticleAttribute &a : kParticleAttributes) {
        const AttributeSlot slot = slotOf(s.attributes, a);
        w.integer(a.modeKey, *slot.mode);
        writeValue(w, a, slot);
    }
    w.end();
}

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

#include "particle_tools/particle_display_block.h"

#include <optional>
#include <string>

#include "host/saved_block.h"

namespace kestrano::particle_tools {
namespace {

// Older scenes, one value per typed read after the first (ignored) string:
//   DisplayMode  1 int
//   ColorBy      1 int
//   CircleRadius 1 double
//   MinColor     3 floats
//   MaxColor     3 floats
// A read that gives fewer values than asked leaves the field; the end of the
// block stops reading.
void loadPositional(ParticleDisplaySettings &s, host::BlockReader &reader) {
    using host::TypedRead;
    const auto readInt = [&](std::int32_t &out) { return reader.readIntegers(&out, 1) != TypedRead::End; };
    const auto readDouble = [&](double &out) { return reader.readDoubles(&out, 1) != TypedRead::End; };
    const auto readColor = [&](float out[3]) { return reader.readFloats(out, 3) != TypedRead::End; };
    if (!readInt(s.displayMode) || !readInt(s.colorBy) || !readDouble(s.circleRadius) || !readColor(s.minColor))
        return;
    readColor(s.maxColor);
}

}  // namespace

void saveParticleDisplayBlock(const ParticleDisplaySettings &settings, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kParticleDisplayBlockName);
    w.integer("DisplayMode", settings.displayMode);
    w.integer("ColorBy", settings.colorBy);
    w.real("CircleRadius", settings.circleRadius);
    w.vector("MinColor", settings.minColor);
    w.vector("MaxColor", settings.maxColor);
    w.end();
}

void loadParticleDisplayBlock(ParticleDisplaySettings &settings, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first != kParticleDisplayBlockName) {
        loadPositional(settings, reader);
        return;
    }
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "DisplayMode")
            return void(host::parseInteger(value, settings.displayMode));
        if (key == "ColorBy")
            return void(host::parseInteger(value, settings.colorBy));
        if (key == "CircleRadius")
            return void(host::parseReal(value, settings.circleRadius));
        if (key == "MinColor")
            return void(host::parseVector(value, settings.minColor));
        if (key == "MaxColor")
            return void(host::parseVector(value, settings.maxColor));
    });
}

}  // namespace kestrano::particle_tools

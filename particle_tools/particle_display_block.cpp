#include "particle_tools/particle_display_block.h"

#include <optional>
#include <string>

#include "host/saved_block.h"
#include "host/setting_rows.h"

namespace kestrano::particle_tools {
namespace {

using host::member;
using S = ParticleDisplaySettings;
using Row = host::SettingRow<S>;

// In saved order. Older scenes hold the same values in this order, one per
// typed read after a first string that is ignored; a read that gives fewer
// values than asked leaves the field, the end of the block stops reading.
constexpr Row kRows[] = {
    {"DisplayMode", member<&S::displayMode>, {}, {}, {}, 0},   {"ColorBy", member<&S::colorBy>, {}, {}, {}, 1},
    {"CircleRadius", member<&S::circleRadius>, {}, {}, {}, 2}, {"MinColor", member<&S::minColor>, {}, {}, {}, 3},
    {"MaxColor", member<&S::maxColor>, {}, {}, {}, 4},
};
constexpr int kLastPositional = 4;

}  // namespace

void saveParticleDisplayBlock(const ParticleDisplaySettings &settings, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kParticleDisplayBlockName);
    host::writeSettings<S>(w, kRows, settings);
    w.end();
}

void loadParticleDisplayBlock(ParticleDisplaySettings &settings, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first != kParticleDisplayBlockName) {
        host::readPositional<S>(reader, kRows, settings, host::MissingNumber::KeepsAndReadsOn, 0, kLastPositional);
        return;
    }
    reader.readSettings(
        [&](std::string_view key, std::string_view value) { host::readSetting<S>(kRows, settings, key, value); });
}

}  // namespace kestrano::particle_tools

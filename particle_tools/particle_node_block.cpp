/*
 * Saves the node's epsilon as a tagged block and loads it from that form or from the older
 * positional one. One table, kEpsilon, drives the writing and both ways of reading.
 */
#include "particle_tools/particle_node_block.h"

#include <optional>
#include <string>

#include "host/saved_block.h"
#include "host/setting_rows.h"

namespace kestrano::particle_tools {
namespace {

// Older scenes hold it as one float read after a first string that is ignored.
constexpr host::SettingRow<float> kEpsilon[] = {
    {"Epsilon", +[](float &epsilon) -> float & { return epsilon; }, {}, {}, {}, 0},
};

}  // namespace

void saveParticleNodeBlock(float epsilon, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kParticleNodeBlockName);
    host::writeSettings<float>(w, kEpsilon, epsilon);
    w.end();
}

void loadParticleNodeBlock(float &epsilon, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    // The first line decides the form: the block's name means that keyed settings follow, while
    // any other text is the ignored string of an older scene.
    if (*first == kParticleNodeBlockName) {
        reader.readSettings([&](std::string_view key, std::string_view value) {
            host::readSetting<float>(kEpsilon, epsilon, key, value);
        });
        return;
    }
    host::readPositional<float>(reader, kEpsilon, epsilon, host::MissingNumber::KeepsAndReadsOn, 0, 0);
}

}  // namespace kestrano::particle_tools

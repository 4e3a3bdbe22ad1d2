#include "particle_tools/particle_node_block.h"

#include <optional>
#include <string>

#include "host/saved_block.h"

namespace kestrano::particle_tools {

void saveParticleNodeBlock(float epsilon, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kParticleNodeBlockName);
    w.real("Epsilon", epsilon);
    w.end();
}

void loadParticleNodeBlock(float &epsilon, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first == kParticleNodeBlockName) {
        reader.readSettings([&](std::string_view key, std::string_view value) {
            if (key == "Epsilon")
                host::parseReal(value, epsilon);
        });
        return;
    }
    // Older scenes: after the first (ignored) string, one float read.
    reader.readFloats(&epsilon, 1);
}

}  // namespace kestrano::particle_tools

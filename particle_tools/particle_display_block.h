#pragma once
// The display's saved block, in the tagged form it writes and the older
// positional form it still reads.

#include "hostapi/states.h"
#include "particle_tools/particle_display_settings.h"

namespace kestrano::particle_tools {

inline constexpr const char *kParticleDisplayBlockName = "VX_ParticleDisplay";

void saveParticleDisplayBlock(const ParticleDisplaySettings &settings, const KhSaveState &state);

/// Reads a block in either form; values that are absent or do not parse stay
/// as they were. Reading ends at "End" or when the host has nothing more to give.
void loadParticleDisplayBlock(ParticleDisplaySettings &settings, const KhLoadState &state);

}  // namespace kestrano::particle_tools

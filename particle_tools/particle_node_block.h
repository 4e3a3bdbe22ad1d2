#pragma once
// The info node's saved block, in the tagged form it writes and the older
// positional form it still reads.

#include "hostapi/states.h"

namespace kestrano::particle_tools {

inline constexpr const char *kParticleNodeBlockName = "VX_ParticleNode";

void saveParticleNodeBlock(float epsilon, const KhSaveState &state);

/// Reads a block in either form into `epsilon`, which stays as it was when
/// absent or unparsable.
void loadParticleNodeBlock(float &epsilon, const KhLoadState &state);

}  // namespace kestrano::particle_tools

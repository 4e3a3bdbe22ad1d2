#pragma once
// The VX_SDAnim saved block, in the tagged form it writes and the older
// positional form it still reads.

#include "hostapi/states.h"
#include "sd/sd_anim_settings.h"

namespace kestrano::sd {

inline constexpr const char *kSdAnimBlockName = "VX_SDAnim";

/// Writes the block: without a file only the tag and "End".
void saveSdAnimBlock(const SdAnimSettings &settings, const KhSaveState &state);

/// Reads a block in either form into `settings`; values that are absent or
/// do not parse stay as they were. Reading ends at "End" or when the host
/// has nothing more to give.
void loadSdAnimBlock(SdAnimSettings &settings, const KhLoadState &state);

}  // namespace kestrano::sd

#pragma once
// From a scene frame to the SD file frame an animated object shows.

#include <cstdint>
#include <optional>

#include "sd/sd_anim_settings.h"

namespace kestrano::sd {

/// The file frame number for `sceneFrame`: after EndFrame the frame of
/// EndFrame when LockLast is set; none outside StartFrame..EndFrame;
/// played backwards when InvertSeq is set; less Offset. File frame numbers
/// may be negative, so "none" is its own value; 64 bits, so nothing wraps.
std::optional<std::int64_t> mapSdSceneFrame(const SdAnimSettings &settings, std::int64_t sceneFrame);

}  // namespace kestrano::sd

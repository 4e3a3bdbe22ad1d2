/*
 * Clamps, range-checks, mirrors and shifts a frame number, in that order.
 */
#include "sd/sd_frame_mapping.h"

namespace kestrano::sd {

std::optional<std::int64_t> mapSdSceneFrame(const SdAnimSettings &s, std::int64_t sceneFrame) {
    std::int64_t f = sceneFrame;
    if (s.LockLast && f > s.EndFrame)
        f = s.EndFrame;
    if (f < s.StartFrame || f > s.EndFrame)
        return std::nullopt;
    // With StartFrame 10 and EndFrame 20, frame 12 mirrors to 18.
    const std::int64_t g = s.InvertSeq ? std::int64_t{s.StartFrame} + s.EndFrame - f : f;
    return g - s.Offset;
}

}  // namespace kestrano::sd

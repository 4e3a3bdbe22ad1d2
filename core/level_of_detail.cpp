#include "core/level_of_detail.h"

#include <cmath>

namespace kestrano::core {

namespace {

// Truncation towards zero of a non-negative float product, clamped to
// `ceiling` so that the conversion is always defined.
std::int32_t truncatedAtMost(float value, std::int32_t ceiling) {
    if (!(value < static_cast<float>(ceiling)))
        return ceiling;
    return value <= 0.0f ? 0 : static_cast<std::int32_t>(value);
}

}  // namespace

LevelOfDetailSelection selectLevelOfDetail(std::int32_t total, float percent) {
    LevelOfDetailSelection selection;
    if (total <= 0)
        return selection;
    if (!(percent < 100.0f)) {
        selection.kept = total;
        return selection;
    }
    const float fraction = percent / 100.0f;
    const std::int32_t kept = truncatedAtMost(static_cast<float>(total) * fraction, total);
    if (kept <= 0)
        return selection;
    selection.kept = kept;
    selection.thinning = true;
    selection.positions.assign(static_cast<std::size_t>(kept), 0);
    for (std::int32_t i = 0; i < total; ++i) {
        const std::int32_t k = truncatedAtMost(static_cast<float>(i) * fraction, total);
        if (k < kept)
            selection.positions[static_cast<std::size_t>(kept - k - 1)] = total - i - 1;
    }
    return selection;
}

}  // namespace kestrano::core

/*
 * Thins particles by testing each id against a spacing derived from the level of detail. The
 * single-id test and the channel selection share that arithmetic, so they agree on which ids stay.
 */
#include "sequence/cache_id_thinning.h"

#include <cmath>

namespace kestrano::sequence {

namespace {

struct Spacing {
    float stride;
    float tolerance;
};

// The level must not be 0, which would divide by zero; callers return before that. Level 30 gives
// a stride of 3.333 and a tolerance of 0.15, so of ids 0 to 9 it keeps 0, 3 and 7.
Spacing spacingFor(std::int32_t levelOfDetail) {
    const float stride = 100.0f / static_cast<float>(levelOfDetail);
    return {stride, (1.0f / stride) / 2.0f};
}

bool keeps(std::uint32_t id, const Spacing &spacing) {
    const float f = static_cast<float>(id) / spacing.stride;
    // std::trunc: f may lie far outside the int range.
    float d = f - std::trunc(f);
    if (d > 0.5f)
        d = 1.0f - d;
    return spacing.tolerance > d;
}

}  // namespace

bool keepsCacheParticle(std::uint32_t id, std::int32_t levelOfDetail) {
    if (levelOfDetail >= 100)
        return true;
    if (levelOfDetail <= 0)
        return false;
    return keeps(id, spacingFor(levelOfDetail));
}

std::vector<std::int32_t> selectCacheParticlesById(const CacheChannel &idChannel, std::int32_t levelOfDetail) {
    std::vector<std::int32_t> kept;
    if (levelOfDetail <= 0)
        return kept;
    const Spacing spacing = spacingFor(levelOfDetail);
    for (std::size_t j = 0; j < idChannel.elementCount; ++j) {
        const auto id = static_cast<std::uint32_t>(idChannel.unsigned64(j));
        if (levelOfDetail >= 100 || keeps(id, spacing))
            kept.push_back(static_cast<std::int32_t>(j));
    }
    return kept;
}

}  // namespace kestrano::sequence

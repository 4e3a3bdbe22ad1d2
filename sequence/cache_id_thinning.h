#pragma once
// Level of detail for compressed particle cache frames: particles are kept by
// their id, not by their place in the file, so that the same particles stay
// in every frame of a thinned sequence.

#include <cstdint>
#include <vector>

#include "sequence/cache_channel.h"

namespace kestrano::sequence {

/// True when a particle whose id has low 32 bits `id` stays at
/// `levelOfDetail` percent, in single precision: with s = 100 / levelOfDetail
/// and f = id / s, the distance of f from the nearest whole number is below
/// (1 / s) / 2. 100 or more keeps every id, 0 or less none; 50 keeps even ids,
/// 25 multiples of 4.
bool keepsCacheParticle(std::uint32_t id, std::int32_t levelOfDetail);

/// Ascending positions of the elements of `idChannel` (read as unsigned 64-bit
/// numbers, cut to their low 32 bits) that keepsCacheParticle keeps.
std::vector<std::int32_t> selectCacheParticlesById(const CacheChannel &idChannel, std::int32_t levelOfDetail);

}  // namespace kestrano::sequence

#pragma once
// Which particle of a neighbour frame each particle of a frame blends with,
// worked out once for a pair of frames and kept while the pair stays the
// same: the motion-blur passes of a render over the same two frames then only
// blend.

#include <cstdint>
#include <memory>
#include <vector>

#include "particle_import/blocked_gather.h"

namespace kestrano::particle_import {

/// The pairing of one frame's particles with a neighbour frame's.
struct PairingPlan {
    PairingPlan() = default;
    PairingPlan(const PairingPlan &) = delete;  // the gather reads `pairs` where it is
    PairingPlan &operator=(const PairingPlan &) = delete;

    /// The neighbour index of particle j's partner, or -1, for every particle
    /// the neighbour can pair.
    std::vector<std::int32_t> pairs;
    /// The partners' fields gathered in blocks; only for large .bin
    /// neighbours whose partners lie out of order.
    std::unique_ptr<BlockedGather> gather;
};

}  // namespace kestrano::particle_import

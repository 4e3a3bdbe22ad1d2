#pragma once
// Refuses a particle frame that says it holds more particles than the memory
// set aside for frames can take, before any of its particles is inflated or
// handed to the host.

#include <cstdint>

#include "core/read_result.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_import {

/// OverBudget (at the file's count) when file frame `fileFrame` of `d` says
/// it holds more particles than `budget` bytes take, each particle costing
/// its own bytes once read plus `outputBytesPerParticle` (what the host's
/// buffers take for it); Ok otherwise, and when the format cannot tell before
/// reading (its file's size bounds the read) or the header does not read
/// (the read then says why).
core::ReadFault frameDemandFault(const sequence::SequenceDescriptor &d, std::int32_t fileFrame,
                                 std::uint64_t outputBytesPerParticle, std::uint64_t budget);

}  // namespace kestrano::particle_import

/*
 * Compares the particle count a frame file declares with what a memory budget can hold, and
 * returns an empty fault whenever the format, the path or the header gives nothing to judge.
 */
#include "particle_import/frame_demand.h"

#include <string>

#include "particle_import/frame_cache.h"
#include "sequence/frame_format.h"

namespace kestrano::particle_import {

core::ReadFault frameDemandFault(const sequence::SequenceDescriptor &d, std::int32_t fileFrame,
                                 std::uint64_t outputBytesPerParticle, std::uint64_t budget) {
    const sequence::FrameFormat *format = sequence::frameFormatOfType(d.Type);
    if (format == nullptr || format->particleDemand == nullptr)
        return {};
    const std::string path = sequenceFramePath(d, fileFrame);
    if (path.empty())
        return {};
    const core::ReadResult<sequence::ParticleDemand> demand = format->particleDemand(path);
    if (!demand)
        return {};
    // With 100 + 25 bytes per particle and a budget of 1000, the limit is 8: a count of 8 passes
    // and 9 is refused.
    const std::uint64_t perParticle = demand->bytesPerParticle + outputBytesPerParticle;
    // Divided, not multiplied: the product of a hostile count can wrap.
    if (perParticle == 0 || demand->count <= budget / perParticle)
        return {};
    return core::ReadFault{core::ReadStatus::OverBudget, demand->countOffset, "particle count"};
}

}  // namespace kestrano::particle_import

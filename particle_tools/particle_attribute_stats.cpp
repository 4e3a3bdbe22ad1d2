#include "particle_tools/particle_attribute_stats.h"

#include <cmath>

#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"

namespace kestrano::particle_tools {
namespace {

template <typename T>
void widen(ScalarRange<T> &range, T value, bool first) {
    if (first) {
        range.min = range.max = value;
        return;
    }
    if (value < range.min)
        range.min = value;
    if (value > range.max)
        range.max = value;
}

void widen(VectorRange &range, const float v[3], bool first) {
    const float length = vectorLength(v);
    if (first) {
        for (int axis = 0; axis < 3; ++axis)
            range.min[axis] = range.max[axis] = v[axis];
        range.lengthMin = range.lengthMax = length;
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (v[axis] < range.min[axis])
            range.min[axis] = v[axis];
        if (v[axis] > range.max[axis])
            range.max[axis] = v[axis];
    }
    if (length < range.lengthMin)
        range.lengthMin = length;
    if (length > range.lengthMax)
        range.lengthMax = length;
}

}  // namespace

float vectorLength(const float v[3]) {
    const float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

void AttributeAccumulator::add(const sequence::ParticleRecord &p) {
    const bool first = !sawAny_;
    widen(stats_.velocity, p.velocity, first);
    widen(stats_.force, p.force, first);
    widen(stats_.vorticity, p.vorticity, first);
    widen(stats_.neighbors, p.neighbors, first);
    widen(stats_.age, p.age, first);
    widen(stats_.viscosity, p.viscosity, first);
    widen(stats_.density, p.density, first);
    widen(stats_.pressure, p.pressure, first);
    widen(stats_.mass, p.mass, first);
    widen(stats_.temperature, p.temperature, first);
    sawAny_ = true;
}

int calculateAttributeStats(const sequence::SequenceDescriptor &sequence, std::int32_t first, std::int32_t last,
                            ParticleAttributeStats &stats) {
    // Fold into a copy so that a range without particles leaves `stats` as they were.
    ParticleAttributeStats folded = stats;
    AttributeAccumulator accumulator(folded);
    int framesRead = 0;
    for (std::int64_t f = first; f <= last; ++f) {
        const std::string path = sequence::frameFileName(sequence, static_cast<std::int32_t>(f));
        const core::ReadResult<sequence::ParticleBinFrame> frame = sequence::readParticleBin(path, 100);
        if (!frame)
            continue;
        ++framesRead;
        for (const sequence::ParticleRecord &particle : frame->particles)
            accumulator.add(particle);
    }
    if (accumulator.sawAny())
        stats = folded;
    return framesRead;
}

}  // namespace kestrano::particle_tools

#include "particle_tools/particle_attribute_stats.h"

#include <cmath>

#include "core/byte_cursor.h"
#include "sequence/particle_bin.h"
#include "sequence/particle_bin_layout.h"
#include "sequence/sequence_path.h"

namespace kestrano::particle_tools {
namespace {

// The fold runs once per particle of every frame: each step is inlined into
// the loop over a fixed record size, so that no call or field check remains.
#if defined(__GNUC__)
#define KESTRANO_FOLD_INLINE [[gnu::always_inline]] inline
#else
#define KESTRANO_FOLD_INLINE inline
#endif

KESTRANO_FOLD_INLINE float squaredLengthOf(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

KESTRANO_FOLD_INLINE float lengthOfSquared(float sum) {
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

// Written as selections rather than branches so that they compile to the
// processor's min and max, which keep the old extreme for a NaN exactly as
// the comparisons do.
template <typename T>
KESTRANO_FOLD_INLINE void widenBy(T &min, T &max, T value) {
    min = value < min ? value : min;
    max = value > max ? value : max;
}

template <typename T>
KESTRANO_FOLD_INLINE void widen(ScalarRange<T> &range, T value, bool first) {
    if (first) {
        range.min = range.max = value;
        return;
    }
    widenBy(range.min, range.max, value);
}

// The length extremes are folded as squared lengths: the root rises with its
// argument (and keeps a NaN a NaN), so the root of the extreme is the
// extreme of the roots, bit for bit, and the fold takes no root per particle.
KESTRANO_FOLD_INLINE void widen(VectorRange &range, const float v[3], bool first) {
    const float length = squaredLengthOf(v);
    if (first) {
        for (int axis = 0; axis < 3; ++axis)
            range.min[axis] = range.max[axis] = v[axis];
        range.lengthMin = range.lengthMax = length;
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
        widenBy(range.min[axis], range.max[axis], v[axis]);
    widenBy(range.lengthMin, range.lengthMax, length);
}

// The fields the statistics take, at their places in a .bin record.
struct FoldedFields {
    float velocity[3], force[3], vorticity[3];
    std::int32_t neighbors;
    float age, viscosity, density, pressure, mass, temperature;
};

KESTRANO_FOLD_INLINE FoldedFields foldedFieldsAt(const unsigned char *bytes, std::size_t recordSize) {
    namespace layout = sequence::particle_bin_layout;
    const core::ByteCursor record(bytes, recordSize);
    FoldedFields f;
    for (std::size_t k = 0; k < 3; ++k) {
        f.velocity[k] = record.peek<float>(layout::kVelocity + 4 * k);
        f.force[k] = record.peek<float>(layout::kForce + 4 * k);
        f.vorticity[k] = record.peek<float>(layout::kVorticity + 4 * k);
    }
    f.neighbors = record.peek<std::int32_t>(layout::kNeighbors);
    f.age = record.peek<float>(layout::kAge);
    f.viscosity = record.peek<float>(layout::kAge + 8);
    f.density = record.peek<float>(layout::kAge + 12);
    f.pressure = record.peek<float>(layout::kAge + 16);
    f.mass = record.peek<float>(layout::kAge + 20);
    f.temperature = record.peek<float>(layout::kAge + 24);
    return f;
}

template <typename Particle>
KESTRANO_FOLD_INLINE void addTo(ParticleAttributeStats &stats, const Particle &p, bool first) {
    widen(stats.velocity, p.velocity, first);
    widen(stats.force, p.force, first);
    widen(stats.vorticity, p.vorticity, first);
    widen(stats.neighbors, p.neighbors, first);
    widen(stats.age, p.age, first);
    widen(stats.viscosity, p.viscosity, first);
    widen(stats.density, p.density, first);
    widen(stats.pressure, p.pressure, first);
    widen(stats.mass, p.mass, first);
    widen(stats.temperature, p.temperature, first);
}

}  // namespace

float vectorLength(const float v[3]) { return lengthOfSquared(squaredLengthOf(v)); }

void AttributeAccumulator::publish() {
    stats_ = folding_;
    for (VectorRange ParticleAttributeStats::*range :
         {&ParticleAttributeStats::velocity, &ParticleAttributeStats::force, &ParticleAttributeStats::vorticity}) {
        (stats_.*range).lengthMin = lengthOfSquared((folding_.*range).lengthMin);
        (stats_.*range).lengthMax = lengthOfSquared((folding_.*range).lengthMax);
    }
}

void AttributeAccumulator::add(const sequence::ParticleRecord &p) {
    addTo(folding_, p, !sawAny_);
    sawAny_ = true;
    publish();
}

void AttributeAccumulator::addRecordBytes(const unsigned char *records, std::size_t n, std::size_t recordSize) {
    if (n == 0)
        return;
    std::size_t i = 0;
    // A local copy: the record bytes may alias anything, the copy nothing,
    // so the extremes stay in registers.
    ParticleAttributeStats stats = folding_;
    if (!sawAny_) {
        addTo(stats, foldedFieldsAt(records, recordSize), true);
        sawAny_ = true;
        i = 1;
    }
    // Fixed record sizes let the compiler see every field inside the record.
    if (recordSize == sequence::particleBinRecordSize(12)) {
        for (; i < n; ++i)
            addTo(stats, foldedFieldsAt(records + i * recordSize, sequence::particleBinRecordSize(12)), false);
    } else if (recordSize == sequence::particleBinRecordSize(11)) {
        for (; i < n; ++i)
            addTo(stats, foldedFieldsAt(records + i * recordSize, sequence::particleBinRecordSize(11)), false);
    } else {
        for (; i < n; ++i)
            addTo(stats, foldedFieldsAt(records + i * recordSize, recordSize), false);
    }
    folding_ = stats;
    publish();
}

int calculateAttributeStats(const sequence::SequenceDescriptor &sequence, std::int32_t first, std::int32_t last,
                            ParticleAttributeStats &stats) {
    // Fold into a copy so that a range without particles leaves `stats` as they were.
    ParticleAttributeStats folded = stats;
    AttributeAccumulator accumulator(folded);
    int framesRead = 0;
    for (std::int64_t f = first; f <= last; ++f) {
        const std::string path = sequence::frameFileName(sequence, static_cast<std::int32_t>(f));
        const core::ReadResult<sequence::ParticleBinHeader> header = sequence::scanParticleBinRecords(
            path, [&accumulator](const unsigned char *records, std::size_t n, std::size_t recordSize) {
                accumulator.addRecordBytes(records, n, recordSize);
            });
        if (header)
            ++framesRead;
    }
    if (accumulator.sawAny())
        stats = folded;
    return framesRead;
}

}  // namespace kestrano::particle_tools

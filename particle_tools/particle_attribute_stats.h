#pragma once
// Minimum and maximum of every particle attribute over a range of frames.

#include <cstddef>
#include <cstdint>

#include "sequence/particle_record.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_tools {

/// A vector attribute: per-component and length extremes.
struct VectorRange {
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    float lengthMin = 0;
    float lengthMax = 0;
};

/// A scalar attribute's extremes.
template <typename T>
struct ScalarRange {
    T min = 0;
    T max = 0;
};

/// Every statistic, all 0 until a particle is folded in.
struct ParticleAttributeStats {
    VectorRange velocity;
    VectorRange force;
    VectorRange vorticity;
    ScalarRange<std::int32_t> neighbors;
    ScalarRange<float> age, viscosity, density, pressure, mass, temperature;
};

/// Folds particles into statistics; the first particle seen sets every extreme.
class AttributeAccumulator {
public:
    explicit AttributeAccumulator(ParticleAttributeStats &stats) : stats_(stats) {}
    void add(const sequence::ParticleRecord &particle);
    /// Folds `n` .bin records of `recordSize` bytes straight from their
    /// bytes: the same statistics, bit for bit, as adding the records read.
    void addRecordBytes(const unsigned char *records, std::size_t n, std::size_t recordSize);
    bool sawAny() const { return sawAny_; }

private:
    void publish();

    ParticleAttributeStats &stats_;
    ParticleAttributeStats folding_;  ///< as stats_, but with squared length extremes
    bool sawAny_ = false;
};

/// Goes through frames `first` … `last` of the sequence one at a time and
/// folds every particle in, straight from the files' bytes. Missing or unreadable frames are skipped. When no particle
/// is read, `stats` keep the values they had. Returns the number of frames read.
int calculateAttributeStats(const sequence::SequenceDescriptor &sequence, std::int32_t first, std::int32_t last,
                            ParticleAttributeStats &stats);

/// |v| with the sum in single precision and the root in double, as stored.
float vectorLength(const float v[3]);

}  // namespace kestrano::particle_tools

#include "particle_tools/particle_attribute_stats.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define KESTRANO_FOLD_SSE 1
#else
#define KESTRANO_FOLD_SSE 0
#endif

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

// The fold over whole records, with every extreme in a local array of its
// own: the compiler keeps them in registers and folds four lanes at once.
// The record's nine vector components (velocity ... vorticity) lie together,
// and so do age ... temperature; isolation, between them, is folded as well
// and never handed back.
constexpr std::size_t kComponents = 9;
constexpr std::size_t kScalarRun = 7;                     // age, isolation, viscosity ... temperature
constexpr std::size_t kLanes = kComponents + kScalarRun;  // 16: four groups of four
constexpr std::size_t kLengthLanes = 4;                   // three squared lengths and a spare lane
static_assert(sequence::particle_bin_layout::kForce == sequence::particle_bin_layout::kVelocity + 12);
static_assert(sequence::particle_bin_layout::kVorticity == sequence::particle_bin_layout::kVelocity + 24);

struct LaneExtremes {
    float lo[kLanes], hi[kLanes];
    float lengthLo[kLengthLanes], lengthHi[kLengthLanes];
    std::int32_t neighborsLo, neighborsHi;
};

KESTRANO_FOLD_INLINE void loadLanes(const unsigned char *record, float (&v)[kLanes], float (&lengths)[kLengthLanes],
                                    std::int32_t &neighbors) {
    namespace layout = sequence::particle_bin_layout;
    std::memcpy(v, record + layout::kVelocity, kComponents * 4);
    std::memcpy(v + kComponents, record + layout::kAge, kScalarRun * 4);
    for (std::size_t k = 0; k < 3; ++k)
        lengths[k] = squaredLengthOf(v + 3 * k);
    lengths[3] = 0;
    std::memcpy(&neighbors, record + layout::kNeighbors, sizeof neighbors);
}

LaneExtremes lanesOf(const ParticleAttributeStats &s) {
    LaneExtremes e{};
    const VectorRange *vectors[3] = {&s.velocity, &s.force, &s.vorticity};
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            e.lo[3 * k + axis] = vectors[k]->min[axis];
            e.hi[3 * k + axis] = vectors[k]->max[axis];
        }
        e.lengthLo[k] = vectors[k]->lengthMin;
        e.lengthHi[k] = vectors[k]->lengthMax;
    }
    const ScalarRange<float> *scalars[kScalarRun] = {&s.age,      nullptr, &s.viscosity,  &s.density,
                                                     &s.pressure, &s.mass, &s.temperature};
    for (std::size_t k = 0; k < kScalarRun; ++k) {
        e.lo[kComponents + k] = scalars[k] ? scalars[k]->min : 0.0f;
        e.hi[kComponents + k] = scalars[k] ? scalars[k]->max : 0.0f;
    }
    e.neighborsLo = s.neighbors.min;
    e.neighborsHi = s.neighbors.max;
    return e;
}

void storeLanes(const LaneExtremes &e, ParticleAttributeStats &s) {
    VectorRange *vectors[3] = {&s.velocity, &s.force, &s.vorticity};
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            vectors[k]->min[axis] = e.lo[3 * k + axis];
            vectors[k]->max[axis] = e.hi[3 * k + axis];
        }
        vectors[k]->lengthMin = e.lengthLo[k];
        vectors[k]->lengthMax = e.lengthHi[k];
    }
    ScalarRange<float> *scalars[kScalarRun] = {&s.age,      nullptr, &s.viscosity,  &s.density,
                                               &s.pressure, &s.mass, &s.temperature};
    for (std::size_t k = 0; k < kScalarRun; ++k) {
        if (scalars[k]) {
            scalars[k]->min = e.lo[kComponents + k];
            scalars[k]->max = e.hi[kComponents + k];
        }
    }
    s.neighbors.min = e.neighborsLo;
    s.neighbors.max = e.neighborsHi;
}

#if KESTRANO_FOLD_SSE
// Four fields to a register, loaded straight from the record: velocity and
// force x; force y, z and vorticity x, y; force z and vorticity; age ...
// density; density ... temperature. A field in two registers is folded the
// same in both. min and max take the second operand for a NaN, as widenBy does.
struct SseExtremes {
    __m128 lo[5], hi[5], lengthLo, lengthHi;
    std::int32_t neighborsLo, neighborsHi;
};
constexpr std::size_t kSseOffsets[5] = {12, 28, 32, 78, 90};
// Lane k of register r holds lane kSseLanes[r][k] of LaneExtremes.
constexpr std::size_t kSseLanes[5][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {5, 6, 7, 8}, {9, 10, 11, 12}, {12, 13, 14, 15}};
static_assert(sequence::particle_bin_layout::kVelocity == 12 && sequence::particle_bin_layout::kAge == 78);

template <std::size_t RecordSize>
void foldWholeRecordsSse(const unsigned char *records, std::size_t from, std::size_t n, LaneExtremes &e) {
    static_assert(90 + 16 <= RecordSize);
    SseExtremes x;
    for (std::size_t r = 0; r < 5; ++r) {
        float lo[4], hi[4];
        for (std::size_t k = 0; k < 4; ++k) {
            lo[k] = e.lo[kSseLanes[r][k]];
            hi[k] = e.hi[kSseLanes[r][k]];
        }
        x.lo[r] = _mm_loadu_ps(lo);
        x.hi[r] = _mm_loadu_ps(hi);
    }
    x.lengthLo = _mm_loadu_ps(e.lengthLo);
    x.lengthHi = _mm_loadu_ps(e.lengthHi);
    x.neighborsLo = e.neighborsLo;
    x.neighborsHi = e.neighborsHi;
    for (std::size_t i = from; i < n; ++i) {
        const unsigned char *record = records + i * RecordSize;
        for (std::size_t r = 0; r < 5; ++r) {
            const __m128 v = _mm_loadu_ps(reinterpret_cast<const float *>(record + kSseOffsets[r]));
            x.lo[r] = _mm_min_ps(v, x.lo[r]);
            x.hi[r] = _mm_max_ps(v, x.hi[r]);
        }
        float v[kComponents];
        std::memcpy(v, record + sequence::particle_bin_layout::kVelocity, sizeof v);
        const __m128 lengths = _mm_setr_ps(squaredLengthOf(v), squaredLengthOf(v + 3), squaredLengthOf(v + 6), 0.0f);
        x.lengthLo = _mm_min_ps(lengths, x.lengthLo);
        x.lengthHi = _mm_max_ps(lengths, x.lengthHi);
        std::int32_t neighbors;
        std::memcpy(&neighbors, record + sequence::particle_bin_layout::kNeighbors, sizeof neighbors);
        widenBy(x.neighborsLo, x.neighborsHi, neighbors);
    }
    for (std::size_t r = 0; r < 5; ++r) {
        float lo[4], hi[4];
        _mm_storeu_ps(lo, x.lo[r]);
        _mm_storeu_ps(hi, x.hi[r]);
        for (std::size_t k = 0; k < 4; ++k) {
            e.lo[kSseLanes[r][k]] = lo[k];
            e.hi[kSseLanes[r][k]] = hi[k];
        }
    }
    _mm_storeu_ps(e.lengthLo, x.lengthLo);
    _mm_storeu_ps(e.lengthHi, x.lengthHi);
    e.neighborsLo = x.neighborsLo;
    e.neighborsHi = x.neighborsHi;
}
#endif

// Records `from` to `n` of a window, after at least one particle has set
// the extremes in `stats`.
template <std::size_t RecordSize>
void foldWholeRecords(const unsigned char *records, std::size_t from, std::size_t n, ParticleAttributeStats &stats) {
    LaneExtremes e = lanesOf(stats);
#if KESTRANO_FOLD_SSE
    foldWholeRecordsSse<RecordSize>(records, from, n, e);
    storeLanes(e, stats);
    return;
#endif
    for (std::size_t i = from; i < n; ++i) {
        float v[kLanes], lengths[kLengthLanes];
        std::int32_t neighbors;
        loadLanes(records + i * RecordSize, v, lengths, neighbors);
        for (std::size_t k = 0; k < kLanes; ++k)
            widenBy(e.lo[k], e.hi[k], v[k]);
        for (std::size_t k = 0; k < kLengthLanes; ++k)
            widenBy(e.lengthLo[k], e.lengthHi[k], lengths[k]);
        widenBy(e.neighborsLo, e.neighborsHi, neighbors);
    }
    storeLanes(e, stats);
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
        foldWholeRecords<sequence::particleBinRecordSize(12)>(records, i, n, stats);
    } else if (recordSize == sequence::particleBinRecordSize(11)) {
        foldWholeRecords<sequence::particleBinRecordSize(11)>(records, i, n, stats);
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

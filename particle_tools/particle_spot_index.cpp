/*
 * Builds a hashed grid of particles by counting sort and looks up the lowest-numbered particle
 * within epsilon of a spot. Building fixes the bounds, cell size and bucket mask; lookup derives
 * its cells from the same values and formula, so both sides land in the same buckets. The grid
 * works on copies, so it must be built again whenever positions or epsilon change.
 */
#include "particle_tools/particle_spot_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "particle_tools/particle_spot_match.h"

namespace kestrano::particle_tools {
namespace {

// Keeps cell coordinates far inside 64 bits whatever the extent; beyond it the
// cells grow wider than epsilon, which costs time, never a match.
constexpr double kMaxCellsPerAxis = 1073741824.0;  // 2^30

bool finite3(const float p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Folds the high bits into the low ones, as bucketOf keeps just the low bits.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::int64_t ParticleSpotIndex::cellOf(double value, int axis) const {
    return static_cast<std::int64_t>(std::floor((value - origin_[axis]) * inverseCell_));
}

// Different cells may share a bucket; lookup tests the distance of the entries it meets, so a
// clash costs time and does not change the answer.
std::uint32_t ParticleSpotIndex::bucketOf(std::int64_t x, std::int64_t y, std::int64_t z) const {
    const std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                            static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                            static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull;
    return static_cast<std::uint32_t>(mix(h) & mask_);
}

void ParticleSpotIndex::build(std::span<const float> positions, float epsilon, float squaredEpsilon) {
    epsilon_ = epsilon;
    squaredEpsilon_ = squaredEpsilon;
    const std::size_t n = std::min<std::size_t>(positions.size() / 3, std::numeric_limits<std::int32_t>::max());
    positions_.assign(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(3 * n));
    entries_.clear();
    start_.clear();
    // With the entries cleared, returning here or at the later check makes each lookup answer -1.
    // The negated test also catches NaN.
    if (!(epsilon > 0.0f))
        return;

    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const float *p = &positions_[3 * i];
        if (!finite3(p))
            continue;
        for (int a = 0; a < 3; ++a) {
            low_[a] = any ? std::min(low_[a], p[a]) : p[a];
            high_[a] = any ? std::max(high_[a], p[a]) : p[a];
        }
        any = true;
    }
    if (!any)
        return;

    // A match is at most epsilon away after single-precision rounding; the
    // margin (and the floor for epsilons whose square is subnormal) covers that.
    reach_ = static_cast<double>(epsilon) * 1.001 + 2e-21;
    double extent = 0.0;
    for (int a = 0; a < 3; ++a) {
        origin_[a] = low_[a];
        extent = std::max(extent, static_cast<double>(high_[a]) - low_[a]);
    }
    // With epsilon 0.05 and an extent of 10, reach_ is about 0.05005 and the second term about
    // 9.3e-9, so cells are 0.05005 wide and about 200 span the axis. reach_ is above zero, so
    // particles that all coincide do not cause a division by zero.
    const double cell = std::max(reach_, extent / kMaxCellsPerAxis);
    inverseCell_ = 1.0 / cell;

    std::size_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    mask_ = buckets - 1;
    std::vector<std::uint32_t> bucketOfParticle(n, 0);
    start_.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const float *p = &positions_[3 * i];
        if (!finite3(p))
            continue;
        const std::uint32_t b = bucketOf(cellOf(p[0], 0), cellOf(p[1], 1), cellOf(p[2], 2));
        bucketOfParticle[i] = b;
        // Counted one slot up, so the running sum below yields starting offsets: counts of 2, 0
        // and 3 become 0, 2, 2, 5.
        ++start_[b + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b)
        start_[b + 1] += start_[b];
    entries_.resize(start_[buckets]);
    // A separate cursor per bucket, because start_ must keep the offsets for lookup.
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    // In index order, so that each bucket lists its particles by index.
    for (std::size_t i = 0; i < n; ++i) {
        const float *p = &positions_[3 * i];
        if (!finite3(p))
            continue;
        entries_[fill[bucketOfParticle[i]]++] = Entry{{p[0], p[1], p[2]}, static_cast<std::int32_t>(i)};
    }
}

int ParticleSpotIndex::firstMatch(const float spot[3]) const {
    if (entries_.empty() || !finite3(spot))
        return -1;
    std::int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double from = static_cast<double>(spot[a]) - reach_;
        const double to = static_cast<double>(spot[a]) + reach_;
        // Rejecting distant spots here also ensures that the clamped ends below fall inside the
        // particle bounds, so cell numbers stay in range.
        if (to < low_[a] || from > high_[a])
            return -1;
        // Rounding and the cell formula are monotone, so a particle between
        // the two ends lies in a cell between theirs.
        lo[a] = cellOf(std::max(from, static_cast<double>(low_[a])), a);
        hi[a] = cellOf(std::min(to, static_cast<double>(high_[a])), a);
    }
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
        for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
            for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
                const std::uint32_t b = bucketOf(x, y, z);
                for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
                    const Entry &e = entries_[k];
                    // Entries are in index order, so none after this one can beat the best found
                    // so far.
                    if (e.index >= best)
                        break;
                    if (withinEpsilon(spot, e.p, epsilon_, squaredEpsilon_)) {
                        best = e.index;
                        break;
                    }
                }
            }
    // The starting value cannot be a real index: build caps the particle count at that number, so
    // the highest index is one less.
    return best == std::numeric_limits<std::int32_t>::max() ? -1 : best;
}

}  // namespace kestrano::particle_tools

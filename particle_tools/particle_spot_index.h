#pragma once
// A uniform grid over particle positions that answers exactly what
// firstMatchByScan answers, touching only the particles near the spot.

#include <cstdint>
#include <span>
#include <vector>

namespace kestrano::particle_tools {

/// Cells are at least as wide as epsilon, so a match lies in the cells the
/// spot's epsilon box overlaps (at most three per axis). Cells are hashed into
/// as many buckets as there are particles (rounded up to a power of two):
/// memory follows the particle count whatever the extent or the epsilon.
class ParticleSpotIndex {
public:
    /// Copies the positions (x, y, z per particle) and sorts them into cells.
    /// Particles with a coordinate that is not finite can match no spot and are left out.
    void build(std::span<const float> positions, float epsilon, float squaredEpsilon);

    /// The lowest index that passes withinEpsilon, or -1.
    int firstMatch(const float spot[3]) const;

    float epsilon() const { return epsilon_; }
    float squaredEpsilon() const { return squaredEpsilon_; }
    /// The position a particle had when the index was built.
    const float *position(int index) const { return &positions_[3 * static_cast<std::size_t>(index)]; }
    std::size_t particleCount() const { return positions_.size() / 3; }

private:
    struct Entry {
        float p[3];
        std::int32_t index;
    };

    std::int64_t cellOf(double value, int axis) const;
    std::uint32_t bucketOf(std::int64_t x, std::int64_t y, std::int64_t z) const;

    float epsilon_ = 0.0f;
    float squaredEpsilon_ = 0.0f;
    double reach_ = 0.0;
    double origin_[3] = {};
    double inverseCell_ = 0.0;
    float low_[3] = {};
    float high_[3] = {};
    std::uint64_t mask_ = 0;
    std::vector<float> positions_;
    /// Entries of bucket b are entries_[start_[b]] .. entries_[start_[b + 1]], in index order.
    std::vector<std::uint32_t> start_;
    std::vector<Entry> entries_;
};

}  // namespace kestrano::particle_tools

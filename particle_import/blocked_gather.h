#pragma once
// Gathering the blended fields of each particle's neighbour partner in two
// cache-sized passes instead of one random read per particle: when partners
// lie in shuffled order across a frame far larger than the caches, each
// random read waits on memory, while blocked passes stay in cache or stream.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "particle_import/particle_attributes.h"
#include "sequence/particle_record.h"

namespace kestrano::particle_import {

/// The fields of a .bin particle that a blend between frames changes, in the
/// order they are blended: the position, then each lerped attribute in table
/// order (100 bytes with today's attributes).
struct BlendedFields {
    float values[blendedFloatCount()];
};
static_assert(sizeof(BlendedFields) == blendedFloatCount() * sizeof(float));

/// Copies the blended fields of `r`, bit for bit.
BlendedFields blendedFieldsOf(const sequence::ParticleRecord &r);

/// The blended fields of every paired particle's partner, gathered once per
/// frame. Holds 104 bytes per paired particle (112 while it is built) plus
/// one block of 100-byte slots, all freed with the object.
class BlockedGather {
public:
    /// 2^12 records: a block of the neighbour frame (480 KiB) or of gathered
    /// fields (400 KiB) fits a core's second-level cache.
    static constexpr int kDefaultBlockShift = 12;

    /// `pairs[j]` is the index in `neighbour` (of `neighbourCount` records) of
    /// particle j's partner, or -1; an index outside the frame counts as -1.
    BlockedGather(const std::vector<std::int32_t> &pairs, const sequence::ParticleRecord *neighbour,
                  std::size_t neighbourCount, int blockShift = kDefaultBlockShift);

    /// The partner fields of particle j, or nullptr when j has no partner.
    /// Valid until the next call; fastest with j ascending.
    const BlendedFields *find(std::int32_t j);

    /// Bytes held.
    std::size_t bytes() const;

private:
    struct Entry {
        std::int32_t j;
        BlendedFields fields;
    };

    void loadBlock(std::size_t block);

    const std::vector<std::int32_t> &pairs_;
    std::size_t neighbourCount_;
    int shift_;
    // Entries grouped by block of j; within a group, in the order of the
    // neighbour blocks they were read from.
    std::unique_ptr<Entry[]> grouped_;  // left unwritten until gathered, for the huge-page hint
    std::size_t groupedCount_ = 0;
    std::vector<std::size_t> groupStart_;  // one more than the blocks of j
    std::vector<BlendedFields> block_;     // the gathered fields of one block of j
    std::size_t loaded_ = SIZE_MAX;
};

}  // namespace kestrano::particle_import

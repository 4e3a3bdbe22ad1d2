#pragma once
// Pairing particles with the neighbour frame by id in constant time: an index
// from each id to the FIRST particle that carries it, built once per frame.

#include <cstdint>
#include <vector>

#include "sequence/frame_handle.h"

namespace kestrano::particle_import {

/// Open-addressing table from particle id to the index of the first kept
/// particle with that id; the same answer as a linear first-match search.
/// .bin and proxy ids are keyed as 64-bit values, cache "id" elements as the
/// 32-bit integers the frame handle reads.
class NeighbourIndex {
public:
    /// Indexes every kept particle of `frame` (none for a missing frame or a
    /// cache frame without "id" channel).
    explicit NeighbourIndex(const sequence::FrameHandle *frame);

    /// The first particle with `id`, or -1.
    std::int32_t find(std::int64_t id) const {
        if (!direct_.empty()) {
            // Unsigned difference: ids below the base wrap to large values and miss.
            const std::uint64_t at = static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(directBase_);
            return at < direct_.size() ? direct_[static_cast<std::size_t>(at)] : -1;
        }
        if (slots_.empty())
            return -1;
        for (std::size_t at = hash(id) & mask_;; at = (at + 1) & mask_) {
            const Slot &slot = slots_[at];
            if (slot.index < 0)
                return -1;
            if (slot.id == id)
                return slot.index;
        }
    }

    /// Asks the processor to fetch the table slot of `id` ahead of a find.
    void prefetch(std::int64_t id) const {
#if defined(__GNUC__)
        if (direct_.empty() && !slots_.empty())
            __builtin_prefetch(&slots_[hash(id) & mask_]);
#else
        (void)id;
#endif
    }

    /// Bytes the table holds.
    std::size_t bytes() const { return slots_.capacity() * sizeof(Slot) + direct_.capacity() * sizeof(std::int32_t); }

private:
    struct Slot {
        std::int64_t id;
        std::int32_t index;  // -1: empty
    };
    static std::size_t hash(std::int64_t id) {
        std::uint64_t z = static_cast<std::uint64_t>(id) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(z ^ (z >> 31));
    }
    void insertFirst(std::int64_t id, std::int32_t index);
    template <typename IdOf>
    void build(std::int32_t count, IdOf idOf);

    // Simulator ids are mostly a dense run: then a plain array from id to
    // index is smaller than the hash table and far kinder to the caches.
    std::vector<std::int32_t> direct_;
    std::int64_t directBase_ = 0;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace kestrano::particle_import

/*
 * Builds a lookup from a particle id to the lowest particle index that carries it, held as a plain
 * array or as an open-addressing hash table. The constructor picks the id source by frame type and
 * hands it to build as a callable. build scans for the lowest and highest id, then fills one of
 * the two containers; find tells them apart by whether direct_ is empty.
 */
#include "particle_import/neighbour_index.h"

#include <algorithm>
#include <climits>
#include <type_traits>
#include <variant>

namespace kestrano::particle_import {

NeighbourIndex::NeighbourIndex(const sequence::FrameHandle *frame) {
    const std::int32_t count = sequence::keptParticleCount(frame);
    if (count <= 0)
        return;
    std::visit(
        [&](const auto &f) {
            using Frame = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<Frame, sequence::ParticleCacheFrame>) {
                const sequence::CacheChannel *idChannel = sequence::findCacheChannel(f, "id");
                if (idChannel == nullptr)
                    return;
                // A channel can hold fewer ids than the frame keeps particles; those past its end
                // are not indexed.
                const auto held = static_cast<std::int32_t>(std::min<std::size_t>(idChannel->elementCount, INT32_MAX));
                build(std::min(count, held), [idChannel](std::int32_t j) {
                    return std::int64_t{idChannel->integer(static_cast<std::size_t>(j))};
                });
            } else if constexpr (std::is_same_v<Frame, sequence::ParticleBinFrame> ||
                                 std::is_same_v<Frame, sequence::ParticleProxyFrame>) {
                build(count, [&f](std::int32_t j) { return f.particles[static_cast<std::size_t>(j)].id; });
            }
        },
        frame->frame());
}

template <typename IdOf>
void NeighbourIndex::build(std::int32_t count, IdOf idOf) {
    if (count <= 0)
        return;
    std::int64_t low = idOf(0), high = low;
    for (std::int32_t j = 1; j < count; ++j) {
        const std::int64_t id = idOf(j);
        low = std::min(low, id);
        high = std::max(high, id);
    }
    // Dense when the span of ids is at most four times the particles (no
    // overflow: the span is computed unsigned and compared before use).
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    // With 100 particles and ids from 1000 to 1399 the span is 399, below 400, so the array is
    // used; a highest id of 1400 would choose the hash table.
    if (span < static_cast<std::uint64_t>(count) * 4) {
        direct_.assign(static_cast<std::size_t>(span) + 1, -1);
        directBase_ = low;
        for (std::int32_t j = 0; j < count; ++j) {
            std::int32_t &slot = direct_[static_cast<std::size_t>(static_cast<std::uint64_t>(idOf(j)) -
                                                                  static_cast<std::uint64_t>(low))];
            if (slot < 0)
                slot = j;  // the first particle with an id keeps it
        }
        return;
    }
    // At most half full, so that probes stay short.
    std::size_t capacity = 16;
    // 100 particles need 200 slots, rounded up to 256: mask_ wraps a probe correctly only when the
    // capacity is a power of two.
    while (capacity < static_cast<std::size_t>(count) * 2)
        capacity *= 2;
    slots_.assign(capacity, Slot{0, -1});
    mask_ = capacity - 1;
    for (std::int32_t j = 0; j < count; ++j)
        insertFirst(idOf(j), j);
}

void NeighbourIndex::insertFirst(std::int64_t id, std::int32_t index) {
    // Ends because build leaves at least half the slots empty. Calls must come in ascending index
    // order for the first particle to win.
    for (std::size_t at = hash(id) & mask_;; at = (at + 1) & mask_) {
        Slot &slot = slots_[at];
        if (slot.index < 0) {
            slot = Slot{id, index};
            return;
        }
        if (slot.id == id)
            return;  // a later duplicate never wins over the first
    }
}

}  // namespace kestrano::particle_import

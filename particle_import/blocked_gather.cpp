#include "particle_import/blocked_gather.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/large_buffer.h"

namespace kestrano::particle_import {

BlendedFields blendedFieldsOf(const sequence::ParticleRecord &r) {
    BlendedFields f;
    std::memcpy(f.values, r.position, sizeof r.position);
    forEachAttribute([&](auto k) {
        constexpr ParticleAttribute a = kParticleAttributes[decltype(k)::value];
        constexpr int at = blendedOffset(decltype(k)::value);
        if constexpr (a.blend == Blend::Lerp && a.kind == AttributeKind::Vector) {
            constexpr auto field = a.vectorField;
            std::memcpy(f.values + at, r.*field, sizeof(float) * 3);
        } else if constexpr (a.blend == Blend::Lerp) {
            constexpr auto field = a.scalarField;
            f.values[at] = r.*field;
        }
    });
    return f;
}

namespace {

// Reads one value per cache line of [first, last), in order.
void touch(const sequence::ParticleRecord *first, const sequence::ParticleRecord *last) {
    const auto *at = reinterpret_cast<const unsigned char *>(first);
    const auto *end = reinterpret_cast<const unsigned char *>(last);
    unsigned sum = 0;
    for (; at < end; at += 64)
        sum += *at;
    // Keeps the reads from being dropped as unused.
    asm volatile("" : : "r"(sum));
}

}  // namespace

BlockedGather::BlockedGather(const std::vector<std::int32_t> &pairs, const sequence::ParticleRecord *neighbour,
                             std::size_t neighbourCount, int blockShift)
    : pairs_(pairs), neighbourCount_(neighbour ? neighbourCount : 0), shift_(blockShift) {
    const std::size_t n = pairs.size();
    const std::size_t blocksOfJ = (n >> shift_) + 1;
    const std::size_t blocksOfK = (neighbourCount_ >> shift_) + 1;
    const auto partner = [&](std::size_t j) -> std::int64_t {
        const std::int32_t k = pairs[j];
        return k >= 0 && static_cast<std::size_t>(k) < neighbourCount_ ? k : -1;
    };

    // Counting sort of the paired particles by neighbour block, stable so
    // that each block's reads keep ascending j.
    std::vector<std::size_t> startOfK(blocksOfK + 1, 0);
    groupStart_.assign(blocksOfJ + 1, 0);
    for (std::size_t j = 0; j < n; ++j) {
        const std::int64_t k = partner(j);
        if (k < 0)
            continue;
        ++startOfK[(static_cast<std::size_t>(k) >> shift_) + 1];
        ++groupStart_[(j >> shift_) + 1];
    }
    for (std::size_t b = 0; b < blocksOfK; ++b)
        startOfK[b + 1] += startOfK[b];
    for (std::size_t b = 0; b < blocksOfJ; ++b)
        groupStart_[b + 1] += groupStart_[b];
    const std::size_t paired = groupStart_[blocksOfJ];
    if (paired == 0)
        return;
    // The partner travels with the particle: looking it up again would be a
    // random read per particle.
    struct Pair {
        std::int32_t j, k;
    };
    std::vector<Pair> byK(paired);
    for (std::size_t j = 0; j < n; ++j) {
        const std::int64_t k = partner(j);
        if (k >= 0)
            byK[startOfK[static_cast<std::size_t>(k) >> shift_]++] = {static_cast<std::int32_t>(j),
                                                                      static_cast<std::int32_t>(k)};
    }

    // Neighbour blocks in turn: reads stay inside one cached block, and the
    // writes run as one sequential stream per block of j.
    grouped_.reset(new Entry[paired]);
    groupedCount_ = paired;
    core::adviseLargeBuffer(grouped_.get(), paired * sizeof(Entry));
    std::vector<std::size_t> cursor(groupStart_.begin(), groupStart_.end() - 1);
    // After the fill, startOfK[b] is where block b + 1 begins.
    const std::size_t recordsPerBlock = std::size_t{1} << shift_;
    for (std::size_t b = 0, t = 0; b < blocksOfK; ++b) {
        // One front-to-back pass brings the block in at streaming speed; the
        // shuffled reads below then hit the cache.
        const std::size_t first = b * recordsPerBlock;
        const std::size_t last = std::min(neighbourCount_, first + recordsPerBlock);
        touch(neighbour + first, neighbour + last);
        for (; t < startOfK[b]; ++t) {
            const auto j = static_cast<std::size_t>(byK[t].j);
            Entry &e = grouped_[cursor[j >> shift_]++];
            e.j = static_cast<std::int32_t>(j);
            e.fields = blendedFieldsOf(neighbour[byK[t].k]);
        }
    }
    block_.resize(std::min<std::size_t>(n, std::size_t{1} << shift_));
}

const BlendedFields *BlockedGather::find(std::int32_t j) {
    if (j < 0)
        return nullptr;
    const auto uj = static_cast<std::size_t>(j);
    if (uj >= pairs_.size() || pairs_[uj] < 0 || static_cast<std::size_t>(pairs_[uj]) >= neighbourCount_)
        return nullptr;
    const std::size_t block = uj >> shift_;
    if (block != loaded_)
        loadBlock(block);
    return &block_[uj - (block << shift_)];
}

// Scatters one group into its block: the writes stay inside the cached block.
void BlockedGather::loadBlock(std::size_t block) {
    const std::size_t base = block << shift_;
    for (std::size_t e = groupStart_[block]; e < groupStart_[block + 1]; ++e)
        block_[static_cast<std::size_t>(grouped_[e].j) - base] = grouped_[e].fields;
    loaded_ = block;
}

std::size_t BlockedGather::bytes() const {
    return groupedCount_ * sizeof(Entry) + groupStart_.capacity() * sizeof(std::size_t) +
           block_.capacity() * sizeof(BlendedFields);
}

}  // namespace kestrano::particle_import

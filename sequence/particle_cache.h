#pragma once
// The simulator's compressed particle cache frame (.vpc): a header, a table of
// named channels chosen by the writer, and one zlib block per channel holding
// one element per particle. The module reads it and never writes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/read_result.h"
#include "sequence/cache_channel.h"
#include "sequence/particle_demand.h"

namespace kestrano::sequence {

/// First four bytes of a compressed particle cache frame.
inline constexpr std::uint32_t kParticleCacheMagic = 0x70FABADA;
/// Oldest version the reader accepts.
inline constexpr std::uint32_t kParticleCacheMinVersion = 3;
/// Bytes of the fixed header; the channel table follows.
inline constexpr std::size_t kParticleCacheHeaderSize = 40;

/// One cache frame as a plain value: the header and the channels with their
/// data.
struct ParticleCacheFrame {
    std::uint32_t identifier = 0;
    std::uint32_t version = 0;
    std::uint32_t count = 0;         ///< particle count as stored
    std::uint32_t channelCount = 0;  ///< as stored; equals channels.size() after a successful read
    float firstTriple[3] = {};       ///< stored, unused
    float secondTriple[3] = {};      ///< stored, unused
    std::vector<CacheChannel> channels;
    std::int32_t keptCount = 0;  ///< particles held by every channel; 0 until read
    std::uint64_t dataEnd = 0;   ///< where the last channel's block ends in the file; 0 until read

    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const;
};

/// Reads the frame at `path`: header, channel table and the kept particles of
/// every channel. `levelOfDetail` exactly 100 keeps every particle; any other
/// value thins by id: with s = 100 / levelOfDetail, particle j is kept when
/// the low 32 bits of its "id" element, divided by s, lie within half of 1/s
/// of a whole number (50 keeps even ids, 25 multiples of 4); without an "id"
/// channel none is kept. A frame that keeps no particle reads successfully
/// with channels but no data.
///
/// Faults: DidNotOpen, NotRegularFile; WrongIdentifier (other than
/// 0x70FABADA) and OldVersion (below 3); CutShort where the header or channel
/// table ends with the file, or a block's compressed size runs past it;
/// Unsupported for an element type outside 1 ... 11; ImpossibleCount for a
/// particle count above INT32_MAX, a count with no channel to hold it, more
/// channels than the file can describe, or a block that cannot inflate to
/// particle count x S bytes (more than 1032 times its compressed size);
/// DamagedBlock for any block whose zlib stream does not end exactly at its
/// last compressed byte having produced exactly particle count x S bytes
/// (ending early, running past its compressed size, inflating to more or
/// fewer bytes, or damaged); OutOfMemory.
core::ReadResult<ParticleCacheFrame> readParticleCache(const std::string &path, std::int32_t levelOfDetail);

/// The particle count and the bytes per particle of the channels the frame
/// at `path` would read to, from its header and channel table alone (no
/// block is inflated). Faults of the header, table and block sizes as
/// readParticleCache.
core::ReadResult<ParticleDemand> readParticleCacheDemand(const std::string &path);

/// The first channel called `name`, or nullptr.
const CacheChannel *findCacheChannel(const ParticleCacheFrame &frame, std::string_view name);

}  // namespace kestrano::sequence

#pragma once
// The simulator's compressed particle cache frame (.vpc): a header, a table of
// named channels chosen by the writer, and one zlib block per channel holding
// one element per particle. The module reads it and never writes it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sequence/frame_file.h"
#include "sequence/cache_channel.h"

namespace kestrano::sequence {

/// First four bytes of a compressed particle cache frame.
inline constexpr std::uint32_t kParticleCacheMagic = 0x70FABADA;
/// Oldest version the reader accepts.
inline constexpr std::uint32_t kParticleCacheMinVersion = 3;
/// Bytes of the fixed header; the channel table follows.
inline constexpr std::size_t kParticleCacheHeaderSize = 40;

/// One cache frame: owns its path copy, its stream while open, and its
/// channels with their data.
class ParticleCacheFrame : public FrameFile {
public:
    std::uint32_t identifier = 0;
    std::uint32_t version = 0;
    std::uint32_t count = 0;         ///< particle count as stored
    std::uint32_t channelCount = 0;  ///< as stored; equals channels.size() after a successful read
    float firstTriple[3] = {};       ///< stored, unused
    float secondTriple[3] = {};      ///< stored, unused
    std::vector<CacheChannel> channels;
    std::int32_t keptCount = 0;      ///< particles held by every channel; 0 until read
};

/// A new frame for `path` with its stream open ("rb", or "wb" which creates or
/// empties the file) and no channels; none when the file cannot be opened or
/// memory runs out. Freeing the frame is destroying it.
std::unique_ptr<ParticleCacheFrame> openParticleCache(const std::string &path, bool forWriting);

/// Reads header, channel table and the kept particles of every channel.
/// `levelOfDetail` exactly 100 keeps every particle; any other value thins by
/// id: with s = 100 / levelOfDetail, particle j is kept when the low 32 bits of
/// its "id" element, divided by s, lie within half of 1/s of a whole number
/// (50 keeps even ids, 25 multiples of 4); without an "id" channel none is
/// kept. A frame that keeps no particle reads successfully with channels but
/// no data.
///
/// Fails, keeping no channel data, on: a frame not open for reading; an
/// identifier other than 0x70FABADA or a version below 3; a header or channel
/// table cut short by the end of the file; an element type outside 1 ... 11;
/// a particle count above INT32_MAX; compressed sizes the file does not hold;
/// a block that cannot inflate to particle count x S bytes (more than 1032
/// times its compressed size); and any block whose zlib stream does not end
/// exactly at its last compressed byte having produced exactly particle count
/// x S bytes (ending early, running past its compressed size, inflating to
/// more or fewer bytes, or damaged). Memory running out fails too.
bool readParticleCache(ParticleCacheFrame &frame, std::int32_t levelOfDetail);

/// Closes the stream; the data stay. Safe to call twice.
void closeParticleCache(ParticleCacheFrame &frame);

/// The first channel called `name`, or nullptr.
const CacheChannel *findCacheChannel(const ParticleCacheFrame &frame, std::string_view name);

}  // namespace kestrano::sequence

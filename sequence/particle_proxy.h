#pragma once
// The simulator's light particle frame (.pxy): per particle only an id, a
// position and a velocity, little-endian. The module reads it and never
// writes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read_result.h"

namespace kestrano::sequence {

/// One proxy particle; a field that was not read holds zero.
struct ProxyParticle {
    std::int64_t id = 0;  ///< 4-byte ids in a file are sign-extended
    float position[3] = {};
    float velocity[3] = {};
};

/// Versions below this hold no particles the reader understands.
inline constexpr float kParticleProxyMinVersion = 2.0f;
/// From this version on, ids take 8 bytes instead of 4.
inline constexpr float kParticleProxyLongIdVersion = 3.0f;
/// Bytes before the first record: f32 version, i32 particle count.
inline constexpr std::size_t kParticleProxyHeaderSize = 8;
/// Record size in bytes: 28 below version 3.0 (4-byte id), 32 from 3.0 (8-byte id).
constexpr std::size_t particleProxyRecordSize(float version) { return version < kParticleProxyLongIdVersion ? 28 : 32; }

/// One proxy frame as a plain value: the header and the kept particles
/// (`particles.size()` is the kept count, 0 until read).
struct ParticleProxyFrame {
    std::int32_t keptCount() const { return static_cast<std::int32_t>(particles.size()); }
    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const { return sizeof *this + particles.capacity() * sizeof(ProxyParticle); }

    float version = 0;       ///< as stored; a float in this format
    std::int32_t count = 0;  ///< particle count as stored in the file
    std::vector<ProxyParticle> particles;
};

/// Reads the frame at `path`, keeping `levelOfDetail` percent of the records
/// (100 keeps all, thinned as selectLevelOfDetail spreads them). A version
/// below 2.0 (or not a number) and a count of 0 or less read successfully
/// with no particles. A file shorter than it claims reads its missing bytes
/// as zeros; records whose first byte lies beyond the end of the file are not
/// there at all (`count` keeps the stored value). Faults: DidNotOpen,
/// NotRegularFile, OutOfMemory.
core::ReadResult<ParticleProxyFrame> readParticleProxy(const std::string &path, std::int32_t levelOfDetail);

/// readParticleProxy reading into the particle memory of `spare` (a frame
/// that is no longer needed). Every kept particle is written whole; nothing
/// of `spare` shows.
core::ReadResult<ParticleProxyFrame> readParticleProxyReusing(const std::string &path, std::int32_t levelOfDetail,
                                                              ParticleProxyFrame &&spare);

/// The first kept particle whose id is `id`, or nullptr. Linear search.
const ProxyParticle *findProxyParticleById(const ParticleProxyFrame &frame, std::int64_t id);

}  // namespace kestrano::sequence

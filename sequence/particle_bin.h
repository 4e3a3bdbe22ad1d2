#pragma once
// The simulator's particle frame file (.bin): a fixed header and one
// fixed-size record per particle, little-endian. The particle exporter writes
// the same format.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/read_result.h"
#include "sequence/particle_record.h"

namespace kestrano::sequence {

/// First four bytes of a particle .bin frame.
inline constexpr std::uint32_t kParticleBinMagic = 0x00FABADA;
/// Oldest version the reader accepts.
inline constexpr std::int16_t kParticleBinMinVersion = 9;
/// The header size for every version the reader accepts; records follow.
inline constexpr std::size_t kParticleBinHeaderSize = 356;
/// Record size in bytes: 110 for versions 9-11 (4-byte id), 114 from 12 (8-byte id).
constexpr std::size_t particleBinRecordSize(std::int16_t version) { return version > 11 ? 114 : 110; }

/// The header fields, in file order.
struct ParticleBinHeader {
    std::uint32_t identifier = 0;
    char fluidName[250] = {};  ///< zero-terminated text; see fluidNameText
    std::int16_t version = 0;
    float scale = 0;             ///< scene scale
    std::int32_t fluidType = 0;  ///< 1 gas, 5 dumb, 7 elastic, 8 liquid
    float time = 0;              ///< elapsed simulation time, seconds
    std::int32_t frame = 0;
    std::int32_t fps = 0;
    std::int32_t count = 0;  ///< particle count as stored in the file
    float radius = 0;
    float pressure[3] = {};     ///< minimum, maximum, average
    float speed[3] = {};        ///< minimum, maximum, average velocity length
    float temperature[3] = {};  ///< minimum, maximum, average
    float emitterPosition[3] = {};
    float emitterRotation[3] = {};
    float emitterScale[3] = {};
};

/// One particle frame as a plain value: the header and the kept particle
/// records (`particles.size()` is the kept count).
struct ParticleBinFrame {
    ParticleBinHeader header;
    std::vector<ParticleRecord> particles;

    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const { return sizeof *this + particles.capacity() * sizeof(ParticleRecord); }
};

/// Reads the frame at `path`, keeping `levelOfDetail` percent of the records
/// (100 keeps all). Faults: DidNotOpen, NotRegularFile, WrongIdentifier (byte
/// 0), OldVersion (a version below 9, byte 254), OutOfMemory. A file shorter
/// than it claims reads its missing bytes as zeros; records whose first byte
/// lies beyond the end of the file are not there at all (header.count keeps
/// the stored value); a negative count gives no particles.
core::ReadResult<ParticleBinFrame> readParticleBin(const std::string &path, std::int32_t levelOfDetail);

/// readParticleBin decoding into the record memory of `spare` (a frame that
/// is no longer needed), so that scrubbing takes no fresh allocation per
/// frame. Every kept record is written whole; nothing of `spare` shows.
core::ReadResult<ParticleBinFrame> readParticleBinReusing(const std::string &path, std::int32_t levelOfDetail,
                                                          ParticleBinFrame &&spare);

/// What readParticleBin gives of a frame without its records.
struct ParticleBinSummary {
    ParticleBinHeader header;
    std::int32_t kept = 0;  ///< the number of records readParticleBin keeps
};

/// readParticleBin without building the records: the header and how many it
/// keeps at `levelOfDetail`, with the same faults (OutOfMemory aside), from
/// the header and the file's size alone.
core::ReadResult<ParticleBinSummary> summariseParticleBin(const std::string &path, std::int32_t levelOfDetail);

/// Hands the records readParticleBin keeps at level of detail 100 straight
/// from the file's bytes, without building them: `visit(records, n,
/// recordSize)` gets n whole records of particleBinRecordSize(header.version)
/// bytes in file order, one reused window at a time; what a short file does not hold reads
/// as zeros. Faults as readParticleBin's (OutOfMemory aside), before any
/// visit. Returns the header.
core::ReadResult<ParticleBinHeader> scanParticleBinRecords(
    const std::string &path,
    const std::function<void(const unsigned char *records, std::size_t n, std::size_t recordSize)> &visit);

/// Writes the header and the first header.count records of `particles`, then
/// the trailer (for version > 5 an extra-channel count 0 and a zero byte, for
/// version > 10 one more zero byte), creating or replacing the file in one
/// write. Faults: ImpossibleCount (byte 276) without writing when header.count
/// is negative or larger than `particles.size()`; WriteFailed when the file
/// cannot be created or any byte does not reach it; OutOfMemory.
core::ReadFault writeParticleBin(const std::string &path, const ParticleBinFrame &frame);

/// The bytes writeParticleBin writes, appended to `bytes` (a file may hold
/// several frame records one after another). Faults: ImpossibleCount and
/// OutOfMemory as writeParticleBin; `bytes` may then hold a partial record.
core::ReadFault appendParticleBin(const ParticleBinFrame &frame, std::vector<unsigned char> &bytes);

/// The first kept record whose id is `id`, or nullptr. Linear search.
const ParticleRecord *findParticleById(const ParticleBinFrame &frame, std::int64_t id);

/// The fluid name up to its first zero byte, at most 250 characters.
std::string fluidNameText(const ParticleBinHeader &header);

/// Stores `name` as the fluid name, cut at 249 characters so that it always
/// ends within the field; the bytes after it are zero.
void setFluidName(ParticleBinHeader &header, std::string_view name);

}  // namespace kestrano::sequence

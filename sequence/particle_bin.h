#pragma once
// The simulator's particle frame file (.bin): a fixed header and one
// fixed-size record per particle, little-endian. The particle exporter writes
// the same format.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sequence/frame_file.h"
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
    float scale = 0;           ///< scene scale
    std::int32_t fluidType = 0; ///< 1 gas, 5 dumb, 7 elastic, 8 liquid
    float time = 0;            ///< elapsed simulation time, seconds
    std::int32_t frame = 0;
    std::int32_t fps = 0;
    std::int32_t count = 0;    ///< particle count as stored in the file
    float radius = 0;
    float pressure[3] = {};    ///< minimum, maximum, average
    float speed[3] = {};       ///< minimum, maximum, average velocity length
    float temperature[3] = {}; ///< minimum, maximum, average
    float emitterPosition[3] = {};
    float emitterRotation[3] = {};
    float emitterScale[3] = {};
};

/// One particle frame: owns its path copy, its stream while open, and the
/// kept particle records (`particles.size()` is the kept count).
class ParticleBinFrame : public FrameFile {
public:
    ParticleBinHeader header;
    std::vector<ParticleRecord> particles;
};

/// A new frame for `path` with its stream open ("rb", or "wb" which creates or
/// empties the file) and no particles; none when the file cannot be opened or
/// memory runs out.
std::unique_ptr<ParticleBinFrame> openParticleBin(const std::string &path, bool forWriting);

/// Reads header and particles from the start of the frame's open stream,
/// keeping `levelOfDetail` percent of the records (100 keeps all). Fails on a
/// frame not open for reading, a wrong identifier, a version below 9, or
/// memory running out. A file shorter than it claims reads its missing bytes
/// as zeros; records whose first byte lies beyond the end of the file are not
/// there at all (header.count keeps the stored value); a negative count gives
/// no particles.
bool readParticleBin(ParticleBinFrame &frame, std::int32_t levelOfDetail);

/// Writes the header and the first header.count records of `particles`, then
/// the trailer (for version > 5 an extra-channel count 0 and a zero byte, for
/// version > 10 one more zero byte), in one write. Fails without writing when
/// the frame is not open for writing, or header.count is negative or larger
/// than `particles.size()`; fails when any byte does not reach the file.
bool writeParticleBin(ParticleBinFrame &frame);

/// Closes the stream; the data stay. Safe to call twice.
void closeParticleBin(ParticleBinFrame &frame);

/// The first kept record whose id is `id`, or nullptr. Linear search.
const ParticleRecord *findParticleById(const ParticleBinFrame &frame, std::int64_t id);

/// The fluid name up to its first zero byte, at most 250 characters.
std::string fluidNameText(const ParticleBinHeader &header);

/// Stores `name` as the fluid name, cut at 249 characters so that it always
/// ends within the field; the bytes after it are zero.
void setFluidName(ParticleBinHeader &header, std::string_view name);

}  // namespace kestrano::sequence

// The particle .bin frame's row of the format table.
#include "core/byte_cursor.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/particle_bin.h"

namespace kestrano::sequence {

namespace {

// The mesh .bin format has the same extension, so the leading identifier is what tells the two
// apart.
bool probeParticleBin(std::span<const unsigned char> head) { return core::ByteCursor(head).u32() == kParticleBinMagic; }

// A frame holding another alternative is refused before anything is written to path.
core::ReadFault writeParticleBinValue(const std::string &path, const FrameValue &frame) {
    const ParticleBinFrame *bin = std::get_if<ParticleBinFrame>(&frame);
    if (!bin)
        return core::ReadFault{core::ReadStatus::Unsupported, 0, "frame type"};
    return writeParticleBin(path, *bin);
}

}  // namespace

// The last entry lets a new frame be decoded into the record memory of an old one.
const FrameFormat kParticleBinFormat = {
    ParticleBin,
    FrameFamily::Particle,
    "particle-bin",
    {"bin", ""},
    "bin",
    probeParticleBin,
    readAsFrameValue<ParticleBinFrame, readParticleBin>,
    writeParticleBinValue,
    readReusingAsFrameValue<ParticleBinFrame, readParticleBinReusing>,
};

}  // namespace kestrano::sequence

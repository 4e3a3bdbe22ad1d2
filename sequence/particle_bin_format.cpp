// The particle .bin frame's row of the format table.
#include <vector>

#include "core/byte_cursor.h"
#include "core/whole_file_commit.h"
#include "core/write_status.h"
#include "sequence/frame_extent.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/particle_bin.h"

namespace kestrano::sequence {

namespace {

// Only the identifier is compared, so a frame of too old a version still matches here and gets its
// OldVersion fault from the reader.
bool probeParticleBin(std::span<const unsigned char> head) { return core::ByteCursor(head).u32() == kParticleBinMagic; }

// Encodes the whole frame in memory before the file is touched, so a count that does not fit or a
// failed allocation returns its fault with nothing committed.
core::ReadFault writeParticleBinValue(core::PendingFile &file, const FrameValue &frame) {
    const ParticleBinFrame *bin = std::get_if<ParticleBinFrame>(&frame);
    if (!bin)
        return core::ReadFault{core::ReadStatus::Unsupported, 0, "frame type"};
    std::vector<unsigned char> bytes;
    if (core::ReadFault fault = appendParticleBin(*bin, bytes); !fault.ok())
        return fault;
    if (!file.commit(bytes))
        return core::ReadFault{core::ReadStatus::WriteFailed, 0, core::writeStatusText(file.status())};
    return {};
}

// Declared ahead because the table row below takes its address, while its body needs that row for
// the extent check.
core::ReadResult<FrameCheckFacts> checkParticleBin(const std::string &path, std::int32_t levelOfDetail);

}  // namespace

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
    nullptr,
    checkParticleBin,
};

namespace {

// The values are never checked, only the header and the file's extent, so a
// check need not decode a record.
core::ReadResult<FrameCheckFacts> checkParticleBin(const std::string &path, std::int32_t levelOfDetail) {
    // Identifier and version faults come from here, ahead of any extent fault.
    core::ReadResult<ParticleBinSummary> summary = summariseParticleBin(path, levelOfDetail);
    if (!summary)
        return summary.fault();
    // The frame value passed is an empty one that only carries the type; no record is decoded for
    // it.
    if (core::ReadFault extent =
            frameExtentFault(kParticleBinFormat, FrameValue(std::in_place_type<ParticleBinFrame>), path);
        !extent.ok())
        return extent;
    FrameCheckFacts facts;
    // The count after thinning and after the file's size has limited it, not header.count: a
    // header claiming 1000 particles over ten stored records reports at most 10.
    facts.counts = {{"particles", summary->kept}};
    facts.time = summary->header.time;
    facts.headerFrame = summary->header.frame;
    return facts;
}

}  // namespace

}  // namespace kestrano::sequence

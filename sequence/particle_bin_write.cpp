/*
 * Encodes a particle frame as header, records and trailer, either appended to a byte vector or
 * streamed into a pending file. Both entry points first check the stored count against the records
 * held, then run the same encodeFrame template over a different output type, so their bytes agree.
 * The version in the header alone decides which optional fields are written and how wide the id
 * is.
 */
#include <exception>
#include <optional>
#include <vector>

#include "core/block_writer.h"
#include "core/byte_writer.h"
#include "sequence/particle_bin.h"
#include "sequence/particle_bin_layout.h"

namespace kestrano::sequence {

namespace {

namespace layout = particle_bin_layout;

template <typename Out>
void writeTriple(Out &out, const float (&v)[3]) {
    for (float f : v)
        out.f32(f);
}

template <typename Out>
void encodeHeader(Out &out, const ParticleBinHeader &h) {
    out.u32(h.identifier);
    out.bytes(h.fluidName, sizeof h.fluidName);
    out.i16(h.version);
    out.f32(h.scale);
    out.i32(h.fluidType);
    out.f32(h.time);
    out.i32(h.frame);
    out.i32(h.fps);
    out.i32(h.count);
    out.f32(h.radius);
    writeTriple(out, h.pressure);
    writeTriple(out, h.speed);
    writeTriple(out, h.temperature);
    // Up to version 6 the header ends at byte 320, without these 36 bytes.
    if (h.version > 6) {
        writeTriple(out, h.emitterPosition);
        writeTriple(out, h.emitterRotation);
        writeTriple(out, h.emitterScale);
    }
}

template <typename Out>
void encodeRecord(Out &out, const ParticleRecord &r, std::int16_t version) {
    // Room is taken once for the largest record, 114 bytes, and the fields are stored through s;
    // out.used at the end then counts only what was filled, such as 110 bytes for version 11.
    typename Out::Store s(out.room(layout::kLargestRecord));
    writeTriple(s, r.position);
    writeTriple(s, r.velocity);
    writeTriple(s, r.force);
    if (version > 8)
        writeTriple(s, r.vorticity);
    writeTriple(s, r.normal);
    s.i32(r.neighbors);
    writeTriple(s, r.texture);
    s.u16(r.info);
    s.f32(r.age);
    s.f32(r.isolation);
    s.f32(r.viscosity);
    s.f32(r.density);
    s.f32(r.pressure);
    s.f32(r.mass);
    s.f32(r.temperature);
    // Before version 12 an id beyond 32 bits loses its upper half: 4294967297 is stored as 1,
    // while -1 still reads back as -1.
    if (version > 11)
        s.i64(r.id);
    else
        s.i32(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.id)));  // low 4 bytes
    out.used(s.end());
}

template <typename Out>
void encodeFrame(Out &out, const ParticleBinFrame &frame) {
    const ParticleBinHeader &h = frame.header;
    encodeHeader(out, h);
    for (std::int32_t i = 0; i < h.count; ++i)
        encodeRecord(out, frame.particles[static_cast<std::size_t>(i)], h.version);
    if (h.version > 5) {
        out.i32(0);  // no extra channels
        out.u8(0);
    }
    if (h.version > 10)
        out.u8(0);
}

// Guards the unchecked indexing in encodeFrame. A count below particles.size() passes, and the
// surplus records are left out.
bool countFits(const ParticleBinFrame &frame) {
    return frame.header.count >= 0 && static_cast<std::size_t>(frame.header.count) <= frame.particles.size();
}

constexpr core::ReadFault kCountFault{core::ReadStatus::ImpossibleCount, layout::kCountOffset, "particle count"};

core::ReadFault writeFault(core::WriteStatus why) {
    return core::ReadFault{core::ReadStatus::WriteFailed, 0, core::writeStatusText(why)};
}

}  // namespace

core::ReadFault appendParticleBin(const ParticleBinFrame &frame, std::vector<unsigned char> &bytes) {
    const ParticleBinHeader &h = frame.header;
    if (!countFits(frame))
        return kCountFault;
    try {
        // An upper bound for every version: 114 bytes per record and at most 6 for the trailer, 4
        // + 1 + 1.
        bytes.reserve(bytes.size() + layout::kHeaderSize + static_cast<std::size_t>(h.count) * layout::kLargestRecord +
                      6);
        core::ByteWriter out(bytes);
        encodeFrame(out, frame);
        return {};
    } catch (const std::exception &) {  // out of memory
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

core::ReadFault writeParticleBin(const std::string &path, const ParticleBinFrame &frame) {
    // Checked before the pending file is created, so a bad count leaves the path alone.
    if (!countFits(frame))
        return kCountFault;
    try {
        core::WriteStatus why = core::WriteStatus::Written;
        std::optional<core::PendingFile> file = core::PendingFile::create(path, &why);
        if (!file)
            return writeFault(why);
        core::BlockWriter out(*file);
        encodeFrame(out, frame);
        // Finishing comes before the commit, so that bytes still held by the block writer go out
        // first. The commit is called even if finishing failed, and either failure gives
        // WriteFailed.
        const bool finished = out.finish();
        if (!file->commit() || !finished)
            return writeFault(file->status());
        return {};
    } catch (const std::exception &) {  // out of memory
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

}  // namespace kestrano::sequence

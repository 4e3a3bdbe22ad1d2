#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "core/file_window.h"
#include "core/input_file.h"
#include "core/large_buffer.h"
#include "sequence/level_of_detail.h"
#include "sequence/particle_bin.h"
#include "sequence/particle_bin_layout.h"

namespace kestrano::sequence {

namespace {

namespace layout = particle_bin_layout;
using core::ReadFault;
using core::ReadStatus;

// Records are read a window at a time: large enough to keep the stream busy,
// small enough to stay in cache while they are decoded.
constexpr std::size_t kWindowRecords = 4096;

void readTriple(core::ByteCursor &cursor, float (&out)[3]) {
    for (float &v : out)
        v = cursor.f32();
}

ParticleBinHeader decodeHeader(core::ByteCursor &cursor) {
    ParticleBinHeader h;
    h.identifier = cursor.u32();
    cursor.bytes(h.fluidName, sizeof h.fluidName);
    h.version = cursor.i16();
    h.scale = cursor.f32();
    h.fluidType = cursor.i32();
    h.time = cursor.f32();
    h.frame = cursor.i32();
    h.fps = cursor.i32();
    h.count = cursor.i32();
    h.radius = cursor.f32();
    readTriple(cursor, h.pressure);
    readTriple(cursor, h.speed);
    readTriple(cursor, h.temperature);
    if (h.version > 6) {
        readTriple(cursor, h.emitterPosition);
        readTriple(cursor, h.emitterRotation);
        readTriple(cursor, h.emitterScale);
    }
    return h;
}

// One record of a version-9-or-later file, in layout order.
void decodeRecord(core::ByteCursor cursor, bool longId, ParticleRecord &r) {
    readTriple(cursor, r.position);
    readTriple(cursor, r.velocity);
    readTriple(cursor, r.force);
    readTriple(cursor, r.vorticity);
    readTriple(cursor, r.normal);
    r.neighbors = cursor.i32();
    readTriple(cursor, r.texture);
    r.info = cursor.u16();
    r.age = cursor.f32();
    r.isolation = cursor.f32();
    r.viscosity = cursor.f32();
    r.density = cursor.f32();
    r.pressure = cursor.f32();
    r.mass = cursor.f32();
    r.temperature = cursor.f32();
    r.id = longId ? cursor.i64() : std::int64_t{cursor.i32()};
}

}  // namespace

core::ReadResult<ParticleBinFrame> readParticleBin(const std::string &path, std::int32_t levelOfDetail) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        core::FileWindow window(*file, kWindowRecords * particleBinRecordSize(12));
        core::ByteCursor headerCursor = window.at(0, layout::kHeaderSize);
        ParticleBinFrame frame;
        frame.header = decodeHeader(headerCursor);
        const ParticleBinHeader &header = frame.header;
        if (header.identifier != kParticleBinMagic)
            return ReadFault{ReadStatus::WrongIdentifier, 0, "identifier"};
        if (header.version < kParticleBinMinVersion)
            return ReadFault{ReadStatus::OldVersion, layout::kVersionOffset, "version"};
        if (header.count <= 0)
            return frame;

        // Only records whose first byte lies in the file exist; a count the
        // file cannot hold never decides how much memory is taken.
        const std::size_t recordSize = particleBinRecordSize(header.version);
        const std::uint64_t recordBytes = file->size() > layout::kHeaderSize ? file->size() - layout::kHeaderSize : 0;
        const std::uint64_t inFile = (recordBytes + recordSize - 1) / recordSize;
        const auto total = static_cast<std::int32_t>(std::min<std::uint64_t>(inFile, static_cast<std::uint64_t>(header.count)));

        const LevelOfDetailSelection selection = selectLevelOfDetail(total, static_cast<float>(levelOfDetail));
        if (selection.kept <= 0)
            return frame;

        const bool longId = header.version > 11;
        std::vector<ParticleRecord> &particles = frame.particles;
        particles.reserve(static_cast<std::size_t>(selection.kept));
        core::adviseLargeBuffer(particles.data(), particles.capacity() * sizeof(ParticleRecord));
        for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
            const std::uint64_t offset = layout::kHeaderSize + static_cast<std::uint64_t>(index) * recordSize;
            decodeRecord(window.at(offset, recordSize), longId, particles.emplace_back());
        }
        return frame;
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

}  // namespace kestrano::sequence

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "sequence/level_of_detail.h"
#include "sequence/record_window.h"
#include "sequence/particle_bin.h"

#include "core/large_buffer.h"
#include "sequence/particle_bin_layout.h"

namespace kestrano::sequence {

namespace {

namespace layout = particle_bin_layout;
using core::loadLittle;

// Records are read a window at a time: large enough to keep the stream busy,
// small enough to stay in cache while they are decoded.
constexpr std::int64_t kWindowRecords = 4096;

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

void loadFloats(const unsigned char *bytes, float *out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = loadLittle<float>(bytes + 4 * i);
}

// `bytes` holds a whole record of a version-9-or-later file.
void decodeRecord(const unsigned char *bytes, bool longId, ParticleRecord &r) {
    loadFloats(bytes + layout::kPosition, r.position, 3);
    loadFloats(bytes + layout::kVelocity, r.velocity, 3);
    loadFloats(bytes + layout::kForce, r.force, 3);
    loadFloats(bytes + layout::kVorticity, r.vorticity, 3);
    loadFloats(bytes + layout::kNormal, r.normal, 3);
    r.neighbors = loadLittle<std::int32_t>(bytes + layout::kNeighbors);
    loadFloats(bytes + layout::kTexture, r.texture, 3);
    r.info = loadLittle<std::uint16_t>(bytes + layout::kInfo);
    const unsigned char *tail = bytes + layout::kAge;
    r.age = loadLittle<float>(tail);
    r.isolation = loadLittle<float>(tail + 4);
    r.viscosity = loadLittle<float>(tail + 8);
    r.density = loadLittle<float>(tail + 12);
    r.pressure = loadLittle<float>(tail + 16);
    r.mass = loadLittle<float>(tail + 20);
    r.temperature = loadLittle<float>(tail + 24);
    r.id = longId ? loadLittle<std::int64_t>(bytes + layout::kId)
                  : std::int64_t{loadLittle<std::int32_t>(bytes + layout::kId)};
}

}  // namespace

bool readParticleBin(ParticleBinFrame &frame, std::int32_t levelOfDetail) {
    std::FILE *file = frame.readingStream();
    if (file == nullptr)
        return false;
    try {
        if (!core::seekFileStream(file, 0))
            return false;
        const auto fileSize = core::fileStreamSize(file);
        if (!fileSize)
            return false;
        unsigned char headerBytes[layout::kHeaderSize];
        const std::size_t got = std::fread(headerBytes, 1, sizeof headerBytes, file);
        core::ByteCursor cursor(headerBytes, got);
        const ParticleBinHeader header = decodeHeader(cursor);
        if (header.identifier != kParticleBinMagic || header.version < kParticleBinMinVersion)
            return false;

        frame.header = header;
        frame.particles.clear();
        if (header.count <= 0)
            return true;

        // Only records whose first byte lies in the file exist; a count the
        // file cannot hold never decides how much memory is taken.
        const std::size_t recordSize = particleBinRecordSize(header.version);
        const std::uint64_t recordBytes = *fileSize > layout::kHeaderSize ? *fileSize - layout::kHeaderSize : 0;
        const std::uint64_t inFile = (recordBytes + recordSize - 1) / recordSize;
        const auto total = static_cast<std::int32_t>(std::min<std::uint64_t>(inFile, static_cast<std::uint64_t>(header.count)));

        const LevelOfDetailSelection selection = selectLevelOfDetail(total, static_cast<float>(levelOfDetail));
        if (selection.kept <= 0)
            return true;

        const bool longId = header.version > 11;
        std::vector<ParticleRecord> particles;
        particles.reserve(static_cast<std::size_t>(selection.kept));
        core::adviseLargeBuffer(particles.data(), particles.capacity() * sizeof(ParticleRecord));
        RecordWindow window(file, layout::kHeaderSize, recordSize, total, kWindowRecords);
        for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
            decodeRecord(window.record(index), longId, particles.emplace_back());
        }
        frame.particles = std::move(particles);
        return true;
    } catch (const std::exception &) {  // out of memory
        frame.particles.clear();
        return false;
    }
}

}  // namespace kestrano::sequence

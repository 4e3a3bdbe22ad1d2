#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <type_traits>
#include <vector>

#include "core/byte_cursor.h"
#include "core/byte_order.h"
#include "sequence/level_of_detail.h"
#include "sequence/record_window.h"
#include "sequence/particle_proxy.h"

namespace kestrano::sequence {

// Proxy frame layout (little-endian):
//   off size type      field
//     0    4 f32       version
//     4    4 i32       particle count
//     8    -           records, one after another
//
// Record:
//   version < 3.0:  0 i32 id (sign-extended) | 4 3 x f32 position | 16 3 x f32 velocity  (28 bytes)
//   version >= 3.0: 0 i64 id                 | 8 3 x f32 position | 20 3 x f32 velocity  (32 bytes)

namespace {

using core::loadLittle;

static_assert(particleProxyRecordSize(2.5f) == 4 + 24);
static_assert(particleProxyRecordSize(3.0f) == 8 + 24);

// On a little-endian machine a 3.0 record has exactly the bytes of a
// ProxyParticle, so whole frames are read straight into the particle array.
constexpr bool kRecordIsParticle = std::endian::native == std::endian::little &&
                                   std::is_trivially_copyable_v<ProxyParticle> && sizeof(ProxyParticle) == 32 &&
                                   offsetof(ProxyParticle, position) == 8 && offsetof(ProxyParticle, velocity) == 20;

// Reads records 0 ... count-1 into `particles`, which holds count zeroed
// particles; a short file leaves the rest zero.
void readRecordsInPlace(std::FILE *file, std::vector<ProxyParticle> &particles) {
    if (core::seekFileStream(file, kParticleProxyHeaderSize))
        std::fread(particles.data(), 1, particles.size() * sizeof(ProxyParticle), file);
}

// A window of 32768 records (about 1 MiB) keeps fread calls few while the
// bytes still sit in cache when they are decoded.
constexpr std::int64_t kWindowRecords = 32768;

void decodeRecord(const unsigned char *bytes, bool longId, ProxyParticle &p) {
    std::size_t at = 0;
    if (longId) {
        p.id = loadLittle<std::int64_t>(bytes);
        at = 8;
    } else {
        p.id = loadLittle<std::int32_t>(bytes);
        at = 4;
    }
    for (int k = 0; k < 3; ++k)
        p.position[k] = loadLittle<float>(bytes + at + 4 * k);
    for (int k = 0; k < 3; ++k)
        p.velocity[k] = loadLittle<float>(bytes + at + 12 + 4 * k);
}

}  // namespace

bool readParticleProxy(ParticleProxyFrame &frame, std::int32_t levelOfDetail) {
    std::FILE *file = frame.readingStream();
    if (file == nullptr)
        return false;
    try {
        if (!core::seekFileStream(file, 0))
            return false;
        const auto fileSize = core::fileStreamSize(file);
        if (!fileSize)
            return false;
        unsigned char headerBytes[kParticleProxyHeaderSize];
        const std::size_t got = std::fread(headerBytes, 1, sizeof headerBytes, file);
        core::ByteCursor cursor(headerBytes, got);
        frame.version = cursor.f32();
        frame.count = cursor.i32();
        frame.particles.clear();
        if (!(frame.version >= kParticleProxyMinVersion) || frame.count <= 0)
            return true;

        // Only records whose first byte lies in the file exist; a count the
        // file cannot hold never decides how much memory is taken.
        const std::size_t recordSize = particleProxyRecordSize(frame.version);
        const std::uint64_t recordBytes = *fileSize > kParticleProxyHeaderSize ? *fileSize - kParticleProxyHeaderSize : 0;
        const std::uint64_t inFile = (recordBytes + recordSize - 1) / recordSize;
        const auto total = static_cast<std::int32_t>(std::min<std::uint64_t>(inFile, static_cast<std::uint64_t>(frame.count)));

        const LevelOfDetailSelection selection = selectLevelOfDetail(total, static_cast<float>(levelOfDetail));
        if (selection.kept <= 0)
            return true;

        const bool longId = !(frame.version < kParticleProxyLongIdVersion);
        std::vector<ProxyParticle> particles(static_cast<std::size_t>(selection.kept));
        if (kRecordIsParticle && longId && !selection.thinning) {
            readRecordsInPlace(file, particles);
            frame.particles = std::move(particles);
            return true;
        }
        RecordWindow window(file, kParticleProxyHeaderSize, recordSize, total, kWindowRecords);
        for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
            decodeRecord(window.record(index), longId, particles[static_cast<std::size_t>(slot)]);
        }
        frame.particles = std::move(particles);
        return true;
    } catch (const std::exception &) {  // out of memory
        frame.particles.clear();
        return false;
    }
}

}  // namespace kestrano::sequence

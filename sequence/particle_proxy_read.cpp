#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <exception>
#include <type_traits>
#include <vector>

#include "core/file_window.h"
#include "core/input_file.h"
#include "core/level_of_detail.h"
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

static_assert(particleProxyRecordSize(2.5f) == 4 + 24);
static_assert(particleProxyRecordSize(3.0f) == 8 + 24);

// On a little-endian machine a 3.0 record has exactly the bytes of a
// ProxyParticle, so whole frames are read straight into the particle array.
constexpr bool kRecordIsParticle = std::endian::native == std::endian::little &&
                                   std::is_trivially_copyable_v<ProxyParticle> && sizeof(ProxyParticle) == 32 &&
                                   offsetof(ProxyParticle, position) == 8 && offsetof(ProxyParticle, velocity) == 20;

// A window of 32768 records (about 1 MiB) keeps reads few while the bytes
// still sit in cache when they are decoded.
constexpr std::size_t kWindowRecords = 32768;

// Inlined into each record size below, so that the compiler can see every
// field lies inside the record and drop the checks.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
decodeFields(const core::ByteCursor &record, std::size_t idSize, ProxyParticle &p) {
    p.id = idSize == 8 ? record.peek<std::int64_t>(0) : std::int64_t{record.peek<std::int32_t>(0)};
    for (std::size_t k = 0; k < 3; ++k)
        p.position[k] = record.peek<float>(idSize + 4 * k);
    for (std::size_t k = 0; k < 3; ++k)
        p.velocity[k] = record.peek<float>(idSize + 12 + 4 * k);
}

void decodeRecord(const core::ByteCursor &record, bool longId, ProxyParticle &p) {
    constexpr std::size_t kLong = 32, kShort = 28;
    if (longId && record.size() >= kLong)
        decodeFields(core::ByteCursor(record.rest().data(), kLong), 8, p);
    else if (!longId && record.size() >= kShort)
        decodeFields(core::ByteCursor(record.rest().data(), kShort), 4, p);
    else
        decodeFields(record, longId ? 8 : 4, p);
}

}  // namespace

core::ReadResult<ParticleProxyFrame> readParticleProxy(const std::string &path, std::int32_t levelOfDetail) {
    return readParticleProxyReusing(path, levelOfDetail, ParticleProxyFrame{});
}

core::ReadResult<ParticleProxyFrame> readParticleProxyReusing(const std::string &path, std::int32_t levelOfDetail,
                                                              ParticleProxyFrame &&spare) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        ParticleProxyFrame frame;
        core::FileWindow headerWindow(*file, kParticleProxyHeaderSize);
        core::ByteCursor header = headerWindow.at(0, kParticleProxyHeaderSize);
        frame.version = header.f32();
        frame.count = header.i32();
        if (!(frame.version >= kParticleProxyMinVersion) || frame.count <= 0)
            return frame;

        // Only records whose first byte lies in the file exist; a count the
        // file cannot hold never decides how much memory is taken.
        const std::size_t recordSize = particleProxyRecordSize(frame.version);
        const std::uint64_t recordBytes =
            file->size() > kParticleProxyHeaderSize ? file->size() - kParticleProxyHeaderSize : 0;
        const std::uint64_t inFile = (recordBytes + recordSize - 1) / recordSize;
        const auto total =
            static_cast<std::int32_t>(std::min<std::uint64_t>(inFile, static_cast<std::uint64_t>(frame.count)));

        const core::LevelOfDetailSelection selection =
            core::selectLevelOfDetail(total, static_cast<float>(levelOfDetail));
        if (selection.kept <= 0)
            return frame;

        const bool longId = !(frame.version < kParticleProxyLongIdVersion);
        std::vector<ProxyParticle> &particles = frame.particles;
        const auto kept = static_cast<std::size_t>(selection.kept);
        if (spare.particles.capacity() >= kept) {
            particles = std::move(spare.particles);
            if (particles.size() > kept)
                particles.resize(kept);
        } else {
            spare.particles = {};  // freed before the larger buffer is taken
            particles.reserve(kept);
        }
        // Only memory the storage did not hold yet is zeroed (the vector
        // cannot leave it unset); what it held is overwritten particle by
        // particle. A straight read into fresh memory is still faster than
        // decoding through a window.
        particles.resize(kept);
        if (kRecordIsParticle && longId && !selection.thinning) {
            // Straight into the array; what a short file does not hold is zero.
            const std::size_t bytes = kept * sizeof(ProxyParticle);
            const std::size_t got = file->read(kParticleProxyHeaderSize, particles.data(), bytes);
            if (got < bytes)
                std::memset(reinterpret_cast<unsigned char *>(particles.data()) + got, 0, bytes - got);
            return frame;
        }
        core::FileWindow window(*file, kWindowRecords * recordSize);
        for (std::size_t slot = 0; slot < kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[slot] : static_cast<std::int32_t>(slot);
            const std::uint64_t offset = kParticleProxyHeaderSize + static_cast<std::uint64_t>(index) * recordSize;
            decodeRecord(window.at(offset, recordSize), longId, particles[slot]);
        }
        return frame;
    } catch (const std::exception &) {  // out of memory
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

}  // namespace kestrano::sequence

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <exception>
#include <vector>

#include "core/byte_cursor.h"
#include "core/file_window.h"
#include "core/input_file.h"
#include "core/large_buffer.h"
#include "core/level_of_detail.h"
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

// Decoding is inlined into each record size below, so that the compiler can
// see every field lies inside the record and drop the checks.
#if defined(__GNUC__)
#define KESTRANO_DECODE_INLINE [[gnu::always_inline]] inline
#else
#define KESTRANO_DECODE_INLINE inline
#endif

KESTRANO_DECODE_INLINE void peekTriple(const core::ByteCursor &record, std::size_t offset, float (&out)[3]) {
    for (int k = 0; k < 3; ++k)
        out[k] = record.peek<float>(offset + 4 * static_cast<std::size_t>(k));
}

// One record of a version-9-or-later file, each field at its layout offset.
KESTRANO_DECODE_INLINE void decodeFields(const core::ByteCursor &record, bool longId, ParticleRecord &r) {
    peekTriple(record, layout::kPosition, r.position);
    peekTriple(record, layout::kVelocity, r.velocity);
    peekTriple(record, layout::kForce, r.force);
    peekTriple(record, layout::kVorticity, r.vorticity);
    peekTriple(record, layout::kNormal, r.normal);
    r.neighbors = record.peek<std::int32_t>(layout::kNeighbors);
    peekTriple(record, layout::kTexture, r.texture);
    r.info = record.peek<std::uint16_t>(layout::kInfo);
    r.age = record.peek<float>(layout::kAge);
    r.isolation = record.peek<float>(layout::kAge + 4);
    r.viscosity = record.peek<float>(layout::kAge + 8);
    r.density = record.peek<float>(layout::kAge + 12);
    r.pressure = record.peek<float>(layout::kAge + 16);
    r.mass = record.peek<float>(layout::kAge + 20);
    r.temperature = record.peek<float>(layout::kAge + 24);
    r.id = longId ? record.peek<std::int64_t>(layout::kId) : std::int64_t{record.peek<std::int32_t>(layout::kId)};
}

void decodeRecord(const core::ByteCursor &record, bool longId, ParticleRecord &r) {
    // Over a whole record (all but the last of a cut file) a cursor of the
    // fixed record size lets the compiler drop the per-field checks.
    constexpr std::size_t kShortRecord = layout::kId + 4;
    if (longId && record.size() >= layout::kLargestRecord)
        decodeFields(core::ByteCursor(record.rest().data(), layout::kLargestRecord), true, r);
    else if (!longId && record.size() >= kShortRecord)
        decodeFields(core::ByteCursor(record.rest().data(), kShortRecord), false, r);
    else
        decodeFields(record, longId, r);
}

// A whole record straight into its memory: the file's field runs are the
// record's own on a little-endian machine, so three copies and the id
// replace sixteen fields decoded one by one.
constexpr bool kWholeRecordCopies =
    std::endian::native == std::endian::little && offsetof(ParticleRecord, neighbors) == layout::kNeighbors &&
    offsetof(ParticleRecord, texture) == layout::kTexture && offsetof(ParticleRecord, info) == layout::kInfo &&
    offsetof(ParticleRecord, temperature) == offsetof(ParticleRecord, age) + 24;
constexpr std::size_t kLeadingRun = layout::kInfo;  // position ... texture
constexpr std::size_t kTrailingRun = 28;            // age ... temperature

KESTRANO_DECODE_INLINE void copyWholeRecord(const unsigned char *record, bool longId, ParticleRecord &r) {
    std::memcpy(static_cast<void *>(&r), record, kLeadingRun);  // trivially copyable; fields only
    std::memcpy(&r.info, record + layout::kInfo, sizeof r.info);
    std::memcpy(&r.age, record + layout::kAge, kTrailingRun);
    if (longId) {
        std::memcpy(&r.id, record + layout::kId, sizeof r.id);
    } else {
        std::int32_t id;
        std::memcpy(&id, record + layout::kId, sizeof id);
        r.id = id;
    }
}

// Every record from the first on into `particles` (kept == total, no
// thinning), a block of whole records per file read; a record the file cuts
// reads its missing bytes as zeros.
void readAllRecords(core::InputFile &file, std::size_t recordSize, bool longId, std::size_t kept,
                    std::vector<ParticleRecord> &particles) {
    const std::size_t inPlace = particles.size();
    std::vector<unsigned char> block(kWindowRecords * recordSize);
    for (std::size_t first = 0; first < kept; first += kWindowRecords) {
        const std::size_t n = std::min(kWindowRecords, kept - first);
        const std::size_t have = file.read(layout::kHeaderSize + first * recordSize, block.data(), n * recordSize);
        if (have < n * recordSize)
            std::memset(block.data() + have, 0, n * recordSize - have);
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned char *record = block.data() + k * recordSize;
            const std::size_t slot = first + k;
            if (slot < inPlace) {
                copyWholeRecord(record, longId, particles[slot]);
            } else {
                ParticleRecord decoded;
                copyWholeRecord(record, longId, decoded);
                particles.push_back(decoded);
            }
        }
    }
}

// The storage `spare` leaves for `kept` records: at most `kept` records that
// are there to be overwritten, and room for the rest without moving them.
void takeStorage(std::vector<ParticleRecord> &particles, std::vector<ParticleRecord> &&spare, std::size_t kept) {
    if (spare.capacity() >= kept) {
        particles = std::move(spare);
        if (particles.size() > kept)
            particles.resize(kept);
        return;
    }
    spare = {};  // freed before the larger buffer is taken
    particles.reserve(kept);
    core::adviseLargeBuffer(particles.data(), particles.capacity() * sizeof(ParticleRecord));
}

// The header of an opened frame and the number of records in it that
// exist (a count the file cannot hold never decides how much is read), with
// the faults every reader of the format gives.
struct OpenedFrame {
    ParticleBinHeader header;
    std::int32_t records = 0;
};

core::ReadResult<OpenedFrame> openFrame(core::InputFile &file) {
    unsigned char headerBytes[layout::kHeaderSize];
    const std::size_t got = file.read(0, headerBytes, sizeof headerBytes);
    core::ByteCursor headerCursor(headerBytes, got);
    OpenedFrame opened;
    opened.header = decodeHeader(headerCursor);
    const ParticleBinHeader &header = opened.header;
    if (header.identifier != kParticleBinMagic)
        return ReadFault{ReadStatus::WrongIdentifier, 0, "identifier"};
    if (header.version < kParticleBinMinVersion)
        return ReadFault{ReadStatus::OldVersion, layout::kVersionOffset, "version"};
    if (header.count <= 0)
        return opened;
    const std::size_t recordSize = particleBinRecordSize(header.version);
    const std::uint64_t recordBytes = file.size() > layout::kHeaderSize ? file.size() - layout::kHeaderSize : 0;
    const std::uint64_t inFile = (recordBytes + recordSize - 1) / recordSize;
    opened.records =
        static_cast<std::int32_t>(std::min<std::uint64_t>(inFile, static_cast<std::uint64_t>(header.count)));
    return opened;
}

}  // namespace

core::ReadResult<ParticleBinSummary> summariseParticleBin(const std::string &path, std::int32_t levelOfDetail) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    core::ReadResult<OpenedFrame> opened = openFrame(*file);
    if (!opened)
        return opened.fault();
    try {
        const core::LevelOfDetailSelection selection =
            core::selectLevelOfDetail(opened->records, static_cast<float>(levelOfDetail));
        return ParticleBinSummary{opened->header, selection.kept};
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

core::ReadResult<ParticleBinHeader> scanParticleBinRecords(
    const std::string &path,
    const std::function<void(const unsigned char *records, std::size_t n, std::size_t recordSize)> &visit) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        core::ReadResult<OpenedFrame> opened = openFrame(*file);
        if (!opened)
            return opened.fault();
        const ParticleBinHeader &header = opened->header;
        const std::size_t recordSize = particleBinRecordSize(header.version);
        const auto total = static_cast<std::uint64_t>(opened->records);
        std::vector<unsigned char> window(kWindowRecords * recordSize);
        for (std::uint64_t first = 0; first < total; first += kWindowRecords) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowRecords, total - first));
            const std::size_t want = n * recordSize;
            const std::size_t have = file->read(layout::kHeaderSize + first * recordSize, window.data(), want);
            if (have < want)
                std::memset(window.data() + have, 0, want - have);
            visit(window.data(), n, recordSize);
        }
        return header;
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

core::ReadResult<ParticleBinFrame> readParticleBin(const std::string &path, std::int32_t levelOfDetail) {
    return readParticleBinReusing(path, levelOfDetail, ParticleBinFrame{});
}

core::ReadResult<ParticleBinFrame> readParticleBinReusing(const std::string &path, std::int32_t levelOfDetail,
                                                          ParticleBinFrame &&spare) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        core::ReadResult<OpenedFrame> opened = openFrame(*file);
        if (!opened)
            return opened.fault();
        ParticleBinFrame frame;
        frame.header = opened->header;
        const ParticleBinHeader &header = frame.header;
        const std::int32_t total = opened->records;
        if (total <= 0)
            return frame;
        const std::size_t recordSize = particleBinRecordSize(header.version);
        core::FileWindow window(*file, kWindowRecords * particleBinRecordSize(12));

        const core::LevelOfDetailSelection selection =
            core::selectLevelOfDetail(total, static_cast<float>(levelOfDetail));
        if (selection.kept <= 0)
            return frame;

        const bool longId = header.version > 11;
        std::vector<ParticleRecord> &particles = frame.particles;
        const auto kept = static_cast<std::size_t>(selection.kept);
        takeStorage(particles, std::move(spare.particles), kept);
        // Records already in the storage are overwritten field by field; the
        // rest are decoded and then appended, so no record is first filled
        // with zeros only to be overwritten.
        if constexpr (kWholeRecordCopies) {
            if (!selection.thinning) {
                readAllRecords(*file, recordSize, longId, kept, particles);
                return frame;
            }
        }
        const std::size_t inPlace = particles.size();
        for (std::size_t slot = 0; slot < kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[slot] : static_cast<std::int32_t>(slot);
            const std::uint64_t offset = layout::kHeaderSize + static_cast<std::uint64_t>(index) * recordSize;
            if (slot < inPlace) {
                decodeRecord(window.at(offset, recordSize), longId, particles[slot]);
            } else {
                ParticleRecord decoded;
                decodeRecord(window.at(offset, recordSize), longId, decoded);
                particles.push_back(decoded);
            }
        }
        return frame;
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, "particle records"};
    }
}

}  // namespace kestrano::sequence

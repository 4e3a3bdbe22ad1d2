// Particle .bin frames from arbitrary bytes, read at several levels of detail
// directly and through the frame handle. Every kept record must hold the bytes
// of the file record the thinning picked (zeros past the end of the file).
// The check's header-only read finds what the whole read and its extent
// rule find.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "core/level_of_detail.h"
#include "fuzz_support.h"
#include "particle_tools/attribute_report.h"
#include "particle_tools/particle_attribute_stats.h"
#include "sequence/frame_extent.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/frame_handle.h"
#include "sequence/particle_bin.h"

namespace {

using namespace kestrano::sequence;
using kestrano::core::LevelOfDetailSelection;
using kestrano::core::selectLevelOfDetail;

// Works out from the raw bytes which records each level must keep, then compares them with what
// the direct reader returns. The levels include values below 0 and above 100. Each accepted frame
// is read a second time into reused memory and searched by id, and at level 100 the attribute
// statistics are computed both from the records and from the file's bytes. After the loop the
// frame handle is tested against the frame it holds. The input file is written once and serves all
// these reads.
constexpr std::int32_t kLevels[] = {100, 50, 33, 1, 0, -20, 250};

struct Input {
    const std::uint8_t *data;
    std::size_t size;

    // The value at `offset`, zeros where the input has no bytes.
    template <typename T>
    T at(std::size_t offset) const {
        // Starts zeroed, so a value cut off by the end of the input keeps the bytes that exist and
        // has zeros for the rest.
        unsigned char raw[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (offset + i < size)
                raw[i] = data[offset + i];
        T value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
};

// Bits are compared because arbitrary input yields NaNs, which would fail an ordinary comparison
// even when read correctly.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The check of the frame at `path` against reading it whole, then its extent.
void checkAsWholeRead(const std::string &path, std::int32_t level) {
    const FrameFormat &format = kParticleBinFormat;
    const auto checked = format.check(path, level);
    const auto whole = format.read(path, level);
    kestrano::core::ReadFault wholeFault = whole.fault();
    if (whole.ok())
        wholeFault = frameExtentFault(format, *whole, path);
    KESTRANO_FUZZ_CHECK(checked.ok() == wholeFault.ok());
    if (!checked.ok()) {
        KESTRANO_FUZZ_CHECK(checked.fault().describe() == wholeFault.describe());
        return;
    }
    const auto &frame = std::get<ParticleBinFrame>(*whole);
    KESTRANO_FUZZ_CHECK(checked->counts.size() == 1 &&
                        checked->counts[0].second == static_cast<std::int64_t>(frame.particles.size()));
    KESTRANO_FUZZ_CHECK(checked->time && sameBits(*checked->time, frame.header.time));
    KESTRANO_FUZZ_CHECK(checked->headerFrame == frame.header.frame);
}

// The record at file position `index` as the layout says, compared field by field.
void checkRecord(const Input &in, std::size_t recordSize, std::int32_t index, const ParticleRecord &r) {
    // Records follow the header without gaps: index 2 with 114-byte records starts 228 bytes after
    // it.
    const std::size_t base = kParticleBinHeaderSize + static_cast<std::size_t>(index) * recordSize;
    for (int k = 0; k < 3; ++k) {
        KESTRANO_FUZZ_CHECK(sameBits(r.position[k], in.at<float>(base + 4 * k)));
        KESTRANO_FUZZ_CHECK(sameBits(r.vorticity[k], in.at<float>(base + 36 + 4 * k)));
        KESTRANO_FUZZ_CHECK(sameBits(r.texture[k], in.at<float>(base + 64 + 4 * k)));
    }
    KESTRANO_FUZZ_CHECK(r.neighbors == in.at<std::int32_t>(base + 60));
    KESTRANO_FUZZ_CHECK(r.info == in.at<std::uint16_t>(base + 76));
    KESTRANO_FUZZ_CHECK(sameBits(r.temperature, in.at<float>(base + 102)));
    // Records of 114 bytes hold an 8-byte id. Other sizes hold a 4-byte id that is widened with
    // its sign, so 0xFFFFFFFF must read as -1.
    const std::int64_t id =
        recordSize == 114 ? in.at<std::int64_t>(base + 106) : std::int64_t{in.at<std::int32_t>(base + 106)};
    KESTRANO_FUZZ_CHECK(r.id == id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static kestrano::fuzz::InputFile file("bin");
    const std::string &path = file.write(data, size);
    const Input in{data, size};

    for (const std::int32_t level : kLevels) {
        checkAsWholeRead(path, level);
        auto frame = readParticleBin(path, level);
        const auto version = in.at<std::int16_t>(254);
        const bool identified = in.at<std::uint32_t>(0) == kParticleBinMagic;
        KESTRANO_FUZZ_CHECK(frame.ok() == (identified && version >= kParticleBinMinVersion));
        if (!frame) {
            // The one reason, at the field that decided it.
            const kestrano::core::ReadFault &fault = frame.fault();
            if (!identified)
                KESTRANO_FUZZ_CHECK(fault.status == kestrano::core::ReadStatus::WrongIdentifier && fault.offset == 0);
            else
                KESTRANO_FUZZ_CHECK(fault.status == kestrano::core::ReadStatus::OldVersion && fault.offset == 254);
            continue;
        }
        const ParticleBinHeader &h = frame->header;
        KESTRANO_FUZZ_CHECK(h.count == in.at<std::int32_t>(276));
        KESTRANO_FUZZ_CHECK(fluidNameText(h).size() <= sizeof h.fluidName);

        const std::size_t recordSize = particleBinRecordSize(h.version);
        const std::size_t inFile =
            size > kParticleBinHeaderSize ? (size - kParticleBinHeaderSize + recordSize - 1) / recordSize : 0;
        const auto total = static_cast<std::int32_t>(
            h.count > 0 ? std::min<std::size_t>(inFile, static_cast<std::size_t>(h.count)) : 0);
        const LevelOfDetailSelection selection = selectLevelOfDetail(total, static_cast<float>(level));
        KESTRANO_FUZZ_CHECK(frame->particles.size() == static_cast<std::size_t>(selection.kept));
        for (std::size_t slot = 0; slot < frame->particles.size(); ++slot) {
            const auto index = selection.thinning ? selection.positions[slot] : static_cast<std::int32_t>(slot);
            KESTRANO_FUZZ_CHECK(index >= 0 && index < total);
            checkRecord(in, recordSize, index, frame->particles[slot]);
        }
        // Read again into the memory of a stale frame of half the size: every
        // record is written whole, so nothing of the stale frame shows.
        ParticleBinFrame spare;
        ParticleRecord stale;
        stale.id = -12345;
        stale.temperature = 99.0f;
        spare.particles.assign(frame->particles.size() / 2 + 1, stale);
        const auto reused = readParticleBinReusing(path, level, std::move(spare));
        KESTRANO_FUZZ_CHECK(reused.ok() && reused->particles.size() == frame->particles.size());
        for (std::size_t slot = 0; slot < reused->particles.size(); ++slot) {
            const auto index = selection.thinning ? selection.positions[slot] : static_cast<std::int32_t>(slot);
            checkRecord(in, recordSize, index, reused->particles[slot]);
        }
        for (std::size_t slot = 0; slot < std::min<std::size_t>(frame->particles.size(), 64); ++slot) {
            const ParticleRecord *found = findParticleById(*frame, frame->particles[slot].id);
            KESTRANO_FUZZ_CHECK(found != nullptr && found <= &frame->particles[slot]);
        }
        if (level == 100 && !frame->particles.empty()) {
            // The attribute tool's statistics and report take whatever values a file holds.
            kestrano::particle_tools::ParticleAttributeStats stats;
            kestrano::particle_tools::AttributeAccumulator accumulator(stats);
            for (const ParticleRecord &r : frame->particles)
                accumulator.add(r);
            KESTRANO_FUZZ_CHECK(accumulator.sawAny());
            // The fold straight from the file's bytes gives the same statistics, bit for bit.
            kestrano::particle_tools::ParticleAttributeStats fromBytes;
            kestrano::particle_tools::AttributeAccumulator byteFold(fromBytes);
            const auto scanned = scanParticleBinRecords(
                path, [&byteFold](const unsigned char *records, std::size_t n, std::size_t recordSize) {
                    byteFold.addRecordBytes(records, n, recordSize);
                });
            KESTRANO_FUZZ_CHECK(scanned.ok() && byteFold.sawAny());
            KESTRANO_FUZZ_CHECK(std::memcmp(&fromBytes, &stats, sizeof stats) == 0);
            const std::string report = kestrano::particle_tools::formatAttributeReport(fluidNameText(h), 0, 1, stats);
            KESTRANO_FUZZ_CHECK(report.find("temperature max: ") != std::string::npos);
        }
    }

    // The frame handle keeps what the reader kept and finds ids by their low 32 bits.
    const auto loaded = loadFrameHandle(ParticleBin, path, 50);
    if (loaded) {
        const auto &handle = *loaded;
        const ParticleBinFrame *frame = handle->particleBin();
        KESTRANO_FUZZ_CHECK(frame != nullptr);
        const std::int32_t kept = keptParticleCount(handle.get());
        KESTRANO_FUZZ_CHECK(kept == static_cast<std::int32_t>(frame->particles.size()));
        for (std::int32_t i = 0; i < std::min(kept, 64); ++i) {
            const std::int32_t id = particleIdentifier(handle.get(), i);
            KESTRANO_FUZZ_CHECK(id == static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                          frame->particles[static_cast<std::size_t>(i)].id)));
            const std::int32_t first = findParticleIdentifier(handle.get(), id);
            if (frame->particles[static_cast<std::size_t>(i)].id == id)
                KESTRANO_FUZZ_CHECK(first >= 0 && first <= i);
            else
                KESTRANO_FUZZ_CHECK(first == -1 || frame->particles[static_cast<std::size_t>(first)].id == id);
        }
        KESTRANO_FUZZ_CHECK(particleIdentifier(handle.get(), kept) == -1);
        KESTRANO_FUZZ_CHECK(particleIdentifier(handle.get(), -1) == -1);
    }
    return 0;
}

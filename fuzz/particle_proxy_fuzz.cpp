// Proxy frames from arbitrary bytes, read at several levels of detail directly
// and through the frame handle. Every kept particle must hold the bytes of the
// file record the thinning picked (zeros past the end of the file).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/level_of_detail.h"
#include "fuzz_support.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_handle.h"
#include "sequence/particle_proxy.h"

namespace {

using namespace kestrano::sequence;
using kestrano::core::LevelOfDetailSelection;
using kestrano::core::selectLevelOfDetail;

// The values 0, -20 and 250 lie outside 1 to 100, so the reader has to agree with
// selectLevelOfDetail on out-of-range levels as well.
constexpr std::int32_t kLevels[] = {100, 50, 33, 1, 0, -20, 250};

struct Input {
    const std::uint8_t *data;
    std::size_t size;

    // The value at `offset`, zeros where the input has no bytes.
    template <typename T>
    T at(std::size_t offset) const {
        // The zeroed buffer is what makes bytes past the end read as zero. With 6 input bytes, a
        // 32-bit read at offset 4 takes data[4] and data[5] and leaves two zeros.
        unsigned char raw[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (offset + i < size)
                raw[i] = data[offset + i];
        // Copying the bytes avoids a misaligned load, since an offset need not suit the alignment
        // of T.
        T value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
};

// Arbitrary bytes can form a NaN, which is unequal to itself under ==, and 0.0f == -0.0f would
// hide a changed sign bit, so the bytes are compared.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Derives the record's place from its index. In a 32-byte record the id takes 8 bytes, the
// position starts at 8 and the velocity at 20; otherwise the id takes 4 bytes and they start at 4
// and 16.
void checkRecord(const Input &in, std::size_t recordSize, std::int32_t index, const ProxyParticle &p) {
    const std::size_t base = kParticleProxyHeaderSize + static_cast<std::size_t>(index) * recordSize;
    const bool longId = recordSize == 32;
    // The short id is widened with its sign, so four 0xFF bytes are expected to read as -1.
    const std::int64_t id = longId ? in.at<std::int64_t>(base) : std::int64_t{in.at<std::int32_t>(base)};
    KESTRANO_FUZZ_CHECK(p.id == id);
    const std::size_t floats = base + (longId ? 8 : 4);
    for (int k = 0; k < 3; ++k) {
        KESTRANO_FUZZ_CHECK(sameBits(p.position[k], in.at<float>(floats + 4 * k)));
        KESTRANO_FUZZ_CHECK(sameBits(p.velocity[k], in.at<float>(floats + 12 + 4 * k)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static kestrano::fuzz::InputFile file("pxy");
    const std::string &path = file.write(data, size);
    const Input in{data, size};
    const float version = in.at<float>(0);
    const std::int32_t count = in.at<std::int32_t>(4);

    for (const std::int32_t level : kLevels) {
        auto frame = readParticleProxy(path, level);
        // No input is refused here: even an empty file must load, with version 0 and count 0 from
        // the same zero filling.
        KESTRANO_FUZZ_CHECK(frame.ok());
        KESTRANO_FUZZ_CHECK(sameBits(frame->version, version) && frame->count == count);

        std::int32_t total = 0;
        // Both stay zero for an old version, a count of zero or less, or a NaN version, for which
        // the comparison below is false. The expected frame is then empty.
        std::size_t recordSize = 0;
        if (version >= kParticleProxyMinVersion && count > 0) {
            recordSize = particleProxyRecordSize(version);
            // Rounds up so that a record cut by the end of the file still counts. With 32-byte
            // records and 40 bytes after the header, (40 + 31) / 32 gives 2, the second record
            // ending in zeros.
            const std::size_t inFile =
                size > kParticleProxyHeaderSize ? (size - kParticleProxyHeaderSize + recordSize - 1) / recordSize : 0;
            // The minimum is at most `count`, which is positive here, so the narrowing cast cannot
            // overflow.
            total = static_cast<std::int32_t>(std::min<std::size_t>(inFile, static_cast<std::size_t>(count)));
        }
        const LevelOfDetailSelection selection = selectLevelOfDetail(total, static_cast<float>(level));
        KESTRANO_FUZZ_CHECK(frame->keptCount() == selection.kept);
        for (std::size_t slot = 0; slot < frame->particles.size(); ++slot) {
            // Without thinning the positions are not consulted, because slot and file index are
            // the same.
            const auto index = selection.thinning ? selection.positions[slot] : static_cast<std::int32_t>(slot);
            KESTRANO_FUZZ_CHECK(index >= 0 && index < total);
            checkRecord(in, recordSize, index, frame->particles[slot]);
        }
        // Ids may repeat, so the search may return an earlier slot but not a later one. The limit
        // of 64 bounds the number of searches.
        for (std::size_t slot = 0; slot < std::min<std::size_t>(frame->particles.size(), 64); ++slot) {
            const ProxyParticle *found = findProxyParticleById(*frame, frame->particles[slot].id);
            KESTRANO_FUZZ_CHECK(found != nullptr && found <= &frame->particles[slot]);
        }
    }

    const auto loaded = loadFrameHandle(ParticleProxy, path, 25);
    KESTRANO_FUZZ_CHECK(loaded.ok() && (*loaded)->particleProxy() != nullptr);
    const auto &handle = *loaded;
    const ParticleProxyFrame &frame = *handle->particleProxy();
    const std::int32_t kept = keptParticleCount(handle.get());
    KESTRANO_FUZZ_CHECK(kept == frame.keptCount());
    for (std::int32_t i = 0; i < std::min(kept, 64); ++i) {
        const std::int64_t stored = frame.particles[static_cast<std::size_t>(i)].id;
        const std::int32_t id = particleIdentifier(handle.get(), i);
        // The handle reports the low 32 bits of a 64-bit id, so a stored 4294967301 comes out as
        // 5.
        KESTRANO_FUZZ_CHECK(id == static_cast<std::int32_t>(static_cast<std::uint32_t>(stored)));
        const std::int32_t first = findParticleIdentifier(handle.get(), id);
        // An id that fits 32 bits must be found at this slot or before it. A truncated one may
        // match nothing, or a different particle whose full id equals the short value.
        if (stored == id)
            KESTRANO_FUZZ_CHECK(first >= 0 && first <= i);
        else
            KESTRANO_FUZZ_CHECK(first == -1 || frame.particles[static_cast<std::size_t>(first)].id == id);
    }
    // The index just past the last kept particle must give -1, also when nothing was kept.
    KESTRANO_FUZZ_CHECK(particleIdentifier(handle.get(), kept) == -1);
    return 0;
}

/*
 * Loads a frame through its format's row and wraps it in a handle, then answers particle questions
 * about whichever frame type the handle holds. Both public loaders go through one helper and
 * differ only in whether they pass a spare frame. The particle queries visit the frame value and
 * pick a branch per type at compile time, so a branch may use members that other frame types lack.
 */
#include "sequence/frame_handle.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <type_traits>

#include "sequence/frame_format.h"

namespace kestrano::sequence {

namespace {

template <typename Frame>
constexpr bool kHasParticleRecords =
    std::is_same_v<Frame, ParticleBinFrame> || std::is_same_v<Frame, ParticleProxyFrame>;

// Cuts the id to its low 32 bits, so 4294967301 reads as 5. An id whose low 32 bits are all ones
// reads as -1, the same answer as for an index out of range.
template <typename Records>
std::int32_t lowIdAt(const Records &records, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= records.size())
        return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(records[static_cast<std::size_t>(index)].id));
}

// Compares whole ids, so 4294967301 is not found by 5 although lowIdAt gives 5 for it. With
// duplicate ids the first record wins.
template <typename Records>
std::int32_t firstWithId(const Records &records, std::int64_t id) {
    const auto found = std::find_if(records.begin(), records.end(), [id](const auto &r) { return r.id == id; });
    return found == records.end() ? -1 : static_cast<std::int32_t>(found - records.begin());
}

// The atomic increment gives handles made on different threads different serials. Relaxed order is
// enough because the number guards no other data.
std::atomic<std::uint64_t> nextSerial{1};

core::ReadResult<std::unique_ptr<FrameHandle>> load(std::int32_t type, const std::string &path,
                                                    std::int32_t levelOfDetail, FrameValue *spare) {
    const FrameFormat *format = frameFormatOfType(type);
    if (!format || !format->read)
        return core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
    // The spare is handed over only when the format can reuse memory; otherwise the plain reader
    // runs and the spare is untouched. Once handed over, its contents must not be relied on, even
    // if the read fails.
    core::ReadResult<FrameValue> frame = spare && format->readReusing
                                             ? format->readReusing(path, levelOfDetail, std::move(*spare))
                                             : format->read(path, levelOfDetail);
    if (!frame)
        return frame.fault();
    try {
        // Making the handle allocates memory after the read has succeeded, so a failure here is
        // turned into a fault instead of escaping as an exception.
        return std::make_unique<FrameHandle>(type, std::move(frame).value());
    } catch (const std::exception &) {  // out of memory
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, {}};
    }
}

}  // namespace

FrameHandle::FrameHandle(std::int32_t type, FrameValue frame)
    : type_(type), serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)), frame_(std::move(frame)) {}

core::ReadResult<std::unique_ptr<FrameHandle>> loadFrameHandle(std::int32_t type, const std::string &path,
                                                               std::int32_t levelOfDetail) {
    return load(type, path, levelOfDetail, nullptr);
}

core::ReadResult<std::unique_ptr<FrameHandle>> loadFrameHandleReusing(std::int32_t type, const std::string &path,
                                                                      std::int32_t levelOfDetail, FrameValue &spare) {
    return load(type, path, levelOfDetail, &spare);
}

// Cache frames carry their own count because their particles are spread over channels, not held as
// records.
std::int32_t keptParticleCount(const FrameHandle *handle) {
    if (!handle)
        return 0;
    return std::visit(
        [](const auto &f) -> std::int32_t {
            using Frame = std::decay_t<decltype(f)>;
            if constexpr (kHasParticleRecords<Frame>)
                return static_cast<std::int32_t>(f.particles.size());
            else if constexpr (std::is_same_v<Frame, ParticleCacheFrame>)
                return f.keptCount;
            else
                return 0;
        },
        handle->frame());
}

std::int32_t particleIdentifier(const FrameHandle *handle, std::int32_t index) {
    if (!handle)
        return -1;
    return std::visit(
        [index](const auto &f) -> std::int32_t {
            using Frame = std::decay_t<decltype(f)>;
            if constexpr (kHasParticleRecords<Frame>) {
                return lowIdAt(f.particles, index);
            } else if constexpr (std::is_same_v<Frame, ParticleCacheFrame>) {
                const CacheChannel *id = findCacheChannel(f, "id");
                // The bound is the id channel's own element count, which is 0 until its data is
                // read, so an unread channel gives -1.
                if (!id || index < 0 || static_cast<std::size_t>(index) >= id->elementCount)
                    return -1;
                return id->integer(static_cast<std::size_t>(index));
            } else {
                return -1;
            }
        },
        handle->frame());
}

std::int32_t findParticleIdentifier(const FrameHandle *handle, std::int32_t identifier) {
    if (!handle)
        return -1;
    return std::visit(
        [identifier](const auto &f) -> std::int32_t {
            using Frame = std::decay_t<decltype(f)>;
            if constexpr (kHasParticleRecords<Frame>) {
                return firstWithId(f.particles, identifier);
            } else if constexpr (std::is_same_v<Frame, ParticleCacheFrame>) {
                const CacheChannel *id = findCacheChannel(f, "id");
                if (!id)
                    return -1;
                // Scans from the start on each call, so the cost grows with the particle count.
                // Ids are compared after the cut to 32 bits, so a stored 64-bit 4294967301 is
                // found by 5, unlike in the record frames.
                for (std::size_t j = 0; j < id->elementCount; ++j)
                    if (id->integer(j) == identifier)
                        return static_cast<std::int32_t>(j);
                return -1;
            } else {
                return -1;
            }
        },
        handle->frame());
}

}  // namespace kestrano::sequence

#pragma once
// One handle over a frame of any frame-file type, so that the importers keep
// frames of every type in the same caches. Loading goes through the format
// table; the handle holds the frame as a plain value.

#include <cstdint>
#include <memory>
#include <string>

#include "core/read_result.h"
#include "sequence/frame_value.h"

namespace kestrano::sequence {

/// A frame of one frame-file type, owned by the handle. Freeing a handle is
/// destroying it.
class FrameHandle {
public:
    FrameHandle(std::int32_t type, FrameValue frame);
    FrameHandle(const FrameHandle &) = delete;
    FrameHandle &operator=(const FrameHandle &) = delete;

    /// FrameFileType code the frame was read as.
    std::int32_t type() const { return type_; }
    /// Different for every handle made while the module is loaded, so that
    /// what was worked out for one frame is never taken for another that
    /// happens to live at the same address.
    std::uint64_t serial() const { return serial_; }
    const FrameValue &frame() const { return frame_; }

    /// The frame when it is of type `Frame`, else null.
    template <typename Frame>
    const Frame *as() const {
        return std::get_if<Frame>(&frame_);
    }

    const ParticleBinFrame *particleBin() const { return as<ParticleBinFrame>(); }
    const ParticleProxyFrame *particleProxy() const { return as<ParticleProxyFrame>(); }
    const ParticleCacheFrame *particleCache() const { return as<ParticleCacheFrame>(); }
    /// Types 2 (mesh .bin) and 3 (object file).
    const mesh::MeshFrame *meshFrame() const { return as<mesh::MeshFrame>(); }
    /// Type 4 (.md).
    const mesh::MdFrame *mdFrame() const { return as<mesh::MdFrame>(); }

    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const { return sizeof *this + frameMemoryBytes(frame_); }

    /// Moves the frame out, for its memory to be read into again; the handle
    /// is left with an empty frame and is only fit to be destroyed.
    FrameValue takeFrame() { return std::move(frame_); }

private:
    std::int32_t type_;
    std::uint64_t serial_;
    FrameValue frame_;
};

/// A frame read for a cache: the file at `path` read as `type` with
/// `levelOfDetail` through the format table. A type whose format has no
/// reader answers DidNotOpen, as a missing file does; otherwise the reader's
/// fault.
core::ReadResult<std::unique_ptr<FrameHandle>> loadFrameHandle(std::int32_t type, const std::string &path,
                                                               std::int32_t levelOfDetail);

/// loadFrameHandle reading into the memory of `spare` (moved from) where
/// the format can; otherwise `spare` is left as it was.
core::ReadResult<std::unique_ptr<FrameHandle>> loadFrameHandleReusing(std::int32_t type, const std::string &path,
                                                                      std::int32_t levelOfDetail, FrameValue &spare);

/// Particles the frame holds; 0 for a missing handle or one that holds no
/// particle frame.
std::int32_t keptParticleCount(const FrameHandle *handle);

/// Identifier of kept particle `index` as a 32-bit int: the low 32 bits of a
/// .bin or proxy id; for a cache frame element `index` of its first "id"
/// channel read as an integer. -1 for a missing handle, a cache frame without
/// "id" channel, or an index outside the kept particles.
std::int32_t particleIdentifier(const FrameHandle *handle, std::int32_t index);

/// Index of the first kept particle whose identifier is `identifier`: .bin and
/// proxy ids compared as 64-bit values with `identifier` widened, cache "id"
/// elements read as integers. -1 for a missing handle, a cache frame without
/// "id" channel, or no match.
std::int32_t findParticleIdentifier(const FrameHandle *handle, std::int32_t identifier);

}  // namespace kestrano::sequence

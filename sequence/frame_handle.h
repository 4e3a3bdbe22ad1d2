#pragma once
// One handle over a frame of any frame-file type, so that the importers keep
// frames of every type in the same caches and read them through one set of
// operations that dispatch on the type code.

#include <cstdint>
#include <memory>
#include <string>

#include "sequence/particle_bin.h"
#include "sequence/particle_cache.h"
#include "sequence/particle_proxy.h"

namespace kestrano::sequence {

/// A frame of one frame-file type and the reader object of that type, owned
/// by the handle. A particle handle (types 0, 1, 5) holds exactly the member
/// of its type; the others stay empty. Freeing a handle is destroying it,
/// which closes and releases its reader object.
class FrameHandle {
public:
    explicit FrameHandle(std::int32_t type) : type_(type) {}
    FrameHandle(const FrameHandle &) = delete;
    FrameHandle &operator=(const FrameHandle &) = delete;

    /// FrameFileType code the handle was opened with.
    std::int32_t type() const { return type_; }

    ParticleBinFrame *particleBin() { return particleBin_.get(); }
    const ParticleBinFrame *particleBin() const { return particleBin_.get(); }
    ParticleProxyFrame *particleProxy() { return particleProxy_.get(); }
    const ParticleProxyFrame *particleProxy() const { return particleProxy_.get(); }
    ParticleCacheFrame *particleCache() { return particleCache_.get(); }
    const ParticleCacheFrame *particleCache() const { return particleCache_.get(); }

private:
    friend std::unique_ptr<FrameHandle> openFrameHandle(std::int32_t type, const std::string &path, bool forWriting);

    std::int32_t type_;
    std::unique_ptr<ParticleBinFrame> particleBin_;
    std::unique_ptr<ParticleProxyFrame> particleProxy_;
    std::unique_ptr<ParticleCacheFrame> particleCache_;
    // The mesh reader objects join here, one member per reader type.
};

/// Opens `path` with the reader of `type`: a handle holding the open frame,
/// or none when the reader's open gives none or the type has no reader.
std::unique_ptr<FrameHandle> openFrameHandle(std::int32_t type, const std::string &path, bool forWriting);

/// Reads the frame with `levelOfDetail` percent through its reader; the
/// reader's result. A missing handle, or one without a reader object,
/// succeeds reading nothing.
bool readFrameHandle(FrameHandle *handle, std::int32_t levelOfDetail);

/// Closes the reader's stream; the read data stay. A missing handle succeeds.
bool closeFrameHandle(FrameHandle *handle);

/// Particles the frame holds after reading; 0 for a missing handle or one
/// that holds no particle frame.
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

/// A frame read for a cache: opens `path` for reading as `type`, reads it
/// with `levelOfDetail` and closes it, keeping the data. None when it does
/// not open or does not read (the handle is then freed).
std::unique_ptr<FrameHandle> loadFrameHandle(std::int32_t type, const std::string &path, std::int32_t levelOfDetail);

}  // namespace kestrano::sequence

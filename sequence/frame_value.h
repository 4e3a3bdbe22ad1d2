#pragma once
// A frame of any frame-file type as a plain value. Code that needs the
// concrete type visits the variant once per frame, never per particle.

#include <variant>

#include "mesh_format/md_frame.h"
#include "mesh_format/mesh_frame.h"
#include "sequence/particle_bin.h"
#include "sequence/particle_cache.h"
#include "sequence/particle_proxy.h"

namespace kestrano::sequence {

/// One frame as read by its format's reader. Each alternative provides
/// `memoryBytes()`. Mesh .bin and object-file frames are both a MeshFrame.
using FrameValue =
    std::variant<ParticleBinFrame, ParticleProxyFrame, ParticleCacheFrame, mesh::MeshFrame, mesh::MdFrame>;

/// Bytes `frame` holds in memory.
inline std::size_t frameMemoryBytes(const FrameValue &frame) {
    return std::visit([](const auto &f) { return f.memoryBytes(); }, frame);
}

}  // namespace kestrano::sequence

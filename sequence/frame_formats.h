#pragma once
// The rows of the frame format table, each defined beside its reader.

#include "sequence/frame_format.h"

namespace kestrano::sequence {

extern const FrameFormat kParticleBinFormat;
extern const FrameFormat kParticleProxyFormat;
extern const FrameFormat kParticleCacheFormat;
extern const FrameFormat kMeshBinFormat;
extern const FrameFormat kMeshLwoFormat;
extern const FrameFormat kMeshMdFormat;

}  // namespace kestrano::sequence

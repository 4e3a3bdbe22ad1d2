#pragma once
// Everything an importer saves in the scene.

#include <cstdint>

#include "particle_import/attribute_settings.h"
#include "particle_import/frame_cache.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_import {

/// Between-frame modes (saved as "MotionBlurType").
inline constexpr std::int32_t kMotionNone = 0;
inline constexpr std::int32_t kMotionDeform = 1;
inline constexpr std::int32_t kMotionVelocity = 2;

/// An importer's settings. The sequence defaults are set by the importer
/// (they depend on the host's preview range).
struct ParticleImportSettings {
    sequence::SequenceDescriptor sequence;
    std::int32_t cacheMode = kCacheCurrentFrame;  ///< the primary cache's mode
    std::int32_t playback = 0;                    ///< drive frames by the playback envelope
    std::int32_t interpolation = 1;               ///< with playback: blend in the viewport too
    std::int32_t motionBlurType = kMotionVelocity;
    AttributeSettings attributes;
};

}  // namespace kestrano::particle_import

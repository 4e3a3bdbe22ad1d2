#pragma once
// Turning scene time into file frames. A negative file frame means "no frame".

#include <cstdint>

#include "sequence/sequence_descriptor.h"

namespace kestrano::sequence {

/// (StartFrame + EndFrame - s when InvertSeq, else s) - Offset, computed
/// without overflow; a result outside int32 gives -1 (no frame).
std::int32_t mapSceneFrame(const SequenceDescriptor &d, std::int32_t sceneFrame);

/// Like mapSceneFrame, with the bounds applied to the scene frame: -1 before
/// StartFrame; after EndFrame the frame of EndFrame when LockLast, else -1.
std::int32_t mapSceneFrameBounded(const SequenceDescriptor &d, std::int32_t sceneFrame);

/// A file frame chosen by a playback value, with the blend towards its neighbour.
struct PlaybackFrame {
    std::int32_t frame;      ///< file frame; negative: no frame
    double fraction;         ///< 0..1 towards `neighbour`
    std::int32_t neighbour;  ///< frame + 1, or frame - 1 when InvertSeq; -1 when out of range
};

/// The file frame at `playbackValue` (0 at StartFrame, 1 at EndFrame, the
/// value quantised to thousandths); no bounds or lock rule. A value that is
/// not a number or lands outside int32 gives frame -1, fraction 0,
/// neighbour -1.
PlaybackFrame mapPlaybackValue(const SequenceDescriptor &d, double playbackValue);

/// Copies every field; an unset or empty source string leaves the
/// destination string as it was.
void copySequenceDescriptor(SequenceDescriptor &to, const SequenceDescriptor &from);

}  // namespace kestrano::sequence

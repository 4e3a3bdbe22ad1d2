/*
 * Maps scene frames and playback values to file frame numbers using a descriptor's range, offset
 * and inversion. The bounded and playback mappings build on the plain one, and -1 stands for no
 * frame.
 */
#include "sequence/frame_mapping.h"

#include <cmath>
#include <limits>

namespace kestrano::sequence {

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

std::int32_t frameOrNone(std::int64_t frame) {
    return (frame < kMin || frame > kMax) ? -1 : static_cast<std::int32_t>(frame);
}

}  // namespace

std::int32_t mapSceneFrame(const SequenceDescriptor &d, std::int32_t sceneFrame) {
    // Inversion mirrors the frame within the range before the offset is taken off: with range 10
    // to 20 and offset 3, scene frame 12 becomes 18 and then 15. The sum is 64-bit because two
    // int32 frames can overflow.
    const std::int64_t s = d.InvertSeq ? std::int64_t{d.StartFrame} + d.EndFrame - sceneFrame : sceneFrame;
    return frameOrNone(s - d.Offset);
}

std::int32_t mapSceneFrameBounded(const SequenceDescriptor &d, std::int32_t sceneFrame) {
    if (sceneFrame < d.StartFrame)
        return -1;
    if (sceneFrame <= d.EndFrame)
        return mapSceneFrame(d, sceneFrame);
    // Past the end, LockLast holds the frame that EndFrame maps to.
    return d.LockLast ? mapSceneFrame(d, d.EndFrame) : -1;
}

PlaybackFrame mapPlaybackValue(const SequenceDescriptor &d, double playbackValue) {
    const PlaybackFrame none{-1, 0.0, -1};
    // Rounds to the nearest thousandth, so 0.12345 becomes 0.123.
    const double quantised = std::floor(playbackValue * 1000.0 + 0.5) / 1000.0;
    const double first = mapSceneFrame(d, d.StartFrame);
    const double last = mapSceneFrame(d, d.EndFrame);
    // With first 10 and last 20, a value of 0.25 gives 12.5: frame 12, fraction 0.5 and neighbour
    // 13.
    const double a = first + quantised * (last - first);
    // Less than one beyond either int32 limit is still accepted, since truncation brings it back
    // into range before the cast.
    if (!(a > static_cast<double>(kMin) - 1.0 && a < static_cast<double>(kMax) + 1.0))
        return none;  // also catches NaN
    const double c = std::trunc(a);
    const auto frame = static_cast<std::int32_t>(c);
    const std::int64_t neighbour = d.InvertSeq ? std::int64_t{frame} - 1 : std::int64_t{frame} + 1;
    return PlaybackFrame{frame, std::fabs(a - c), frameOrNone(neighbour)};
}

// Copies field by field, so a field added to the descriptor needs a line here too.
void copySequenceDescriptor(SequenceDescriptor &to, const SequenceDescriptor &from) {
    to.Type = from.Type;
    to.File.assign(from.File.view());
    to.Dir.assign(from.Dir.view());
    to.Name.assign(from.Name.view());
    to.Padding = from.Padding;
    to.StartFrame = from.StartFrame;
    to.EndFrame = from.EndFrame;
    to.Core = from.Core;
    to.Offset = from.Offset;
    to.LevelOfDetail = from.LevelOfDetail;
    to.InvertSeq = from.InvertSeq;
    to.LockCurrent = from.LockCurrent;
    to.LockLast = from.LockLast;
}

}  // namespace kestrano::sequence

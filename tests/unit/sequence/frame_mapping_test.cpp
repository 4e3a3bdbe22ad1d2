/*
 * Checks the arithmetic that turns a scene frame or a playback value into the number of a file
 * frame, and the copying of sequence descriptors. A descriptor gives the range, offset, inversion
 * and lock. The plain mapping ignores the range limits, the bounded one applies them to the scene
 * frame, and the playback mapping adds a fraction and a neighbouring frame. A result of -1 means
 * no frame, although other negative frames are valid.
 */
#include "sequence/frame_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrano::sequence;

namespace {

SequenceDescriptor range(std::int32_t start, std::int32_t end) {
    SequenceDescriptor d;
    d.StartFrame = start;
    d.EndFrame = end;
    return d;
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

}  // namespace

// The mapping is s - offset, or start + end - s - offset when inverted: scene 12 with offset 3
// gives 30 - 12 - 3 = 15. The bounded form tests the scene frame before mapping it, so scene 11
// with offset 3 gives 8 although 8 is below the start. Locking replaces a scene frame past the end
// with the end before mapping: 30 becomes 20, then 17. It does nothing for frames before the
// start.
TEST(FrameMapping, SceneFrames) {
    struct Case {
        const char *label;
        std::int32_t offset, invert, lockLast, scene;
        std::int32_t mapped, bounded;
    };
    const Case cases[] = {
        {"before the start", 0, 0, 0, 9, 9, -1},
        {"inside", 0, 0, 0, 15, 15, 15},
        {"first", 0, 0, 0, 10, 10, 10},
        {"last", 0, 0, 0, 20, 20, 20},
        {"after the end", 0, 0, 0, 21, 21, -1},
        {"after the end, lock last", 0, 0, 1, 21, 21, 20},
        {"long after the end, lock last", 0, 0, 1, 500, 500, 20},
        {"before the start, lock last", 0, 0, 1, 9, 9, -1},
        {"inverted", 0, 1, 0, 12, 18, 18},
        {"inverted, lock last gives the first file frame", 0, 1, 1, 25, 5, 10},
        {"offset", 3, 0, 0, 15, 12, 12},
        {"offset near the start", 3, 0, 0, 11, 8, 8},
        {"offset past the end with lock", 3, 0, 1, 30, 27, 17},
        {"inverted and offset", 3, 1, 0, 12, 15, 15},
        {"offset making a negative frame", 15, 0, 0, 12, -3, -3},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d = range(10, 20);
        d.Offset = c.offset;
        d.InvertSeq = c.invert;
        d.LockLast = c.lockLast;
        EXPECT_EQ(mapSceneFrame(d, c.scene), c.mapped) << c.label;
        EXPECT_EQ(mapSceneFrameBounded(d, c.scene), c.bounded) << c.label;
    }
}

// Only the final result has to fit in 32 bits; intermediate sums may be larger. With start and end
// both at the maximum, scene 0 leaves twice the maximum and gives -1, while a scene at the maximum
// brings it back into range.
TEST(FrameMapping, ResultsOutsideInt32MeanNoFrame) {
    struct Case {
        std::int32_t start, end, offset, invert, scene, mapped;
    };
    const Case cases[] = {
        {kMax, kMax, 0, 1, 0, -1},       // start + end overflows
        {kMax, kMax, 0, 1, kMax, kMax},  // ... but the sum minus s fits
        {0, 0, kMin, 0, 1, -1},          // s - offset overflows
        {0, 0, kMax, 0, kMin, -1},      {0, 0, -5, 0, kMax - 5, kMax}, {kMin, kMin, 0, 1, kMax, -1},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d = range(c.start, c.end);
        d.Offset = c.offset;
        d.InvertSeq = c.invert;
        EXPECT_EQ(mapSceneFrame(d, c.scene), c.mapped) << c.start << " " << c.end << " " << c.offset << " " << c.scene;
    }
}

// The value is rounded to thousandths and spans the range from start to end: 0.255 over 0 to 100
// is 25.5, so frame 25 with fraction 0.5. Inversion comes before the split: 0.25 over 10 to 20 is
// 12.5, inverted 17.5, giving frame 17. The neighbour is one higher, or one lower when inverted.
TEST(FrameMapping, PlaybackValues) {
    struct Case {
        const char *label;
        std::int32_t start, end, offset, invert;
        double value;
        std::int32_t frame;
        double fraction;
        std::int32_t neighbour;
    };
    // The fraction stays positive for negative positions: -0.05 over ten frames is -0.5, which
    // truncates to frame 0 with 0.5. A neighbour that does not fit in 32 bits becomes -1 without
    // spoiling the frame.
    const Case cases[] = {
        {"quantised to thousandths", 0, 100, 0, 0, 0.25 + 0.0004, 25, 0.0, 26},
        {"rounded up to the next thousandth", 0, 100, 0, 0, 0.2496, 25, 0.0, 26},
        {"between frames", 0, 100, 0, 0, 0.255, 25, 0.5, 26},
        {"start", 10, 20, 0, 0, 0.0, 10, 0.0, 11},
        {"end", 10, 20, 0, 0, 1.0, 20, 0.0, 21},
        {"inverted start", 10, 20, 0, 1, 0.0, 20, 0.0, 19},
        {"inverted between", 10, 20, 0, 1, 0.25, 17, 0.5, 16},
        {"offset", 10, 20, 3, 0, 0.5, 12, 0.0, 13},
        {"beyond 1: no bounds", 0, 10, 0, 0, 2.0, 20, 0.0, 21},
        {"negative: truncated towards zero", 0, 10, 0, 0, -0.05, 0, 0.5, 1},
        {"negative frame kept", 0, 10, 0, 0, -0.3, -3, 0.0, -2},
        {"not a number", 0, 10, 0, 0, std::nan(""), -1, 0.0, -1},
        {"far outside int32", 0, 10, 0, 0, 1e12, -1, 0.0, -1},
        {"neighbour past the largest frame", kMax - 1, kMax, 0, 0, 1.0, kMax, 0.0, -1},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d = range(c.start, c.end);
        d.Offset = c.offset;
        d.InvertSeq = c.invert;
        const PlaybackFrame p = mapPlaybackValue(d, c.value);
        EXPECT_EQ(p.frame, c.frame) << c.label;
        // Decimal values such as 0.255 have no exact binary form, so the fraction is compared with
        // a tolerance.
        EXPECT_NEAR(p.fraction, c.fraction, 1e-9) << c.label;
        EXPECT_EQ(p.neighbour, c.neighbour) << c.label;
    }
}

// Numbers are copied unconditionally, strings only when the source has text. The empty `Dir` and
// the untouched `Name` cover the two ways a source string can lack it.
TEST(FrameMapping, CopyKeepsDestinationStringsForEmptySources) {
    SequenceDescriptor from;
    from.Type = 5;
    from.File.assign("/sim/fluid0001.vpc");
    from.Dir.createEmpty();  // set but empty
    from.Padding = 4;
    from.StartFrame = 1;
    from.EndFrame = 2;
    from.Core = 3;
    from.Offset = 4;
    from.LevelOfDetail = 50;
    from.InvertSeq = 1;
    from.LockCurrent = 1;
    from.LockLast = 1;

    SequenceDescriptor to;
    to.File.assign("/old/file0001.bin");
    to.Dir.assign("/old/");
    to.Name.assign("file");
    copySequenceDescriptor(to, from);
    EXPECT_EQ(to.Type, 5);
    EXPECT_EQ(to.File.view(), "/sim/fluid0001.vpc");
    EXPECT_EQ(to.Dir.view(), "/old/");
    EXPECT_EQ(to.Name.view(), "file");
    EXPECT_EQ(to.Padding, 4);
    EXPECT_EQ(to.StartFrame, 1);
    EXPECT_EQ(to.EndFrame, 2);
    EXPECT_EQ(to.Core, 3);
    EXPECT_EQ(to.Offset, 4);
    EXPECT_EQ(to.LevelOfDetail, 50);
    EXPECT_EQ(to.InvertSeq, 1);
    EXPECT_EQ(to.LockCurrent, 1);
    EXPECT_EQ(to.LockLast, 1);

    // An unset source must leave the destination unset too, not turn it into a set but empty
    // string.
    SequenceDescriptor fresh;
    copySequenceDescriptor(fresh, SequenceDescriptor{});
    EXPECT_FALSE(fresh.File.isSet());
}

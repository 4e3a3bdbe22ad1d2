/*
 * Checks finding the first and last frame of a numbered file sequence on disk, starting from one
 * picked file. The tests create files in a temporary folder, and `pick` fills a descriptor from a
 * name and scans outwards from its number until a frame is missing. Names without digits, an unset
 * file and numbers near the limits are covered separately.
 */
#include "sequence/frame_range.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "sequence/frame_file_type.h"
#include "sequence/sequence_path.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sequence;
using kestrano::testing::TempFolder;

namespace {

// The digit count is a minimum width: 1 with four digits gives 0001, but 10000000 with seven still
// prints its eight digits.
std::string numbered(const char *base, int frame, int digits, const char *extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%0*d.%s", base, digits, frame, extension);
    return name;
}

// Picks `picked` the way the callers do: digits from the name, split, scan.
SequenceDescriptor pick(const TempFolder &tmp, const std::string &picked, std::int32_t type = ParticleBin) {
    SequenceDescriptor d;
    d.Type = type;
    d.File.assign(tmp.file(picked));
    // The order matters: the split needs the digit count to know where the base name ends, and the
    // scan needs the folder, name and count.
    d.Padding = countFrameDigits(d.File.view());
    splitSequencePath(d);
    scanFrameRange(d);
    return d;
}

}  // namespace

TEST(FrameRange, FindsTheWholeRunFromAnyFrame) {
    TempFolder tmp;
    for (int f = 0; f <= 250; ++f)
        tmp.write(numbered("fluid", f, 4, "bin"));
    const SequenceDescriptor d = pick(tmp, "fluid0001.bin");
    EXPECT_EQ(d.Padding, 4);
    EXPECT_EQ(d.Name.view(), "fluid");
    EXPECT_EQ(d.Dir.view(), tmp.dir());
    EXPECT_EQ(d.StartFrame, 0);
    EXPECT_EQ(d.EndFrame, 250);

    // Frame 0120 reads as one digit after the base name "fluid012".
    const SequenceDescriptor mid = pick(tmp, "fluid0120.bin");
    // The run is therefore fluid0120 to fluid0129, numbered 0 to 9; frame 10 would be called
    // fluid01210, which does not exist.
    EXPECT_EQ(mid.Padding, 1);
    EXPECT_EQ(mid.Name.view(), "fluid012");
    EXPECT_EQ(mid.StartFrame, 0);
    EXPECT_EQ(mid.EndFrame, 9);
}

// The scan stops at the first gap on either side: with 5 missing, picking 2 gives 0 to 4 and
// picking 7 gives 6 to 8. With no files at all, both ends stay at the picked number.
TEST(FrameRange, GapsAndBoundsEndTheRun) {
    struct Case {
        const char *picked;
        std::set<int> present;
        std::int32_t start, end;
    };
    const Case cases[] = {
        {"fluid0002.bin", {0, 1, 2, 3, 4, 6, 7, 8}, 0, 4},
        {"fluid0007.bin", {0, 1, 2, 3, 4, 6, 7, 8}, 6, 8},
        {"fluid0003.bin", {0, 1, 2, 4, 5}, 0, 5},  // the picked frame itself is not tested
        {"fluid0003.bin", {}, 3, 3},
        {"fluid0009.bin", {8, 9, 10, 11}, 8, 11},
    };
    for (const Case &c : cases) {
        // A new folder per case keeps files of the previous case from filling a gap.
        TempFolder tmp;
        for (int f : c.present)
            tmp.write(numbered("fluid", f, 4, "bin"));
        const SequenceDescriptor d = pick(tmp, c.picked);
        EXPECT_EQ(d.StartFrame, c.start) << c.picked;
        EXPECT_EQ(d.EndFrame, c.end) << c.picked;
    }
}

TEST(FrameRange, TypeChoosesTheExtension) {
    TempFolder tmp;
    for (int f = 3; f <= 6; ++f)
        tmp.write(numbered("cache", f, 4, "vpc"));
    // Frame 7 exists with the other extension, so a scan that ignored the type would end at 7
    // instead of 6.
    tmp.write(numbered("cache", 7, 4, "bin"));
    const SequenceDescriptor d = pick(tmp, "cache0004.vpc", ParticleCache);
    EXPECT_EQ(d.StartFrame, 3);
    EXPECT_EQ(d.EndFrame, 6);
}

TEST(FrameRange, NameWithoutNumberCoversEveryFrameAtOnce) {
    TempFolder tmp;
    tmp.write("fluid.bin");
    // Every frame has this one name; the scan must not test it ten million times.
    const SequenceDescriptor d = pick(tmp, "fluid.bin");
    EXPECT_EQ(d.Padding, 0);
    EXPECT_EQ(d.StartFrame, 0);
    EXPECT_EQ(d.EndFrame, 9'999'999);

    // With no digits and no such file, both ends are 0 instead of the full range.
    const SequenceDescriptor missing = pick(tmp, "gone.bin");
    EXPECT_EQ(missing.StartFrame, 0);
    EXPECT_EQ(missing.EndFrame, 0);
}

// The range starts with recognisable values, so a scan that reset it before noticing the unset
// file would show.
TEST(FrameRange, UnsetFileChangesNothing) {
    SequenceDescriptor d;
    d.Padding = 4;
    d.StartFrame = 17;
    d.EndFrame = 42;
    scanFrameRange(d);
    EXPECT_EQ(d.StartFrame, 17);
    EXPECT_EQ(d.EndFrame, 42);
}

TEST(FrameRange, PickedNumberNearTheLimitStaysInRange) {
    TempFolder tmp;
    tmp.write(numbered("fluid", 9'999'998, 7, "bin"));
    tmp.write(numbered("fluid", 9'999'999, 7, "bin"));
    tmp.write(numbered("fluid", 10'000'000, 7, "bin"));  // beyond the scan's bound
    const SequenceDescriptor d = pick(tmp, "fluid9999998.bin");
    EXPECT_EQ(d.Padding, 7);
    EXPECT_EQ(d.StartFrame, 9'999'998);
    EXPECT_EQ(d.EndFrame, 9'999'999);

    // A hand-raised digit count reading 12 digits saturates instead of overflowing.
    SequenceDescriptor wide = pick(tmp, "fluid9999998.bin");
    wide.Padding = 12;
    wide.Name.assign("f");
    wide.File.assign(tmp.dir() + "f999999999999.bin");
    wide.Dir.assign(tmp.dir());
    scanFrameRange(wide);
    EXPECT_EQ(wide.StartFrame, 2147483646);
    EXPECT_EQ(wide.EndFrame, 2147483646);
}

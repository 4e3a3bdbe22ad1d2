/*
 * Checks how SD animation settings are written to and read from a text block, using in-memory
 * lines in place of a host file. Settings are saved as tagged key lines, and those lines are fed
 * back to the loader for the round trip. The loader also gets hand-written blocks: tagged ones
 * with shuffled, missing or unreadable keys, and an older untagged layout in which a value's place
 * decides its meaning. One helper compares the results field by field.
 */
#include "sd/sd_anim_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/line_states.h"
#include "tests/support/typed_line_states.h"

using namespace kestrano::sd;
using kestrano::testing::LineLoadState;
using kestrano::testing::LineSaveState;
using kestrano::testing::TypedLineLoadState;

namespace {

// The space in the path and the negative start frame test the text form: the File value has to run
// to the end of its line, and the sign has to survive.
SdAnimSettings sample() {
    SdAnimSettings s;
    s.File.assign("scenes/sim dir/anim.sd");
    s.StartFrame = -5;
    s.EndFrame = 250;
    s.Offset = 3;
    s.InvertSeq = 1;
    s.LockCurrent = 0;
    s.LockLast = 1;
    s.KeyFrames = 1;
    return s;
}

// EXPECT rather than ASSERT lets one run show each wrong field of a case. A new settings field
// needs a line here, or the load tests will not notice it.
void expectSame(const SdAnimSettings &a, const SdAnimSettings &b, const char *label) {
    EXPECT_EQ(a.File.view(), b.File.view()) << label;
    EXPECT_EQ(a.StartFrame, b.StartFrame) << label;
    EXPECT_EQ(a.EndFrame, b.EndFrame) << label;
    EXPECT_EQ(a.Offset, b.Offset) << label;
    EXPECT_EQ(a.InvertSeq, b.InvertSeq) << label;
    EXPECT_EQ(a.LockCurrent, b.LockCurrent) << label;
    EXPECT_EQ(a.LockLast, b.LockLast) << label;
    EXPECT_EQ(a.KeyFrames, b.KeyFrames) << label;
}

}  // namespace

TEST(SdAnimBlock, SavesTheKeysInOrder) {
    LineSaveState out;
    saveSdAnimBlock(sample(), out.state);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"VX_SDAnim", "File scenes/sim dir/anim.sd", "StartFrame -5",
                                                   "EndFrame 250", "Offset 3", "InvertSeq 1", "LockCurrent 0",
                                                   "LockLast 1", "KeyFrames 1", "End"}));
    // Default settings give the bare tag and End with no keys between them, whereas the sample
    // above writes LockCurrent even though it is 0.
    LineSaveState empty;
    saveSdAnimBlock(SdAnimSettings{}, empty.state);
    EXPECT_EQ(empty.lines, (std::vector<std::string>{"VX_SDAnim", "End"}));
}

TEST(SdAnimBlock, LoadsWhatItSaved) {
    LineSaveState out;
    saveSdAnimBlock(sample(), out.state);
    LineLoadState in(out.lines);
    SdAnimSettings loaded;
    loadSdAnimBlock(loaded, in.state);
    expectSame(loaded, sample(), "round trip");
}

TEST(SdAnimBlock, LoadsTaggedBlocksOfEveryShape) {
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        SdAnimSettings expected;
    };
    SdAnimSettings reordered = sample();
    SdAnimSettings defaults;
    // Shared by two cases: a missing End line and unreadable numbers both leave File and Offset as
    // read and the other fields at their defaults.
    SdAnimSettings partial;
    partial.File.assign("a.sd");
    partial.Offset = -2;
    const Case cases[] = {
        {"keys in another order, unknown keys",
         {"VX_SDAnim", "KeyFrames 1", "Unknown 5", "LockLast 1", "EndFrame 250", "File scenes/sim dir/anim.sd",
          "StartFrame -5", "Offset 3", "InvertSeq 1", "LockCurrent 0", "End"},
         reordered},
        {"only the tag", {"VX_SDAnim", "End"}, defaults},
        {"no End line", {"VX_SDAnim", "File a.sd", "Offset -2"}, partial},
        {"values that do not parse",
         {"VX_SDAnim", "File a.sd", "Offset -2", "StartFrame x", "EndFrame", "End"},
         partial},
        {"an empty file name keeps the default",
         {"VX_SDAnim", "File ", "Offset -2", "End"},
         [] {
             // A File line without a name sets nothing, yet the Offset line after it is still
             // read.
             SdAnimSettings s;
             s.Offset = -2;
             return s;
         }()},
    };
    for (const Case &c : cases) {
        LineLoadState in(c.lines);
        SdAnimSettings loaded;
        loadSdAnimBlock(loaded, in.state);
        expectSame(loaded, c.expected, c.label);
    }
}

TEST(SdAnimBlock, LoadsTheOlderPositionalLayout) {
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        SdAnimSettings expected;
    };
    // After the file come start, end and offset, then three flags with LockCurrent in the middle.
    // KeyFrames is not set here and is expected to keep its default.
    SdAnimSettings full;
    full.File.assign("C:\\sim\\old file.sd");
    full.StartFrame = 2;
    full.EndFrame = 40;
    full.Offset = -1;
    full.LockLast = 1;
    full.LockCurrent = 0;
    full.InvertSeq = 1;
    // When the lines run out, the values already read stay, and Offset and the flags keep their
    // defaults.
    SdAnimSettings cut;
    cut.File.assign("C:\\sim\\old file.sd");
    cut.StartFrame = 2;
    cut.EndFrame = 40;
    const Case cases[] = {
        {"whole", {"dropped", "C:\\sim\\old file.sd", "2", "40", "-1", "1", "0", "1"}, full},
        {"cut after two integers", {"dropped", "C:\\sim\\old file.sd", "2", "40"}, cut},
        {"no file: nothing more is read", {"dropped", "", "2", "40"}, SdAnimSettings{}},
        {"nothing after the first line", {"dropped"}, SdAnimSettings{}},
    };
    for (const Case &c : cases) {
        // This layout has bare numbers instead of key lines, hence the load state with typed
        // reads.
        TypedLineLoadState in(c.lines);
        SdAnimSettings loaded;
        loadSdAnimBlock(loaded, in.state);
        expectSame(loaded, c.expected, c.label);
    }
}

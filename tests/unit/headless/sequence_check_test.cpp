// kestrano-host check: the progress line, and the program's exit status and
// outputs over sequences laid out on disk.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "headless/sequence_check.h"
#include "tests/support/sequence_check_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrano {
namespace {

using testing::Content;
using testing::goodFrames;
using testing::layDown;
using testing::TempFolder;
using testing::with;

// The line depends only on the three arguments, so the cases need no clock. With nothing done
// there is no rate to divide by, and the line ends after the frame count.
TEST(SequenceCheck, ProgressLineShowsFramesRateAndTimeLeft) {
    struct Case {
        std::size_t done, total;
        double seconds;
        std::string line;
    };
    // The bar has 30 places and rounds down: 25 of 100 frames fill 7.5, shown as 7. Their rate is
    // 25 / 0.5 = 50, and the remaining 75 frames take 1.5 s, shown as 2. In the last case the rate
    // of 0.5 is shown as 1, but the time left comes from the unrounded rate: 2 / 0.5 = 4 s, where
    // the shown rate would give 2.
    const Case cases[] = {
        {0, 100, 0.0, "[..............................] 0/100 frames"},
        {25, 100, 0.5, "[#######.......................] 25/100 frames, 50 frames/s, 2 s left"},
        {100, 100, 4.0, "[##############################] 100/100 frames, 25 frames/s, 0 s left"},
        {1, 3, 2.0, "[##########....................] 1/3 frames, 1 frames/s, 4 s left"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(headless::checkProgressLine(c.done, c.total, c.seconds), c.line) << c.done << "/" << c.total;
}

// The program: what goes to the standard output and the exit status.
TEST(SequenceCheckProgram, ExitStatusSaysWhetherTheJobCanRun) {
    // Status 0 means that every frame in the range was read. A gap, a damaged frame or a path that
    // cannot be checked gives 1, and arguments that make no sense give 2. Here frame 4 is absent
    // between 1 and 5, so the range counts 5 frames with 4 read.
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "bin", goodFrames({1, 2, 3, 5})));
    TempFolder clean;
    ASSERT_TRUE(layDown(clean, "vpc", goodFrames({1, 2})));
    TempFolder damaged;
    // A directory stands where frame 2 should be. The name exists, so the frame counts as damaged
    // and not as missing.
    ASSERT_TRUE(layDown(damaged, "pxy", with(goodFrames({1, 2}), 2, Content::Folder)));
    // The name is numbered like a frame, so that only the type can be the reason for refusing it.
    const std::string unknown = folder.write("notes0001.txt", "text");
    struct Case {
        const char *label;
        std::string arguments;
        int status;
        std::string errorLine;  // "" when the check ran
        std::string summary;    // what the report then ends with
    };
    std::vector<Case> cases = {
        {"clean", "\"" + clean.file("fluid0001.vpc") + "\"", 0, "",
         "2 frames 1-2, 2 read, 0 missing, 0 damaged: complete\n"},
        {"clean, JSON", "\"" + clean.file("fluid0002.vpc") + "\" --json", 0, "",
         "\"summary\": {\"frames\": 2, \"read\": 2, \"missing\": 0, \"damaged\": 0, \"complete\": true}\n}\n"},
        {"a gap", "\"" + folder.file("fluid0001.bin") + "\" --json --lod 50", 1, "",
         "\"summary\": {\"frames\": 5, \"read\": 4, \"missing\": 1, \"damaged\": 0, \"complete\": false}\n}\n"},
        {"a damaged frame", "--json \"" + damaged.file("fluid0001.pxy") + "\"", 1, "",
         "\"summary\": {\"frames\": 2, \"read\": 1, \"missing\": 0, \"damaged\": 1, \"complete\": false}\n}\n"},
        {"missing file", "\"" + folder.file("fluid0009.bin") + "\"", 1,
         "kestrano-host check: " + folder.file("fluid0009.bin") + ": did not open: no such file\n", ""},
        {"a folder", "\"" + folder.path().generic_string() + "\"", 1,
         "kestrano-host check: " + folder.path().generic_string() + ": not a regular file: a directory\n", ""},
        {"unknown type", "\"" + unknown + "\"", 1,
         "kestrano-host check: " + unknown + ": not a frame file of a known type\n", ""},
        {"bad level of detail", "\"" + clean.file("fluid0001.vpc") + "\" --lod 101", 2,
         "kestrano-host check: --lod takes a percentage from 0 to 100, not \"101\"\n", ""},
        {"no file", "--json", 2, "kestrano-host check: FRAME-FILE is required\n", ""},
    };
#ifndef _WIN32
    // Permissions do not keep the superuser out, so the case only tells where they do.
    if (::geteuid() != 0) {
        TempFolder locked;
        ASSERT_TRUE(layDown(locked, "bin", goodFrames({1})));
        ASSERT_EQ(::chmod(locked.file("fluid0001.bin").c_str(), 0), 0);
        cases.push_back({"no read permission", "\"" + locked.file("fluid0001.bin") + "\"", 1,
                         "kestrano-host check: " + locked.file("fluid0001.bin") + ": did not open: permission denied\n",
                         ""});
    }
#endif
    for (const Case &c : cases) {
        // The second argument brings the error lines into run.out, where the comparisons below
        // look for them.
        const testing::HostRun run = testing::runHostProgram("check " + c.arguments, true);
        EXPECT_EQ(run.status, c.status) << c.label;
        if (!c.errorLine.empty()) {
            // Compared whole: when the check cannot run, the error line is the only thing printed.
            EXPECT_EQ(run.out, c.errorLine) << c.label;
        } else {
            // Only the end is compared, as the full reports have their own test below.
            EXPECT_TRUE(run.out.ends_with(c.summary)) << c.label << ": " << run.out;
            // Gaps and damage are results and belong in the report; an error line beside it would
            // mean that the check itself had failed.
            EXPECT_EQ(run.out.find("kestrano-host check:"), std::string::npos) << c.label;
        }
    }
}

// One folder is checked twice, from frame 1 as text and from frame 4 as JSON. The range 1-4 is the
// same both times, but the importer's range is the unbroken run of files around the one named: 1-2
// from frame 1, as 3 is missing, and 4-4 from frame 4. The damaged frame 2 still counts in that
// run because its file is there.
TEST(SequenceCheckProgram, WritesTextAndJson) {
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "bin", with(goodFrames({1, 2, 4}), 2, Content::Damaged)));
    // Expected paths are made by putting file names straight after this text, so it has to end
    // with the separator.
    const std::string dir = folder.dir();
    const testing::HostRun text = testing::runHostProgram("check \"" + folder.file("fluid0001.bin") + "\"");
    EXPECT_EQ(text.status, 1);
    // The summary adds up as 2 read + 1 missing + 1 damaged = 4 frames. The time in a header grows
    // by 0.04 per frame, which gives 4 * 0.04 = 0.16 for frame 4.
    EXPECT_EQ(text.out, "sequence " + dir +
                            "fluid (particle-bin, 4 frame digits): frames 1-4, the importer plays 1-2\n"
                            "frame 1 " +
                            dir +
                            "fluid0001.bin: 2 particles, time 0.04, header frame 1\n"
                            "frame 2 " +
                            dir +
                            "fluid0002.bin: damaged: unsupported version at byte 254 (version)\n"
                            "frame 4 " +
                            dir +
                            "fluid0004.bin: 5 particles, time 0.16, header frame 4\n"
                            "missing: 3\n"
                            "summary: 4 frames 1-4, 2 read, 1 missing, 1 damaged: incomplete\n");

    const testing::HostRun json = testing::runHostProgram("check --json \"" + folder.file("fluid0004.bin") + "\"");
    EXPECT_EQ(json.status, 1);
    // The whole text is compared, so a changed key, order or indent fails here and has to be a
    // deliberate change of the format. Frame 3 appears under missing and has no entry under
    // frames; the damaged frame has a reason in place of particles and header.
    EXPECT_EQ(json.out,
              "{\n  \"schema\": \"kestrano.check/1\",\n  \"path\": \"" + dir +
                  "fluid0004.bin\",\n"
                  "  \"type\": \"particle-bin\",\n"
                  "  \"folder\": \"" +
                  dir +
                  "\",\n"
                  "  \"name\": \"fluid\",\n"
                  "  \"padding\": 4,\n"
                  "  \"levelOfDetail\": 100,\n"
                  "  \"range\": {\"first\": 1, \"last\": 4},\n"
                  "  \"importerRange\": {\"first\": 4, \"last\": 4},\n"
                  "  \"missing\": [{\"first\": 3, \"last\": 3}],\n"
                  "  \"frames\": [\n"
                  "    {\"frame\": 1, \"path\": \"" +
                  dir +
                  "fluid0001.bin\", \"status\": \"read\", \"particles\": 2, "
                  "\"header\": {\"time\": 0.04, \"frame\": 1}},\n"
                  "    {\"frame\": 2, \"path\": \"" +
                  dir +
                  "fluid0002.bin\", \"status\": \"damaged\", "
                  "\"reason\": \"unsupported version at byte 254 (version)\"},\n"
                  "    {\"frame\": 4, \"path\": \"" +
                  dir +
                  "fluid0004.bin\", \"status\": \"read\", \"particles\": 5, "
                  "\"header\": {\"time\": 0.16, \"frame\": 4}}\n"
                  "  ],\n"
                  "  \"summary\": {\"frames\": 4, \"read\": 2, \"missing\": 1, \"damaged\": 1, \"complete\": false}\n"
                  "}\n");
}

// The frame a farm would have started on: 320 particles stated, 159 whole
// records on disk.
TEST(SequenceCheckProgram, AHalfWrittenFrameFailsTheJob) {
    TempFolder folder;
    testing::BinFixtureHeader half;
    // The header promises 320 particles while fixtureFile is asked for 159, so the count and the
    // length of the file disagree.
    half.count = 320;
    std::vector<unsigned char> bytes = testing::fixtureFile(half, 159, false);
    // The 50 added bytes are zeros and stand for a record that was broken off, so the file does
    // not end neatly between two records.
    bytes.resize(bytes.size() + 50);
    testing::writeBytes(folder.file("fluid0001.bin"), bytes);
    const testing::HostRun run = testing::runHostProgram("check \"" + folder.file("fluid0001.bin") + "\"");
    EXPECT_EQ(run.status, 1);
    // The file exists and opens, so a test for its presence would let it pass; the check has to
    // read the records to find the cut, and reports the byte and the part it was reading.
    EXPECT_NE(run.out.find("fluid0001.bin: damaged: cut short at byte 17846 (particle records)\n"), std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with("1 damaged: incomplete\n")) << run.out;
}

}  // namespace
}  // namespace kestrano

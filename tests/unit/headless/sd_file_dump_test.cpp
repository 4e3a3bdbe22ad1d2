// Runs the built kestrano-host program on SD files built from their layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sd_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

namespace kestrano {
namespace {

using testing::HostRun;
using testing::SdFixture;
using testing::TempFolder;

// The tests below rely on out staying empty when the program fails, so it has to hold the report
// without the error text.
HostRun runInspect(const std::string &arguments) { return testing::runHostProgram("inspect " + arguments); }

// The length is passed along because the bytes contain zeros, at which a plain C string would end.
std::string writeBytes(const TempFolder &folder, const char *name, const std::vector<unsigned char> &bytes) {
    return folder.write(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// One object of each mode: the box (0) shows null for its points in a frame, the cloth (1) lists a
// point per vertex. With a first frame of 1 and three frames, the last is 1 + 3 - 1 = 3. The byte
// offsets used further down hold only for these names and counts at version 6.
SdFixture fixture(float version) {
    SdFixture d;
    d.version = version;
    d.camera = true;
    d.firstFrame = 1;
    d.frames = 3;
    d.objects = {{0, "box", "wood.png", 2, 1}, {1, "cloth", "", 2, 1}};
    return d;
}

std::size_t occurrences(const std::string &text, const std::string &part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The sizes fit together: the two object records take 175 + 201 = 376 of the 484 bytes of a frame,
// leaving 108 for the rest. The fragments may match anywhere in the report, so this checks values
// and their spelling, not the order of the sections.
TEST(InspectSdFile, VersionSixWithEveryPart) {
    TempFolder folder;
    const std::string path = writeBytes(folder, "anim.sd", testing::sdFixtureBytes(fixture(6)));
    const HostRun run = runInspect("\"" + path + "\" --records 2");
    ASSERT_EQ(run.status, 0);
    for (const std::string &want : {
             std::string("\"type\": \"sd\""),
             std::string("\"header\": {\"version\": 6, \"dataOffset\": 357, \"frameSize\": 484, \"hasCamera\": true, "
                         "\"layoutCode\": 1, \"objectCount\": 2, \"firstFrame\": 1, \"lastFrame\": 3}"),
             std::string("{\"name\": \"box\", \"mode\": 0, \"color\": [0.25, 0.5, 0.75], \"texture\": \"wood.png\", "
                         "\"vertexCount\": 2, \"faceCount\": 1, \"headerSize\": 40, \"geometrySize\": 88, "
                         "\"frameRecordSize\": 175,"),
             std::string("\"frameRecordSize\": 201,"),
             std::string("\"vertices\": [[0.5, 1.5, 2.5], [3.5, 4.5, 5.5]]"),
             std::string("\"faces\": [{\"corners\": [0, 1, 2], \"uvw\": [[0, 0.015625, 0], [0.03125, 0.046875, 0], "
                         "[0.0625, 0.078125, 0]]}]"),
             std::string(
                 "\"camera\": {\"fovVertical\": 0.8, \"camValue1\": 1, \"camValue2\": 1000, \"upVector\": [0, 1, 0]}"),
             // Layout code 1: origin stored z first, shown x first.
             std::string(
                 "{\"name\": \"box\", \"matrix\": [0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75], "
                 "\"origin\": [3, 3.25, 3.5], \"rotation\": [3.75, 4, 4.25], \"scale\": [4.5, 4.75, 5], "
                 "\"pivot\": [5.25, 5.5, 5.75], \"points\": null}"),
             std::string("\"points\": [[25275, 25275.25, 25275.5], [25275.75, 25276, 25276.25]]"),
             std::string("\"bank\": 2475256.2}"),
         })
        EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;
    EXPECT_EQ(occurrences(run.out, "{\"frame\": "), 2u) << "--records 2 shows two frames";
    // Frames come from the front of the file, so the limit of 2 leaves out frame 3.
    EXPECT_EQ(run.out.find("{\"frame\": 3"), std::string::npos);

    const HostRun all = runInspect("\"" + path + "\" --records all");
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(occurrences(all.out, "{\"frame\": "), 3u);
    const HostRun one = runInspect("\"" + path + "\" --records 1");
    ASSERT_EQ(one.status, 0);
    // The limit cuts the lists inside an object as well as the frames: one of the two vertices is
    // shown. The closing brackets belong to the match, since without them a longer list would pass
    // too.
    EXPECT_NE(one.out.find("\"vertices\": [[0.5, 1.5, 2.5]],"), std::string::npos) << one.out;
    // Frame 1 starts its cloth points at 25025 and frame 2 at 25275, so the numbers also tell
    // which frame was read.
    EXPECT_NE(one.out.find("\"points\": [[25025, 25025.25, 25025.5]]}"), std::string::npos) << one.out;
}

// A field that an older version does not store stays in the report as null instead of vanishing,
// so a reader of the JSON finds the same keys. The upper-case ending of old.SD must not keep the
// file from being read.
TEST(InspectSdFile, FieldsTheVersionLacksAreNull) {
    TempFolder folder;
    SdFixture d = fixture(3);
    d.layoutCode = 0;
    const std::string path = writeBytes(folder, "old.SD", testing::sdFixtureBytes(d));
    const HostRun run = runInspect("\"" + path + "\"");
    ASSERT_EQ(run.status, 0);
    for (const char *want :
         {"\"version\": 3, \"dataOffset\": null, \"frameSize\": null, \"hasCamera\": true, \"layoutCode\": 0",
          "\"frameRecordSize\": 96,", "\"upVector\": null}", "{\"name\": null, \"matrix\": [0, 0.25",
          "\"bank\": null}"})
        EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;

    // Only the version changes; the fixture still names wood.png, but a version 2 file has no
    // place for it or for the uvw values.
    d.version = 2;
    const std::string older = writeBytes(folder, "older.sd", testing::sdFixtureBytes(d));
    const HostRun two = runInspect("\"" + older + "\"");
    ASSERT_EQ(two.status, 0);
    EXPECT_NE(two.out.find("\"texture\": null"), std::string::npos) << two.out;
    EXPECT_NE(two.out.find("\"uvw\": null}"), std::string::npos) << two.out;
}

TEST(InspectSdFile, OneFrameIsReadWhereTheArithmeticPutsIt) {
    TempFolder folder;
    std::vector<unsigned char> bytes = testing::sdFixtureBytes(fixture(6));
    // Frames 1 and 2 are damaged: a reader that walked through them would stop.
    const std::int32_t impossible = 0x7FFFFFFF;
    // Frame n starts at 357 + (n - 1) * 484, so frames 1 and 2 start at 357 and 841. The number
    // four bytes into each is overwritten.
    std::memcpy(bytes.data() + 357 + 4, &impossible, 4);
    std::memcpy(bytes.data() + 357 + 484 + 4, &impossible, 4);
    const std::string path = writeBytes(folder, "anim.sd", bytes);
    // Frame 3 starts at 357 + 2 * 484 = 1325, past both damaged places, and can be reached without
    // reading them.
    const HostRun run = runInspect("\"" + path + "\" --frame 3");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(occurrences(run.out, "{\"frame\": "), 1u) << run.out;
    // The matrix of the box starts at 0 in frame 1 and at 500 in frame 3, so this proves that the
    // data came from frame 3 and not just its number.
    EXPECT_NE(run.out.find("{\"frame\": 3, \"objects\": [\n      {\"name\": \"box\", \"matrix\": [500, "),
              std::string::npos)
        << run.out;
    EXPECT_NE(runInspect("\"" + path + "\"").status, 0) << "the damaged first frame is found when it is read";
}

TEST(InspectSdFile, FilesThatCannotBeReadFailWithStatusOne) {
    TempFolder folder;
    const std::string good = writeBytes(folder, "good.sd", testing::sdFixtureBytes(fixture(6)));
    std::vector<unsigned char> bytes = testing::sdFixtureBytes(fixture(6));
    const std::int32_t negative = -1;
    std::memcpy(bytes.data() + 71, &negative, 4);
    const std::string badCount = writeBytes(folder, "count.sd", bytes);
    bytes = testing::sdFixtureBytes(fixture(6));
    // Keeps 861 bytes: what precedes the frames, frame 1 whole and 20 bytes of frame 2. A default
    // run therefore fails, while the two runs at the end that ask for frame 1 alone succeed.
    bytes.resize(357 + 484 + 20);
    const std::string cut = writeBytes(folder, "cut.sd", bytes);
    const std::string header = writeBytes(folder, "header.sd", std::vector<unsigned char>(40, 0));
    // A file it cannot read is a fault (1); arguments it does not take are a usage error (2).
    const std::pair<std::string, int> cases[] = {
        {"\"" + folder.file("missing.sd") + "\"", 1},
        {"\"" + badCount + "\"", 1},
        {"\"" + cut + "\"", 1},
        {"\"" + header + "\"", 1},
        {"\"" + good + "\" --frame 4", 1},
        {"\"" + good + "\" --frame 0", 1},
        {"\"" + good + "\" --frame x", 2},
        {"\"" + good + "\" --records", 2},
        {"\"" + good + "\" --lod 50", 2},
    };
    // Frames 0 and 4 lie just outside 1 to 3; they are well-formed numbers that this file cannot
    // serve, hence status 1. The x is no number, --records lacks its value and --lod does not
    // apply to an SD file, hence 2.
    for (const auto &[arguments, status] : cases) {
        const HostRun run = runInspect(arguments);
        EXPECT_EQ(run.status, status) << arguments;
        // A failed run must print no part of a report, or a program reading the output could take
        // the piece for the whole.
        EXPECT_TRUE(run.out.empty()) << arguments << "\n" << run.out;
    }
    // A cut file still shows the frames it holds.
    EXPECT_EQ(runInspect("\"" + cut + "\" --records 1").status, 0);
    EXPECT_EQ(runInspect("\"" + cut + "\" --frame 1").status, 0);
}

// Reports far longer than the pieces they are written in: every frame once,
// in order, and the text closed; a damaged record near the end still leaves
// nothing printed, however much came before it.
TEST(InspectSdFile, LargeFilesReportEveryFrameOrNothing) {
    TempFolder folder;
    SdFixture d = fixture(6);
    d.frames = 30;
    d.objects = {{1, "cloth", "", 3000, 10}, {0, "box", "wood.png", 4, 2}};
    std::vector<unsigned char> bytes = testing::sdFixtureBytes(d);
    const std::string path = writeBytes(folder, "large.sd", bytes);
    const HostRun run = runInspect("\"" + path + "\" --records all");
    ASSERT_EQ(run.status, 0);
    std::vector<int> frames;
    const std::string key = "{\"frame\": ";
    // Twelve characters are enough for the number; stoi stops at the comma after it.
    for (std::size_t at = run.out.find(key); at != std::string::npos; at = run.out.find(key, at + 1))
        frames.push_back(std::stoi(run.out.substr(at + key.size(), 12)));
    std::vector<int> expected;
    for (int k = 0; k < d.frames; ++k)
        expected.push_back(d.firstFrame + k);
    // Comparing the whole list catches a frame that is lost, repeated or out of order, which a
    // count alone would not.
    EXPECT_EQ(frames, expected);
    // Only the cloth has a list of points, the box showing null, so there is one match per frame.
    EXPECT_EQ(occurrences(run.out, "\"points\": [["), static_cast<std::size_t>(d.frames));
    // Must stop the test here: with a shorter text the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(run.out.size(), 8u);
    EXPECT_EQ(run.out.substr(run.out.size() - 8), "}\n  ]\n}\n");

    std::int32_t dataOffset = 0, frameSize = 0;
    // These objects change both sizes, so 357 and 484 do not hold here; the values are taken from
    // the file's own header, at bytes 34 and 38.
    std::memcpy(&dataOffset, bytes.data() + 34, 4);
    std::memcpy(&frameSize, bytes.data() + 38, 4);
    const std::int32_t impossible = 0x7FFFFFFF;
    // The last of 30 frames starts 29 frame sizes after the data offset. The product is formed in
    // 64 bits, so it cannot overflow for larger fixtures.
    std::memcpy(bytes.data() + dataOffset + static_cast<std::int64_t>(d.frames - 1) * frameSize + 4, &impossible, 4);
    const std::string damaged = writeBytes(folder, "damaged.sd", bytes);
    const HostRun bad = runInspect("\"" + damaged + "\" --records all");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty()) << bad.out.size() << " bytes printed";
    // 29 records end just before the damaged frame, which is then not read.
    EXPECT_EQ(runInspect("\"" + damaged + "\" --records 29").status, 0) << "the frames before it still show";
}

}  // namespace
}  // namespace kestrano

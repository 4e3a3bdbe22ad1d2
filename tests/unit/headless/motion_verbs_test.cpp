// Motion keys through the host's commands, and the keys, transform, points
// and geometry verbs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/script.h"

namespace kestrano::headless {
namespace {

// Holds its own copies of the output and the command log, because the runner and its host are gone
// when runScript returns.
struct ScriptRun {
    std::string out;
    std::vector<CommandLogEntry> commands;
};

// A verb that fails throws HostError out of this function, while a command that fails only leaves
// its result in the log. The tests below rely on that difference.
ScriptRun runScript(const std::string &text) {
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    std::istringstream in(text);
    runner.run(in, "test.script");
    return {out.str(), runner.host().commandLog()};
}

// The numbers of the JSON array that follows `marker`, nested arrays flattened.
std::vector<double> numbersAfter(const std::string &text, const std::string &marker) {
    std::vector<double> out;
    // A missing marker gives an empty list, which the callers catch by comparing sizes before they
    // index.
    std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return out;
    at += marker.size();
    // The marker must end with the array's opening bracket, which is why the depth starts at 1.
    // For the remaining text "[0, 1], 2]" the depth goes to 2, back to 1 and then to 0, and the
    // result is 0, 1, 2.
    int depth = 1;
    while (at < text.size() && depth > 0) {
        const char c = text[at];
        if (c == '[' || c == ']' || c == ',' || c == ' ') {
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            ++at;
            continue;
        }
        char *end = nullptr;
        const double value = std::strtod(text.c_str() + at, &end);
        // Without this check, text that strtod cannot read would leave the position where it is
        // and the loop would not end.
        if (end == text.c_str() + at)
            break;  // not a number: the array ends here for this reader
        out.push_back(value);
        at = static_cast<std::size_t>(end - text.c_str());
    }
    return out;
}

// The fallback text contains none of the reasons searched for, so a script that wrongly succeeds
// fails its check.
std::string errorOf(const std::string &text) {
    try {
        runScript(text);
    } catch (const HostError &error) {
        return error.what();
    }
    return "no error";
}

// CreateKey takes a time in seconds and stores all twelve channels at once, using the values set
// last. That is why the key at 2 repeats the position of the key at 1, although only the rotation
// was changed in between.
TEST(MotionVerbs, KeysSetByCommandsMoveTheItemWithTheScene) {
    const ScriptRun run = runScript("fps 10\n"
                                    "add-object box\n"
                                    "select box\n"
                                    "command Position 1 2 3\n"
                                    "command Scale 2 2 2\n"
                                    "command CreateKey 0\n"
                                    "command Position 3 2 1\n"
                                    "command Rotation 170 0 -10\n"
                                    "command PivotPosition 0 1 0\n"
                                    "command CreateKey 1\n"
                                    "command Rotation 190 0 -10\n"
                                    "command CreateKey 2\n"
                                    "keys box\n"
                                    "goto 5\n"
                                    "transform box\n"
                                    "goto 15\n"
                                    "transform box\n"
                                    "command DeleteKey 2\n"
                                    "goto 15\n"
                                    "transform box\n");
    EXPECT_NE(run.out.find("{\"schema\": \"kestrano.keys/1\", \"item\": \"box\", \"channels\": {\"Position.X\": [[0, "
                           "1], [1, 3], [2, 3]], "
                           "\"Position.Y\": [[0, 2], [1, 2], [2, 2]], \"Position.Z\": [[0, 3], [1, 1], [2, 1]], "
                           "\"Rotation.H\": [[0, 0], [1, 170], [2, 190]], \"Rotation.P\": [[0, 0], [1, 0], [2, 0]], "
                           "\"Rotation.B\": [[0, 0], [1, -10], [2, -10]], \"Scale.X\": [[0, 2], [1, 2], [2, 2]], "
                           "\"Scale.Y\": [[0, 2], [1, 2], [2, 2]], \"Scale.Z\": [[0, 2], [1, 2], [2, 2]], "
                           "\"Pivot.X\": [[0, 0], [1, 0], [2, 0]], \"Pivot.Y\": [[0, 0], [1, 1], [2, 1]], "
                           "\"Pivot.Z\": [[0, 0], [1, 0], [2, 0]]}}\n"),
              std::string::npos)
        << run.out;
    // At 10 frames a second frame 5 is 0.5 s, halfway between the first two keys: X goes from 1 to
    // 3 and gives 2, heading from 0 to 170 gives 85, bank from 0 to -10 gives -5, and the pivot's
    // Y gives 0.5.
    EXPECT_NE(run.out.find("{\"schema\": \"kestrano.transform/1\", \"item\": \"box\", \"frame\": 5, \"time\": 0.5, "
                           "\"position\": [2, 2, 2], \"rotation\": [85, 0, "
                           "-5], \"scale\": [2, 2, 2], \"pivot\": [0, 0.5, 0], \"world\": ["),
              std::string::npos)
        << run.out;
    // Headings are blended as plain numbers and not wrapped: halfway from 170 to 190 is 180,
    // whereas 190 taken as -170 would have given 0.
    EXPECT_NE(run.out.find("\"frame\": 15, \"time\": 1.5, \"position\": [3, 2, 1], \"rotation\": [180, 0, -10]"),
              std::string::npos)
        << run.out;
    // With the key at 2 gone, 1.5 s lies past the last key and the item holds that key's values.
    // The heading of 170 at frame 15 can only come from this last transform, since the earlier one
    // printed 180.
    EXPECT_NE(run.out.find("\"frame\": 15, \"time\": 1.5, \"position\": [3, 2, 1], \"rotation\": [170, 0, -10]"),
              std::string::npos)
        << "after the last key was deleted\n"
        << run.out;
    for (const CommandLogEntry &entry : run.commands)
        EXPECT_EQ(entry.result, KH_COMMAND_OK) << entry.text;
}

// No key is made here, so the commands alone must be enough to move the item.
TEST(MotionVerbs, TheWorldMatrixAndThePoints) {
    const ScriptRun run = runScript("add-object box\n"
                                    "points box 1 0 0 0 0 1\n"
                                    "select box\n"
                                    "command Position 10 0 0\n"
                                    "command Rotation 90 0 0\n"
                                    "command Scale 2 2 2\n"
                                    "transform box\n"
                                    "geometry box\n"
                                    "add-object empty\n"
                                    "geometry empty\n");
    const std::vector<double> world = numbersAfter(run.out, "\"world\": [");
    // The matrix is written row by row with the translation in the fourth column. Scale 2 and
    // heading 90 send X to -2 along Z, and Z to 2 along X.
    const std::vector<double> expected = {0, 0, 2, 10, 0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(world.size(), expected.size()) << run.out;
    for (std::size_t i = 0; i < world.size(); ++i)
        EXPECT_NEAR(world[i], expected[i], 1e-12) << i;
    const std::vector<double> points =
        numbersAfter(run.out, "{\"schema\": \"kestrano.geometry/1\", \"name\": \"box\", \"file\": \"\", \"points\": [");
    // The geometry verb prints the points after the item's transform. The point (1, 0, 0) is
    // scaled to (2, 0, 0), turned to (0, 0, -2) and moved to (10, 0, -2); (0, 0, 1) ends at (12,
    // 0, 0).
    const std::vector<double> moved = {10, 0, -2, 12, 0, 0};
    ASSERT_EQ(points.size(), moved.size()) << run.out;
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points[i], moved[i], 1e-12) << i;
    // An object without points still prints every array, empty, so a reader can count on the keys
    // being there.
    EXPECT_NE(run.out.find("{\"schema\": \"kestrano.geometry/1\", \"name\": \"empty\", \"file\": \"\", \"points\": [], "
                           "\"polygons\": [], "
                           "\"surfaces\": [], \"vmaps\": []}\n"),
              std::string::npos)
        << run.out;
}

TEST(MotionVerbs, CommandsRefuseWhatTheyCannotDo) {
    struct Case {
        const char *command;
        int result;
    };
    // The scripts never select the box. Badly formed arguments are reported as such even so, while
    // a well-formed Position, which succeeds after a select in the tests above, gets as far as
    // failing.
    const Case cases[] = {
        {"Position 1 2", KH_COMMAND_BAD_ARGUMENTS},   {"Position 1 2 3 4", KH_COMMAND_BAD_ARGUMENTS},
        {"Rotation a b c", KH_COMMAND_BAD_ARGUMENTS}, {"Scale nan 1 1", KH_COMMAND_BAD_ARGUMENTS},
        {"CreateKey", KH_COMMAND_BAD_ARGUMENTS},      {"DeleteKey 1 2", KH_COMMAND_BAD_ARGUMENTS},
        {"Position 1 2 3", KH_COMMAND_FAILED},        {"CreateKey 0.5", KH_COMMAND_FAILED},
    };
    for (const Case &c : cases) {
        const ScriptRun run = runScript(std::string("add-object box\ncommand ") + c.command + "\n");
        // A refused command is still logged, and back() needs at least one entry.
        ASSERT_FALSE(run.commands.empty()) << c.command;
        EXPECT_EQ(run.commands.back().result, c.result) << c.command;
    }
    // These are verbs and not commands, so their failures arrive as exceptions with a readable
    // reason.
    EXPECT_NE(errorOf("keys missing\n").find("no item named \"missing\""), std::string::npos);
    EXPECT_NE(errorOf("add-object box\npoints box 1 2\n").find("X Y Z"), std::string::npos);
    EXPECT_NE(errorOf("add-camera cam\ngeometry cam\n").find("not an object"), std::string::npos);
}

}  // namespace
}  // namespace kestrano::headless

namespace kestrano::headless {
namespace {

TEST(MotionVerbs, ScenesKeepKeysScalePivotAndPoints) {
    const std::string scene = (std::filesystem::temp_directory_path() / "kestrano_motion_scene.txt").string();
    const ScriptRun run = runScript("add-object box\n"
                                    "points box 1 2 3 -4 5.5 6\n"
                                    "select box\n"
                                    "command Scale 2 3 4\n"
                                    "command PivotPosition 0 1 0\n"
                                    "command CreateKey 0\n"
                                    "command Position 10 0 0\n"
                                    "command CreateKey 1\n"
                                    "goto 15\n"
                                    "keys box\n"
                                    "transform box\n"
                                    "geometry box\n"
                                    "save " +
                                    scene +
                                    "\n"
                                    "load " +
                                    scene +
                                    "\n"
                                    "keys box\n"
                                    "transform box\n"
                                    "geometry box\n");
    // The file is removed before the checks, because a failing ASSERT leaves the test at once.
    std::filesystem::remove(scene);
    // The second round of output starts at the first keys line that follows the first geometry
    // line. If either is missing the result is npos, which must be caught before substr is called
    // with it.
    const std::size_t split = run.out.find("{\"schema\": \"kestrano.keys/1\", \"item\": \"box\", \"channels\"",
                                           run.out.find("{\"schema\": \"kestrano.geometry/1\", \"name\""));
    ASSERT_NE(split, std::string::npos) << run.out;
    const std::string before = run.out.substr(0, split);
    const std::string after = run.out.substr(split);
    // The output after loading must appear unchanged in the output before saving. The transform's
    // text includes the frame and the script has no goto after the load, so the current frame must
    // survive as well.
    EXPECT_NE(before.find(after), std::string::npos) << "the same keys, transform and points after loading\n"
                                                     << run.out;
    // The comparison above would also pass if the scale and pivot were wrong in both rounds, so
    // their values are checked here directly.
    EXPECT_NE(after.find("\"scale\": [2, 3, 4], \"pivot\": [0, 1, 0]"), std::string::npos) << after;
}

}  // namespace
}  // namespace kestrano::headless

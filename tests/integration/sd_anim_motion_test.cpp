// VX_SDAnim moving points through the headless host and the built module,
// scripted as an artist would: frames, sub-frames, locks, inversion, offset,
// Matrix and Vertex objects, and motion keys that take over.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless/host_error.h"
#include "headless/script.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using testing::AnimObject;

/// "rigid" (Matrix, scale 2, at x = 10 × frame) and "cloth" (Vertex, 3
/// points: point p of frame f at (100 f + p, p, -f)), frames 1 to 10.
std::string writeFile(const fs::path &dir) {
    const std::string path = (dir / "anim.sd").generic_string();
    AnimObject rigid{"rigid", false, 1, [](int k) { return testing::scaledAt(2, 10.0f * static_cast<float>(k + 1), 0, 0); }, {}};
    AnimObject cloth{"cloth", true, 3, {}, [](int k, int p) {
                         const float f = static_cast<float>(k + 1);
                         return sd::SdTriple{100.0f * f + static_cast<float>(p), static_cast<float>(p), -f};
                     }};
    EXPECT_TRUE(testing::writeAnimFile(path, {rigid, cloth}, 1, 10));
    return path;
}

std::string runScript(const std::string &text) {
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    std::istringstream in(text);
    runner.run(in, "sd.script");
    return out.str();
}

// The numbers of the last "geometry" line's points, flattened.
std::vector<double> lastGeometry(const std::string &out) {
    const std::string marker = "\"points\": [";
    const std::size_t at = out.rfind(marker);
    std::vector<double> numbers;
    if (at == std::string::npos)
        return numbers;
    const char *p = out.c_str() + at + marker.size();
    while (*p && *p != '}') {
        if (*p == '[' || *p == ']' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char *end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        numbers.push_back(v);
        p = end;
    }
    return numbers;
}

// The values of a channel's keys in the last "keys" line: [[time, value], ...].
std::vector<double> keyValues(const std::string &out, const std::string &channel) {
    std::vector<double> values;
    const std::size_t at = out.rfind("\"" + channel + "\": [");
    if (at == std::string::npos)
        return values;
    const char *p = out.c_str() + at + channel.size() + 5;
    while (*p == '[') {
        char *end = nullptr;
        std::strtod(p + 1, &end);  // the time
        if (*end != ',')
            break;
        values.push_back(std::strtod(end + 1, &end));
        p = end + 1;  // past the pair's ']'
        if (*p == ',')
            p += 2;
    }
    return values;
}

struct SdAnimScript : ::testing::Test {
    void SetUp() override { path = writeFile(testing::freshTestFolder()); }
    /// A script that animates `object` (with `points`) from the file, then runs `rest`.
    std::string animate(const std::string &object, const std::string &points, const std::string &rest) const {
        return std::string("module ") + KESTRANO_MODULE_PATH + "\n" + "add-object " + object + "\n" + "points " +
               object + " " + points + "\n" + "select " + object + "\n" +
               "command ApplyServer DisplacementHandler VX_SDAnim\n" + "command EditServer DisplacementHandler 1\n" +
               "set SD File... = " + path + "\n" + rest;
    }
    std::string path;
};

TEST_F(SdAnimScript, MatrixObjectsFollowTheMappedFrame) {
    struct Case {
        const char *label;
        std::string steps;
        double x;  // where rest point (1, 2, 3) goes in x; 1 is at rest
    };
    const Case cases[] = {
        {"frame 1", "goto 1\n", 12},
        {"frame 10", "goto 10\n", 102},
        {"past the end", "goto 11\n", 1},
        {"past the end, locked", "set Lock Last Frame = 1\ngoto 11\n", 102},
        {"before the start", "goto 0\n", 1},
        {"inverted, frame 1", "set Invert Sequence = 1\ngoto 1\n", 102},
        {"inverted, frame 10", "set Invert Sequence = 1\ngoto 10\n", 12},
        {"offset 2 from frame 3", "set Offset = 2\nset Start Frame = 3\nset End Frame = 12\ngoto 3\n", 12},
        {"offset 2, frame 2", "set Offset = 2\nset Start Frame = 3\ngoto 2\n", 1},
        {"locked current frame", "goto 5\nset Lock Current Frame = 1\ngoto 7\n", 52},
        {"half way to the next frame", "goto 5\ntime 0.18333333333333\n", 57},
        {"a quarter past the last frame, locked", "set Lock Last Frame = 1\ngoto 10\ntime 0.34166666666666\n", 102},
    };
    for (const Case &c : cases) {
        const std::string out = runScript(animate("rigid", "1 2 3", c.steps + "geometry rigid\nmessages\n"));
        const std::vector<double> moved = lastGeometry(out);
        ASSERT_EQ(moved.size(), 3u) << c.label << "\n" << out;
        EXPECT_NEAR(moved[0], c.x, 1e-4) << c.label << "\n" << out;
        EXPECT_NEAR(moved[1], c.x == 1 ? 2 : 4, 1e-4) << c.label;
        EXPECT_NEAR(moved[2], c.x == 1 ? 3 : 6, 1e-4) << c.label;
    }
}

TEST_F(SdAnimScript, VertexObjectsTakeTheStoredPointsAndWrapTheirCount) {
    // The host's object has five points, the file's three.
    const std::string out = runScript(animate("cloth", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "goto 2\ngeometry cloth\n"));
    const std::vector<double> moved = lastGeometry(out);
    const std::vector<double> expected = {200, 0, -2, 201, 1, -2, 202, 2, -2, 200, 0, -2, 201, 1, -2};
    ASSERT_EQ(moved.size(), expected.size()) << out;
    for (std::size_t i = 0; i < moved.size(); ++i)
        EXPECT_NEAR(moved[i], expected[i], 1e-4) << i;

    const std::string blended = runScript(animate("cloth", "0 0 0 0 0 0 0 0 0", "goto 2\ntime 0.08333333333333\ngeometry cloth\n"));
    const std::vector<double> half = lastGeometry(blended);
    ASSERT_EQ(half.size(), 9u) << blended;
    EXPECT_NEAR(half[0], 250, 1e-3);
    EXPECT_NEAR(half[8], -2.5, 1e-3);
}

TEST_F(SdAnimScript, MotionKeysTakeOverFromTheDisplacement) {
    const std::string out = runScript(animate("rigid", "1 2 3",
                                              "goto 4\npress \"Create Motion Keys\"\nkeys rigid\ngoto 3\ntransform rigid\n"
                                              "geometry rigid\n"));
    // Keyed at the times the handler sent, frame 1 to 10.
    EXPECT_NE(out.find("\"Position.X\": [[0.033333, 10], [0.066667, 20], [0.1, 30], "), std::string::npos) << out;
    EXPECT_EQ(keyValues(out, "Scale.X"), std::vector<double>(10, 2.0)) << out;
    EXPECT_NE(out.find("{\"item\": \"rigid\", \"frame\": 3, \"time\": 0.1, \"position\": [30, 0, 0]"), std::string::npos)
        << out;
    const std::vector<double> moved = lastGeometry(out);
    ASSERT_EQ(moved.size(), 3u) << out;
    EXPECT_NEAR(moved[0], 32, 1e-4) << "moved by its keys once, not by the file again";
    EXPECT_NEAR(moved[1], 4, 1e-4);
}

TEST_F(SdAnimScript, TheHeadingIsKeyedUnwrapped) {
    const fs::path dir = testing::freshTestFolder();
    const std::string turn = (dir / "turn.sd").generic_string();
    static const double headings[] = {170, 179, -179, -170};
    AnimObject box{"box", false, 1, [](int k) { return testing::rotated(headings[k], 0, 0); }, {}};
    ASSERT_TRUE(testing::writeAnimFile(turn, {box}, 1, 4));
    path = turn;
    const std::string out = runScript(animate("box", "0 0 1", "press \"Create Motion Keys\"\nkeys box\n"));
    const std::vector<double> values = keyValues(out, "Rotation.H");
    ASSERT_EQ(values.size(), 4u) << out;
    const double keyed[] = {170, 179, 181, 190};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(values[static_cast<std::size_t>(k)], keyed[k], 1e-3) << k << "\n" << out;
}

}  // namespace
}  // namespace kestrano::headless

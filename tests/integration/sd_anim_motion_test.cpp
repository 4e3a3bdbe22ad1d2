// VX_SDAnim moving points through the headless host and the built module,
// scripted as an artist would: frames, sub-frames, locks, inversion, offset,
// Matrix and Vertex objects (given in a script or loaded from object files),
// and motion keys that take over.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "headless/host_error.h"
#include "headless/script.h"
#include "mesh_format/lwo_writer.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using testing::AnimObject;

/// "rigid" (Matrix, scale 2, at x = 10 × frame) and "cloth" (Vertex, 3
/// points: point p of frame f at (100 f + p, p, -f)), frames 1 to 10.
std::string writeFile(const fs::path &dir) {
    // The generic form has forward slashes on each platform, as the path is pasted into a script
    // line and later compared as text.
    const std::string path = (dir / "anim.sd").generic_string();
    // The callbacks get an index k that counts from zero, so file frame f is k + 1. Index 4 is
    // frame 5, which puts "rigid" at x = 50.
    AnimObject rigid{
        "rigid", false, 1, [](int k) { return testing::scaledAt(2, 10.0f * static_cast<float>(k + 1), 0, 0); }, {}};
    AnimObject cloth{"cloth", true, 3, {}, [](int k, int p) {
                         const float f = static_cast<float>(k + 1);
                         // Point 2 of frame 3 is at (302, 2, -3), so a wrong frame shows in the
                         // hundreds and a wrong point in the units.
                         return sd::SdTriple{100.0f * f + static_cast<float>(p), static_cast<float>(p), -f};
                     }};
    EXPECT_TRUE(testing::writeAnimFile(path, {rigid, cloth}, 1, 10));
    return path;
}

// Each call builds its own runner, so locks, offsets and keys set by one script don't reach the
// next. The return value is all the text the run printed, which the helpers below search.
std::string runScript(const std::string &text) {
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    std::istringstream in(text);
    runner.run(in, "sd.script");
    return out.str();
}

// The numbers of the points of the "geometry" line at `at`, flattened.
std::vector<double> geometryAt(const std::string &out, std::size_t at) {
    // The marker includes the list's opening bracket, so parsing starts just inside it.
    const std::string marker = "\"points\": [";
    std::vector<double> numbers;
    // No "geometry" line gives an empty list. The tests check the size before they index, so this
    // ends as a failed check and not as a read out of bounds.
    if (at == std::string::npos)
        return numbers;
    const char *p = out.c_str() + at + marker.size();
    // Brackets, commas and spaces are skipped alike, so [[1, 2, 3], [4, 5, 6]] comes out as six
    // numbers in a row. The closing brace of the object ends the list.
    while (*p && *p != '}') {
        if (*p == '[' || *p == ']' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        // When strtod finds no number it leaves end at p. Without the break that follows, the loop
        // would stay on that character for good.
        char *end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        numbers.push_back(v);
        p = end;
    }
    return numbers;
}

// The numbers of the last "geometry" line's points, flattened.
std::vector<double> lastGeometry(const std::string &out) { return geometryAt(out, out.rfind("\"points\": [")); }

// The points of every "geometry" line of `object`, in output order.
std::vector<std::vector<double>> geometriesOf(const std::string &out, const std::string &object) {
    std::vector<std::vector<double>> all;
    // The closing quote belongs to the searched text, so an object whose name merely starts with
    // `object` doesn't match.
    const std::string line = "{\"schema\": \"kestrano.geometry/1\", \"name\": \"" + object + "\"";
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
        all.push_back(geometryAt(out, out.find("\"points\": [", at)));
    return all;
}

// The values of a channel's keys in the last "keys" line: [[time, value], ...].
std::vector<double> keyValues(const std::string &out, const std::string &channel) {
    std::vector<double> values;
    const std::size_t at = out.rfind("\"" + channel + "\": [");
    if (at == std::string::npos)
        return values;
    // Five characters surround the channel name in the searched text: its two quotes, the colon,
    // the space and the list's bracket. Skipping them too leaves p on the bracket of the first
    // pair.
    const char *p = out.c_str() + at + channel.size() + 5;
    while (*p == '[') {
        char *end = nullptr;
        std::strtod(p + 1, &end);  // the time
        if (*end != ',')
            break;
        values.push_back(std::strtod(end + 1, &end));
        // After a pair comes either ", [" or the list's closing bracket. Stepping over the comma
        // and the space lands on the next pair's bracket; the closing bracket ends the loop.
        p = end + 1;  // past the pair's ']'
        if (*p == ',')
            p += 2;
    }
    return values;
}

// Writes the two-object file before each test. animate() reads `path` when it is called, so a test
// can point it at another file first.
struct SdAnimScript : ::testing::Test {
    void SetUp() override { path = writeFile(testing::freshTestFolder()); }
    /// A script that animates `object` (with `points`) from the file, then runs `rest`.
    std::string animate(const std::string &object, const std::string &points, const std::string &rest) const {
        // The order matters. ApplyServer names no object, so the selection must stand before it,
        // and the file is set ahead of `rest` because picking a file also sets Start Frame and End
        // Frame, which would undo a range given earlier.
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
    // Scale 2 takes the rest point to (2, 4, 6) and the file then adds 10 × file frame to x: frame
    // 1 gives 12, frame 10 gives 102. Inversion shows file frame 10 at frame 1. Start Frame 3 with
    // offset 2 shows file frame 1 at frame 3. At 30 frames a second, 0.18333 s is frame 5.5, half
    // way between 52 and 62, and 0.34167 s is frame 10.25, where the lock holds frame 10.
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
        // An x of 1 doubles as the sign that the object is at rest. No moved case can be mistaken
        // for it, since the smallest moved x is 12.
        EXPECT_NEAR(moved[1], c.x == 1 ? 2 : 4, 1e-4) << c.label;
        EXPECT_NEAR(moved[2], c.x == 1 ? 3 : 6, 1e-4) << c.label;
    }
}

TEST_F(SdAnimScript, VertexObjectsTakeTheStoredPointsAndWrapTheirCount) {
    // The host's object has five points, the file's three.
    const std::string out = runScript(animate("cloth", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "goto 2\ngeometry cloth\n"));
    const std::vector<double> moved = lastGeometry(out);
    // Points beyond the stored three start over, so host point p takes stored point p mod 3:
    // points 3 and 4 repeat points 0 and 1 of frame 2.
    const std::vector<double> expected = {200, 0, -2, 201, 1, -2, 202, 2, -2, 200, 0, -2, 201, 1, -2};
    ASSERT_EQ(moved.size(), expected.size()) << out;
    for (std::size_t i = 0; i < moved.size(); ++i)
        EXPECT_NEAR(moved[i], expected[i], 1e-4) << i;

    const std::string blended =
        runScript(animate("cloth", "0 0 0 0 0 0 0 0 0", "goto 2\ntime 0.08333333333333\ngeometry cloth\n"));
    // 0.08333 s is frame 2.5. The x of point 0 lies half way between 200 and 300, and the z of
    // point 2, the ninth number, half way between -2 and -3.
    const std::vector<double> half = lastGeometry(blended);
    ASSERT_EQ(half.size(), 9u) << blended;
    EXPECT_NEAR(half[0], 250, 1e-3);
    EXPECT_NEAR(half[8], -2.5, 1e-3);
}

// The keys are made at frame 4 but the result is looked at on frame 3, so what is printed comes
// from playing the keys back and not from the frame that was current at the button press.
TEST_F(SdAnimScript, MotionKeysTakeOverFromTheDisplacement) {
    const std::string out =
        runScript(animate("rigid", "1 2 3",
                          "goto 4\npress \"Create Motion Keys\"\nkeys rigid\ngoto 3\ntransform rigid\n"
                          "geometry rigid\n"));
    // Keyed at the times the handler sent, frame 1 to 10.
    EXPECT_NE(out.find("\"Position.X\": [[0.033333, 10], [0.066667, 20], [0.1, 30], "), std::string::npos) << out;
    // Exact comparison works here because each of the ten frames has the same scale, 2.
    EXPECT_EQ(keyValues(out, "Scale.X"), std::vector<double>(10, 2.0)) << out;
    EXPECT_NE(out.find("{\"schema\": \"kestrano.transform/1\", \"item\": \"rigid\", \"frame\": 3, \"time\": 0.1, "
                       "\"position\": [30, 0, 0]"),
              std::string::npos)
        << out;
    // The keys alone take x from 1 to 2 × 1 + 30 = 32. If the handler still displaced the point as
    // well, the keys would act on 32 and give 2 × 32 + 30 = 94.
    const std::vector<double> moved = lastGeometry(out);
    ASSERT_EQ(moved.size(), 3u) << out;
    EXPECT_NEAR(moved[0], 32, 1e-4) << "moved by its keys once, not by the file again";
    EXPECT_NEAR(moved[1], 4, 1e-4);
}

TEST_F(SdAnimScript, TheHeadingIsKeyedUnwrapped) {
    const fs::path dir = testing::freshTestFolder();
    const std::string turn = (dir / "turn.sd").generic_string();
    // Four headings for file frames 1 to 4, so the index k stays within the array. Being static,
    // it can be used by the lambda without a capture.
    static const double headings[] = {170, 179, -179, -170};
    AnimObject box{"box", false, 1, [](int k) { return testing::rotated(headings[k], 0, 0); }, {}};
    ASSERT_TRUE(testing::writeAnimFile(turn, {box}, 1, 4));
    // Must come before animate(), which puts this path into the script in place of the fixture's
    // file.
    path = turn;
    const std::string out = runScript(animate("box", "0 0 1", "press \"Create Motion Keys\"\nkeys box\n"));
    const std::vector<double> values = keyValues(out, "Rotation.H");
    ASSERT_EQ(values.size(), 4u) << out;
    // A full turn is added once the heading crosses 180: -179 + 360 = 181 and -170 + 360 = 190.
    // With the raw values, the motion between the second and third key would swing back through
    // 358 degrees instead of on through 2.
    const double keyed[] = {170, 179, 181, 190};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(values[static_cast<std::size_t>(k)], keyed[k], 1e-3) << k << "\n" << out;
}

// Objects loaded from object files: "shape" (Matrix: turning, scaled unevenly
// and moving) and "cloth" (Vertex), four points each, frames 1 to 4.
struct LoadedObjects : ::testing::Test {
    static constexpr int kPoints = 4;
    static sd::SdObjectFrame shapeRecord(int k) {
        // The uneven scale together with three turns makes the matrix unsymmetrical, so swapping
        // its rows and columns would move the points elsewhere.
        sd::SdObjectFrame r = testing::rotated(10.0 + 35.0 * k, 15.0 - 5.0 * k, -20.0, {1.0f, 2.0f, 0.5f});
        const float origin[3] = {static_cast<float>(k) + 0.5f, -2.0f * static_cast<float>(k), 3.0f};
        // Elements 9 to 11 of the matrix hold the translation, and they are kept equal to the
        // record's origin field. For k = 2 both are (2.5, -4, 3).
        for (int i = 0; i < 3; ++i)
            r.matrix[9 + i] = origin[i];
        r.origin = {origin[0], origin[1], origin[2]};
        return r;
    }
    static sd::SdTriple clothPoint(int k, int p) {
        // For k = 1, p = 2 this gives (13, -2.25, 2.25). The product f * q makes the points move
        // at different speeds, so exchanged points don't merely look shifted.
        const float f = static_cast<float>(k), q = static_cast<float>(p);
        return {10.0f * f + 1.5f * q, -q - 0.25f * f, f * q + 0.25f};
    }
    // Rest points in no particular order, so that a point taken for another shows.
    static constexpr float kShapeRest[kPoints][3] = {{1, 0, -2}, {-3, 4, 0.5f}, {0.25f, -1, 6}, {2, 2, 2}};
    // In Vertex mode the stored points replace these, so they show at the steps outside the file's
    // range.
    static constexpr float kClothRest[kPoints][3] = {{-1, -1, 0}, {5, 0, 1}, {0, 7, -3}, {2, -4, 4}};

    void SetUp() override {
        dir = testing::freshTestFolder();
        sdPath = (dir / "objects.sd").generic_string();
        // The file's objects in the other order than the scene's, so the names must match.
        const AnimObject cloth{"cloth", true, kPoints, {}, clothPoint};
        const AnimObject shape{"shape", false, kPoints, shapeRecord, {}};
        ASSERT_TRUE(testing::writeAnimFile(sdPath, {cloth, shape}, 1, 4));
        const std::vector<mesh::MeshFace> faces = {{{0, 1, 2}}, {{0, 2, 3}}};
        // std::pair turns each array into a pointer to its rows, which gives both entries the same
        // type and lets them stand in one list.
        for (const auto &[name, rest] : {std::pair{"shape", kShapeRest}, std::pair{"cloth", kClothRest}}) {
            std::vector<float> points;
            for (int p = 0; p < kPoints; ++p)
                points.insert(points.end(), rest[p], rest[p] + 3);
            const std::string lwo = (dir / (std::string(name) + ".lwo")).generic_string();
            ASSERT_TRUE(mesh::writeObjectFile(lwo, points, std::nullopt, {}, faces));
            // There is no select command here: the handler goes to the object that LoadObject has
            // just loaded, so the commands for one object must stay together.
            script += "command LoadObject " + lwo + "\n" + "command ApplyServer DisplacementHandler VX_SDAnim\n" +
                      "command EditServer DisplacementHandler 1\n" + "set SD File... = " + sdPath + "\n";
        }
    }

    fs::path dir;
    std::string sdPath;
    // Set before SetUp() runs, so the module is loaded ahead of the commands appended there.
    std::string script = std::string("module ") + KESTRANO_MODULE_PATH + "\n";
};

TEST_F(LoadedObjects, PointsMoveInTheObjectsVertexOrderInMatrixAndVertexMode) {
    struct Step {
        const char *label;
        std::string command;
        int frame;     // file frame shown; 0 at rest
        double blend;  // towards the next file frame
    };
    const double fps = 30;  // the host's default
    // Turns a fractional frame into seconds: 2.25 / 30 = 0.075. Twelve decimals keep the rounding
    // far below the tolerance of 1e-4.
    const auto at = [&](double frame) {
        char text[64];
        std::snprintf(text, sizeof text, "time %.12f\n", frame / fps);
        return std::string(text);
    };
    // These run in one session and jump back and forth, past both ends and in again, so points
    // left over from an earlier step would show up as a wrong result.
    const Step steps[] = {
        {"frame 1", "goto 1\n", 1, 0},
        {"frame 3", "goto 3\n", 3, 0},
        {"back to frame 2", "goto 2\n", 2, 0},
        {"a quarter past frame 2", at(2.25), 2, 0.25},
        {"three quarters past frame 3", at(3.75), 3, 0.75},
        {"frame 4", "goto 4\n", 4, 0},
        {"past the file", "goto 5\n", 0, 0},
        {"before the file", "goto 0\n", 0, 0},
        {"frame 4 again", "goto 4\n", 4, 0},
    };
    // Printing both objects after each step makes the nth "geometry" line of an object belong to
    // step n, which the comparison below relies on.
    for (const Step &step : steps)
        script += step.command + "geometry shape\ngeometry cloth\n";
    const std::string out = runScript(script + "messages\n");
    std::size_t accepted = 0;
    for (std::size_t at = out.find(" -> OK\n"); at != std::string::npos; at = out.find(" -> OK\n", at + 1))
        ++accepted;
    ASSERT_EQ(accepted, 6u) << "each object loaded, given the handler and its panel\n" << out;
    ASSERT_EQ(out.find("error: "), std::string::npos) << out;

    // Where the handler puts point p at frame index k: the matrix applied to the rest point, or the stored point.
    const auto shapeAt = [](int k, int p) {
        // The rest point is multiplied as a row: x takes elements 0, 3 and 6, then 9 for the
        // translation.
        const sd::SdObjectFrame r = shapeRecord(k);
        const float *m = r.matrix, *v = kShapeRest[p];
        std::array<double, 3> q;
        for (int i = 0; i < 3; ++i)
            q[static_cast<std::size_t>(i)] =
                double(m[i]) * v[0] + double(m[3 + i]) * v[1] + double(m[6 + i]) * v[2] + m[9 + i];
        return q;
    };
    const auto clothAt = [](int k, int p) {
        const sd::SdTriple t = clothPoint(k, p);
        return std::array<double, 3>{t.x, t.y, t.z};
    };
    struct Object {
        const char *name;
        std::function<std::array<double, 3>(int, int)> moved;
        const float (*rest)[3];
    };
    const Object objects[] = {{"shape", shapeAt, kShapeRest}, {"cloth", clothAt, kClothRest}};
    for (const Object &object : objects) {
        const std::vector<std::vector<double>> shown = geometriesOf(out, object.name);
        // One line for each step is required before shown[s] is indexed.
        ASSERT_EQ(shown.size(), std::size(steps)) << out;
        for (std::size_t s = 0; s < std::size(steps); ++s) {
            const Step &step = steps[s];
            SCOPED_TRACE(std::string(object.name) + ", " + step.label);
            ASSERT_EQ(shown[s].size(), 3u * kPoints) << out;
            for (int p = 0; p < kPoints; ++p) {
                std::array<double, 3> expected{object.rest[p][0], object.rest[p][1], object.rest[p][2]};
                if (step.frame > 0) {
                    // step.frame counts from one and the callbacks from zero, so the current frame
                    // is index frame - 1 and the next is index frame. Three quarters past frame 3,
                    // cloth point 0 has x = 20 + 0.75 × 10 = 27.5. The next frame is looked up
                    // only when blending, as frame 4 has none in the file. For "shape" this
                    // straight blend of points equals a blend of the matrix elements, not an even
                    // turn.
                    const std::array<double, 3> c = object.moved(step.frame - 1, p);
                    const std::array<double, 3> n = step.blend > 0 ? object.moved(step.frame, p) : c;
                    for (std::size_t i = 0; i < 3; ++i)
                        expected[i] = c[i] + step.blend * (n[i] - c[i]);
                }
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(shown[s][3 * static_cast<std::size_t>(p) + i], expected[i], 1e-4)
                        << "point " << p << ", axis " << i;
            }
        }
    }
}

}  // namespace
}  // namespace kestrano::headless

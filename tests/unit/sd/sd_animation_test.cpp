/*
 * Checks how an SD animation opens a file, follows the host's time and moves points. Opening picks
 * the object that matches the item's name and takes the frame range from the file; newTime then
 * maps the scene frame to a file frame and reads its record, and evaluate applies that record to
 * one point at a time. Matrix objects transform the point, while Vertex objects replace it with
 * the next stored one. The tests write small files with known motion, so expected positions can be
 * worked out by hand. Damaged, short and vanished files are covered too, with the messages they
 * leave.
 */
#include "sd/sd_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/message_sink.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sd;
using kestrano::core::MessageKind;
using kestrano::core::RecordingMessageSink;
using kestrano::testing::AnimObject;
using kestrano::testing::rotated;
using kestrano::testing::scaledAt;
using kestrano::testing::TempFolder;
using kestrano::testing::writeAnimFile;

namespace {

// Times are passed in seconds, so frame 5 is 5 / 24 and halfway to frame 6 is 5.5 / 24.
constexpr double kFps = 24.0;

// A Matrix object at x = 10 * frame number, scale 2; a Vertex object whose
// point p of frame index k is (100 k + p, p, -k).
std::vector<AnimObject> movingObjects(int first) {
    // The callback gets a frame index from 0, so the first frame number is added to it. With first
    // = 1, index 4 is frame 5 and lies at x = 50.
    AnimObject rigid{
        "rigid", false, 4, [first](int k) { return scaledAt(2, 10.0f * static_cast<float>(first + k), 0, 0); }, {}};
    // Point 1 of frame index 2 is (201, 1, -2): hundreds show the frame and units the point, so a
    // mix-up of either is visible in x.
    AnimObject cloth{"cloth", true, 3, {}, [](int k, int p) {
                         return SdTriple{100.0f * static_cast<float>(k) + static_cast<float>(p), static_cast<float>(p),
                                         -static_cast<float>(k)};
                     }};
    return {rigid, cloth};
}

// Writes the moving objects to a temporary file and opens it for one item. The messages are kept,
// so a test can check what was reported along the way.
struct Fixture {
    TempFolder tmp;
    std::string path = tmp.file("anim.sd");
    RecordingMessageSink messages;
    SdAnimation anim;

    explicit Fixture(const std::string &item, int first = 1, int frames = 100) {
        EXPECT_TRUE(writeAnimFile(path, movingObjects(first), first, frames));
        anim.settings.File.assign(path);
        EXPECT_TRUE(anim.openFile(item, messages));
    }
    // The point `rest` moves to at scene frame `frame` (plus `fraction` of a frame).
    std::array<double, 3> at(std::int32_t frame, std::array<double, 3> rest = {1, 2, 3}, double fraction = 0) {
        // Frame and time go in separately: the whole frame selects the record, and the time beyond
        // it gives the blend towards the next one.
        anim.newTime(frame, (frame + fraction) / kFps, kFps, messages);
        return moved(rest);
    }
    std::array<double, 3> moved(std::array<double, 3> rest) {
        double in[3] = {rest[0], rest[1], rest[2]};
        // The result starts out as the rest point, so if evaluate leaves it alone the point reads
        // as being at rest.
        double out[3] = {rest[0], rest[1], rest[2]};
        anim.evaluate(in, out);
        return {out[0], out[1], out[2]};
    }
};

using Point = std::array<double, 3>;

}  // namespace

TEST(SdAnimation, OpeningFindsTheObjectAndTheRange) {
    struct Case {
        const char *item;
        std::size_t index;
    };
    // An unknown name falls back to the first object, and upper and lower case differ, so "Cloth"
    // ends up at index 0 as well.
    for (const Case c : {Case{"rigid", 0}, Case{"cloth", 1}, Case{"nothing of that name", 0}, Case{"Cloth", 0}}) {
        Fixture f(c.item, -4, 10);
        EXPECT_EQ(f.anim.objectIndex(), c.index) << c.item;
        EXPECT_EQ(f.anim.settings.StartFrame, -4);
        // Ten frames from -4 end at -4 + 10 - 1 = 5.
        EXPECT_EQ(f.anim.settings.EndFrame, 5);
        EXPECT_TRUE(f.anim.outOfRange()) << "no frame read yet";
        // The cache has one slot per frame, and -1 marks a frame that has not been read.
        EXPECT_EQ(f.anim.positionCache(), std::vector<std::int64_t>(10, -1));
        EXPECT_TRUE(f.messages.messages.empty());
    }
}

TEST(SdAnimation, TheLastMatchingNameWins) {
    TempFolder tmp;
    const std::string path = tmp.file("twice.sd");
    std::vector<AnimObject> objects = movingObjects(1);
    // Both names match the item "a_b", so ':' and '/' count as '_' in the comparison. Index 1
    // beats index 0 as the later match, and the unnamed object after them does not match.
    objects[0].name = "a:b";
    objects[1].name = "a/b";
    objects.push_back({"", false, 1, {}, {}});
    ASSERT_TRUE(writeAnimFile(path, objects, 1, 2));
    SdAnimation anim;
    anim.settings.File.assign(path);
    RecordingMessageSink messages;
    ASSERT_TRUE(anim.openFile("a_b", messages));
    EXPECT_EQ(anim.objectIndex(), 1u);
}

TEST(SdAnimation, FilesThatCannotBeUsedAreReportedAndLeaveNoFile) {
    TempFolder tmp;
    // 60 bytes are enough for the version but not for the rest of the header, so the error points
    // at the end of the file.
    const std::string damaged = tmp.write("damaged.sd", std::string(60, '\0'));
    struct Case {
        std::string path;
        MessageKind kind;
        std::string first;
    };
    const Case cases[] = {
        {tmp.file("missing.sd"), MessageKind::Error, "Could not open file to read"},
        {damaged, MessageKind::Error, "Could not read SD file: cut short at byte 60 (header)"},
    };
    for (const Case &c : cases) {
        SdAnimation anim;
        anim.settings.File.assign(c.path);
        // A marker value: a failed open must not touch the frame range.
        anim.settings.StartFrame = 7;
        RecordingMessageSink messages;
        EXPECT_FALSE(anim.openFile("rigid", messages));
        EXPECT_FALSE(anim.hasFile());
        EXPECT_EQ(anim.settings.StartFrame, 7);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, c.kind);
        EXPECT_EQ(messages.messages[0].first, c.first);
        EXPECT_EQ(messages.messages[0].second, c.path);
        const Point rest{1, 2, 3};
        double in[3] = {1, 2, 3}, out[3] = {1, 2, 3};
        anim.newTime(1, 1 / kFps, kFps, messages);
        anim.evaluate(in, out);
        EXPECT_EQ((Point{out[0], out[1], out[2]}), rest) << "without a file points stay";
    }
}

TEST(SdAnimation, AShortFileIsReportedOnceAndItsMissingFramesShowRest) {
    TempFolder tmp;
    const std::string path = tmp.file("short.sd");
    ASSERT_TRUE(writeAnimFile(path, movingObjects(1), 1, 10));
    auto bytes = kestrano::core::readWholeFile(path);
    ASSERT_TRUE(bytes);
    // The last 100 bytes belong to frame 10, so frames 1 to 9 stay whole.
    bytes->resize(bytes->size() - 100);  // into the last frame
    ASSERT_TRUE(kestrano::core::writeWholeFile(path, *bytes));
    SdAnimation anim;
    anim.settings.File.assign(path);
    RecordingMessageSink messages;
    ASSERT_TRUE(anim.openFile("rigid", messages));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.messages[0].first, "The SD file is shorter than its header promises: it holds 9 of 10 frames.");
    EXPECT_EQ(anim.settings.EndFrame, 9) << "the range ends with the last whole frame";
    // The range is widened again so that frame 10 is asked for. Otherwise it would be at rest
    // simply for lying past the end, and the missing record would not be tested.
    anim.settings.EndFrame = 10;
    double in[3] = {1, 0, 0}, out[3] = {1, 0, 0};
    anim.newTime(9, 9 / kFps, kFps, messages);
    anim.evaluate(in, out);
    // The scale doubles x = 1, and frame 9 adds 90, which gives 92.
    EXPECT_EQ(out[0], 2 + 90);
    anim.newTime(10, 10 / kFps, kFps, messages);
    double still[3] = {1, 0, 0};
    anim.evaluate(in, still);
    EXPECT_EQ(still[0], 1) << "the missing frame shows the object at rest";
    // Asking for the missing frame adds no message to the warning given at opening.
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST(SdAnimation, MatrixModeFollowsTheMappedFrame) {
    struct Case {
        const char *label;
        std::int32_t offset, lockLast, lockCurrent, invert;
        std::int32_t scene;
        double x;  // where rest point (1, 2, 3) goes in x; 1 means at rest
    };
    // Expected x is twice the rest x of 1 plus ten times the file frame. Inversion swaps the ends,
    // so scene frame 1 reads file frame 100 and gives 1002. An offset is subtracted: scene frame
    // 11 with offset 10 reads file frame 1 and gives 12.
    const Case cases[] = {
        {"frame 1", 0, 0, 0, 0, 1, 2 + 10},
        {"frame 100", 0, 0, 0, 0, 100, 2 + 1000},
        {"past the end", 0, 0, 0, 0, 101, 1},
        {"past the end, locked", 0, 1, 0, 0, 101, 2 + 1000},
        {"inverted, frame 1", 0, 0, 0, 1, 1, 2 + 1000},
        {"inverted, frame 100", 0, 0, 0, 1, 100, 2 + 10},
        {"before the start", 0, 0, 0, 0, 0, 1},
        {"offset 10, frame 11", 10, 0, 0, 0, 11, 2 + 10},
        {"offset 10, frame 10 (the file has no frame 0)", 10, 0, 0, 0, 10, 1},
        {"locked current: nothing read", 0, 0, 1, 0, 50, 1},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, so no frame is left over from the one before. The locked
        // case depends on this: with nothing read yet, the point stays at rest.
        Fixture f("rigid");
        f.anim.settings.Offset = c.offset;
        f.anim.settings.LockLast = c.lockLast;
        f.anim.settings.LockCurrent = c.lockCurrent;
        f.anim.settings.InvertSeq = c.invert;
        // The start moves along with the offset, so that scene frame 11 is the first one in range
        // and frame 10 lies before it.
        if (c.offset)
            f.anim.settings.StartFrame = 1 + c.offset;
        const Point moved = f.at(c.scene);
        EXPECT_EQ(moved[0], c.x) << c.label;
        // The scale of 2 also turns y = 2 into 4 and z = 3 into 6; a point at rest keeps both.
        EXPECT_EQ(moved[1], c.x == 1 ? 2 : 4) << c.label;
        EXPECT_EQ(moved[2], c.x == 1 ? 3 : 6) << c.label;
    }
}

TEST(SdAnimation, SubFramesBlendTowardsTheNextFrame) {
    Fixture f("rigid");
    EXPECT_EQ(f.at(5)[0], 2 + 50);
    // Frame 5 gives 52 and frame 6 gives 62, so half a frame further is 57 and a quarter is 54.5.
    const Point half = f.at(5, {1, 2, 3}, 0.5);
    EXPECT_NEAR(f.anim.blend(), 0.5, 1e-9);
    EXPECT_NEAR(half[0], 2 + 55, 1e-9);
    EXPECT_NEAR(f.at(5, {1, 2, 3}, 0.25)[0], 2 + 52.5, 1e-9);
    // Going back to the whole frame has to drop the blend left by the sub-frame before it.
    EXPECT_EQ(f.at(5)[0], 2 + 50) << "the whole frame again, no blending";
    EXPECT_NEAR(f.at(6, {1, 2, 3}, 0.5)[0], 2 + 65, 1e-9) << "a new frame and its sub-frame at once";

    // The last frame's sub-frames have no next frame: the current one stays.
    EXPECT_EQ(f.at(100, {1, 2, 3}, 0.5)[0], 2 + 1000);
    EXPECT_FALSE(f.anim.outOfRange());
}

TEST(SdAnimation, VertexModeTakesThePointsInCallOrderAndWraps) {
    Fixture f("cloth");
    f.anim.newTime(3, 3 / kFps, kFps, f.messages);
    // Vertex mode ignores the point passed in and hands out the stored ones by a counter. Frame 3
    // has index 2, so x runs 200, 201, 202 and starts over at the fourth call.
    std::vector<double> xs;
    for (int i = 0; i < 7; ++i)  // the host's object has more points than the file's
        xs.push_back(f.moved({0, 0, 0})[0]);
    EXPECT_EQ(xs, (std::vector<double>{200, 201, 202, 200, 201, 202, 200}));

    // The counter stood in the middle of the points after seven calls. Without the reset the next
    // evaluation would begin at the wrong point.
    f.anim.newTime(3, 3.5 / kFps, kFps, f.messages);
    EXPECT_EQ(f.anim.vertexCounter(), 0u) << "a frame read starts the count again";
    const Point blended = f.moved({0, 0, 0});
    // Halfway between frame indexes 2 and 3: x lies between 200 and 300, and z between -2 and -3.
    EXPECT_NEAR(blended[0], 250, 1e-9);
    EXPECT_NEAR(blended[2], -2.5, 1e-9);

    // An item's keys hold position, rotation and scale, which cannot express separate point
    // motion, so the stored points are still used.
    f.anim.settings.KeyFrames = 1;
    f.anim.newTime(4, 4 / kFps, kFps, f.messages);
    EXPECT_EQ(f.moved({0, 0, 0})[0], 300) << "keys do not stop Vertex mode";
}

TEST(SdAnimation, KeysStopMatrixMode) {
    Fixture f("rigid");
    f.anim.settings.KeyFrames = 1;
    // Without keys this point would be at x = 52; with them the matrix is not applied and the
    // item's keys move it.
    EXPECT_EQ(f.at(5), (Point{1, 2, 3}));
}

TEST(SdAnimation, ThePositionCacheHoldsWhereEachFrameWasRead) {
    Fixture f("cloth", 1, 5);
    // Whole frames are asked for, so no following frame is read for blending and its slot stays at
    // -1.
    f.at(2);
    f.at(4);
    const std::vector<std::int64_t> &cache = f.anim.positionCache();
    ASSERT_EQ(cache.size(), 5u);
    const SdObjectTable *table = f.anim.objectTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(cache[0], -1);
    // Slots count from the first frame, so frame 2 is slot 1, while recordPosition takes the
    // object index and the frame number itself.
    EXPECT_EQ(cache[1], static_cast<std::int64_t>(*table->recordPosition(1, 2)));
    EXPECT_EQ(cache[2], -1);
    EXPECT_EQ(cache[3], static_cast<std::int64_t>(*table->recordPosition(1, 4)));
    // Frames have a fixed size, so the same object's records two frames apart differ by exactly
    // two frame sizes.
    EXPECT_EQ(cache[3] - cache[1], static_cast<std::int64_t>(2 * table->layout.frameSize));
}

TEST(SdAnimation, AFrameDamagedInTheFileIsReportedOnceAndShowsRest) {
    TempFolder tmp;
    const std::string path = tmp.file("anim.sd");
    ASSERT_TRUE(writeAnimFile(path, movingObjects(1), 1, 4));
    SdAnimation anim;
    anim.settings.File.assign(path);
    RecordingMessageSink messages;
    ASSERT_TRUE(anim.openFile("rigid", messages));
    // Frame 2's record now claims a name longer than the file.
    auto bytes = kestrano::core::readWholeFile(path);
    ASSERT_TRUE(bytes);
    // The position comes from the table read while the file was intact. The name length fills the
    // first four bytes of the record.
    const std::uint64_t at = *anim.objectTable()->recordPosition(0, 2);
    const std::int32_t huge = 0x7FFFFFFF;
    std::memcpy(bytes->data() + at, &huge, 4);
    ASSERT_TRUE(kestrano::core::writeWholeFile(path, *bytes));
    double in[3] = {1, 2, 3};
    // The second round meets the damaged frame again and must not report it again. Frame 3 in
    // between shows that one bad frame does not stop the later ones: 2 + 30 = 32.
    for (int round = 0; round < 2; ++round) {
        double out[3] = {1, 2, 3};
        anim.newTime(2, 2 / kFps, kFps, messages);
        anim.evaluate(in, out);
        EXPECT_EQ(out[0], 1);
        anim.newTime(3, 3 / kFps, kFps, messages);
        anim.evaluate(in, out);
        EXPECT_EQ(out[0], 2 + 30);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first,
              "Could not read SD file: impossible count at byte " + std::to_string(at) + " (frame record name length)");
}

TEST(SdAnimation, AFileGoneBetweenFramesKeepsTheLastFrame) {
    Fixture f("rigid");
    EXPECT_EQ(f.at(3)[0], 2 + 30);
    // The file has to be opened again for a later frame, so removing it now makes the read of
    // frame 4 fail.
    std::filesystem::remove(f.path);
    // Unlike a damaged record, which shows the object at rest, a file that will not open leaves
    // frame 3 in use.
    EXPECT_EQ(f.at(4)[0], 2 + 30);
    ASSERT_FALSE(f.messages.messages.empty());
    EXPECT_EQ(f.messages.messages.back().first, "Could not open file to read");
    EXPECT_EQ(f.messages.messages.back().second, f.path);
}

TEST(SdAnimation, MotionKeysUnwrapTheHeading) {
    TempFolder tmp;
    const std::string path = tmp.file("turn.sd");
    // The turn crosses 180 degrees: from 179 to -179 is a step of 2, but taken literally it would
    // spin the item back by 358.
    const double headings[] = {170, 179, -179, -170};
    AnimObject turning{"turn",
                       false,
                       1,
                       [&](int k) {
                           SdObjectFrame r = rotated(headings[k], 0, 0, {2, 2, 2});
                           r.origin = {1, 2, 3};
                           r.pivot = {0.5f, 0, 0};
                           return r;
                       },
                       {}};
    ASSERT_TRUE(writeAnimFile(path, {turning}, 1, 4));
    SdAnimation anim;
    anim.settings.File.assign(path);
    RecordingMessageSink messages;
    ASSERT_TRUE(anim.openFile("turn", messages));
    // Adding 360 to the last two headings keeps the steps small: -179 becomes 181 and -170 becomes
    // 190.
    const double keyed[] = {170, 179, 181, 190};
    for (int k = 0; k < 4; ++k) {
        // The frames run in order because a heading is unwrapped against the key before it.
        EXPECT_TRUE(anim.newTime(1 + k, (1 + k) / kFps, kFps, messages));
        const auto key = anim.motionKeyForCurrentFrame();
        ASSERT_TRUE(key);
        EXPECT_NEAR(key->rotation.heading, keyed[k], 1e-3) << k;
        EXPECT_NEAR(key->rotation.pitch, 0, 1e-3);
        EXPECT_NEAR(key->rotation.bank, 0, 1e-3);
        EXPECT_EQ(key->position, (SdTriple{1, 2, 3}));
        EXPECT_EQ(key->scale, (SdTriple{2, 2, 2}));
        EXPECT_EQ(key->pivot, (SdTriple{0.5f, 0, 0}));
    }
    EXPECT_FALSE(anim.newTime(4, 4 / kFps, kFps, messages)) << "the same frame again is no new frame";
    SdAnimation none;
    // Without a file there is no frame to make a key from.
    EXPECT_FALSE(none.motionKeyForCurrentFrame());
}

TEST(SdAnimation, TheMatrixTakesItsAxesInTheirOrder) {
    TempFolder tmp;
    const std::string path = tmp.file("axes.sd");
    AnimObject turned{"turned",
                      false,
                      3,
                      [](int) {
                          SdObjectFrame r = rotated(90, 0, 0, {1, 2, 3});  // +X to -Z, +Z to +X
                          // The last row of the matrix is the shift. Its three values differ, as
                          // do the three scales, so swapped axes or components show up in the
                          // result.
                          r.matrix[9] = 10;
                          r.matrix[10] = 20;
                          r.matrix[11] = 30;
                          return r;
                      },
                      {}};
    ASSERT_TRUE(writeAnimFile(path, {turned}, 1, 2));
    SdAnimation anim;
    anim.settings.File.assign(path);
    RecordingMessageSink messages;
    ASSERT_TRUE(anim.openFile("turned", messages));
    anim.newTime(1, 1 / kFps, kFps, messages);
    struct Case {
        Point rest, moved;
    };
    // Rest +X turns to -Z with scale 1 and gives z = 30 - 1 = 29. +Y stays with scale 2 and gives
    // y = 22. +Z turns to +X with scale 3 and gives x = 13. A transposed matrix would send +X
    // towards +Z instead.
    for (const Case &c :
         {Case{{1, 0, 0}, {10, 20, 29}}, Case{{0, 1, 0}, {10, 22, 30}}, Case{{0, 0, 1}, {13, 20, 30}}}) {
        // The result starts at zero, not at the rest point, so evaluate has to write all three
        // components.
        double in[3] = {c.rest[0], c.rest[1], c.rest[2]}, out[3] = {};
        anim.evaluate(in, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.moved[i], 1e-5) << c.rest[0] << c.rest[1] << c.rest[2] << " component " << i;
    }
}

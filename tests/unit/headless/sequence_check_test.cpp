// kestrano-host check: sequences laid out on disk, the range, gaps and
// damaged frames found, and the program's exit status and outputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "headless/fifo.h"
#include "headless/sequence_check.h"
#include "mesh/lwo_writer.h"
#include "mesh/md_frame.h"
#include "mesh/mesh_bin.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

namespace kestrano {
namespace {

using headless::FrameSpan;
using testing::TempFolder;

// What lies on disk under a frame's name.
enum class Content { Good, Damaged, Fifo, Folder };

// A readable frame holds frame + 1 particles; .bin frames carry their number
// and time in the header as a writer at 25 frames per second would.
std::vector<unsigned char> goodFrame(const std::string &extension, int frame) {
    // The count differs from frame to frame, so a check that read the wrong file would report the
    // wrong number, and frame 0 still holds one particle.
    const int particles = frame + 1;
    if (extension == "bin") {
        testing::BinFixtureHeader h;
        h.frame = frame;
        // Frame 1 gets 0.04 and frame 4 gets 0.16; the program test below expects these in its
        // report.
        h.time = static_cast<float>(frame) / 25.0f;
        h.count = particles;
        return testing::fixtureFile(h, particles);
    }
    if (extension == "pxy")
        return testing::proxyFixtureFile(3.0f, particles, testing::proxyFixtureParticles(particles));
    // Every extension other than bin and pxy gets cache bytes, which the cases use for vpc.
    return testing::cacheFixtureFile(testing::standardCacheFixture(testing::sequentialIds(particles)));
}

// A frame its reader refuses, and the reason it gives.
struct DamagedFrame {
    std::vector<unsigned char> bytes;
    // Must match the reader's message word for word, since the tests compare it for equality.
    std::string reason;
};

// Knows two kinds of damage, one for bin and one for everything else. The else branch writes cache
// bytes, so the pxy cases use a folder in place of a damaged file.
DamagedFrame damagedFrame(const std::string &extension) {
    if (extension == "bin") {
        testing::BinFixtureHeader old;
        old.version = 8;
        return {testing::fixtureFile(old, 1), "unsupported version at byte 254 (version)"};
    }
    // A 40-byte cache frame that claims 20,000,000 particles and holds none.
    testing::CacheFixture bomb;
    bomb.count = 20000000;
    return {testing::cacheFixtureFile(bomb), "impossible count at byte 8 (particle count)"};
}

void writeBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
    // Binary mode keeps the bytes from being changed as line ends. The stream is a temporary that
    // closes at the end of the statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pads with zeros up to the given digits and never cuts: frame 7 gives "fluid0007.bin" and frame
// 10000 gives "fluid10000.bin".
std::string frameName(const std::string &base, int frame, const std::string &extension, int digits = 4) {
    std::string number = std::to_string(frame);
    if (static_cast<int>(number.size()) < digits)
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    return base + number + "." + extension;
}

// Lays the frames down; false when the platform cannot make what a case needs.
bool layDown(const TempFolder &folder, const std::string &extension, const std::map<int, Content> &frames) {
    for (const auto &[frame, content] : frames) {
        const std::string path = folder.file(frameName("fluid", frame, extension));
        switch (content) {
        case Content::Good: writeBytes(path, goodFrame(extension, frame)); break;
        case Content::Damaged: writeBytes(path, damagedFrame(extension).bytes); break;
        case Content::Fifo:
            // Stopping here leaves the earlier frames in the folder, so a caller must not go on to
            // check it after false.
            if (!headless::fifosSupported() || !headless::makeFifo(path))
                return false;
            break;
        case Content::Folder: std::filesystem::create_directory(path); break;
        }
    }
    return true;
}

std::map<int, Content> goodFrames(std::initializer_list<int> frames) {
    std::map<int, Content> out;
    for (int f : frames)
        out[f] = Content::Good;
    return out;
}

// Takes the map by value and returns the changed copy, so calls can be nested around goodFrames.
// The frame is replaced if it is there and added if it is not.
std::map<int, Content> with(std::map<int, Content> frames, int frame, Content content) {
    frames[frame] = content;
    return frames;
}

// One folder and what the check must say about it. A frame is missing when nothing bears its name;
// when something does but cannot be read, it is damaged, and so a folder or a FIFO counts as
// damaged.
struct SequenceCase {
    const char *label;
    std::string extension;
    std::map<int, Content> frames;
    // The frame whose file is handed to checkSequence. It affects importerRange but not range,
    // which always covers the whole sequence.
    int picked;
    // From the lowest to the highest frame found on disk, gaps included.
    FrameSpan range;
    // What plays from the picked frame on: it ends before the first number that has no regular
    // file. With frames 0, 1, 5, 6, 9 and 5 picked this is 5-6. A regular file with damaged
    // content does not end it, but a folder or a FIFO does.
    FrameSpan importerRange;
    // Each run of absent numbers as one span; frames 0, 1, 5, 6, 9 give 2-4 and 7-8.
    std::vector<FrameSpan> missing;
    std::map<int, std::string> damaged;  // frame -> reason
};

TEST(SequenceCheck, FindsTheRangeTheGapsAndTheDamagedFrames) {
    const std::string bad = damagedFrame("bin").reason;
    const std::string badCache = damagedFrame("vpc").reason;
    const std::vector<SequenceCase> cases = {
        {"clean, picked first", "bin", goodFrames({1, 2, 3, 4, 5}), 1, {1, 5}, {1, 5}, {}, {}},
        {"clean, picked in the middle, from 0", "vpc", goodFrames({0, 1, 2, 3}), 2, {0, 3}, {0, 3}, {}, {}},
        {"clean .pxy", "pxy", goodFrames({7, 8, 9}), 7, {7, 9}, {7, 9}, {}, {}},
        {"gap inside", "bin", goodFrames({1, 2, 4, 5}), 1, {1, 5}, {1, 2}, {{3, 3}}, {}},
        {"gap right after the first frame", "pxy", goodFrames({1, 3, 4, 5}), 1, {1, 5}, {1, 1}, {{2, 2}}, {}},
        {"gap before the last frame, picked last", "bin", goodFrames({1, 2, 3, 4, 6}), 6, {1, 6}, {6, 6}, {{5, 5}}, {}},
        {"gaps of several frames", "vpc", goodFrames({0, 1, 5, 6, 9}), 5, {0, 9}, {5, 6}, {{2, 4}, {7, 8}}, {}},
        {"numbers wider than the digits",
         "bin",
         goodFrames({9998, 9999, 10000}),
         9998,
         {9998, 10000},
         {9998, 10000},
         {},
         {}},
        {"damaged .bin", "bin", with(goodFrames({1, 2, 3}), 2, Content::Damaged), 1, {1, 3}, {1, 3}, {}, {{2, bad}}},
        {"damaged .vpc at the end",
         "vpc",
         with(goodFrames({1, 2, 3}), 3, Content::Damaged),
         1,
         {1, 3},
         {1, 3},
         {},
         {{3, badCache}}},
        {"damaged .pxy: a folder named like a frame",
         "pxy",
         with(goodFrames({1, 2, 3}), 2, Content::Folder),
         1,
         {1, 3},
         {1, 1},
         {},
         {{2, "not a regular file"}}},
        {"a FIFO named like a frame, never waited on",
         "bin",
         with(goodFrames({1, 2, 3}), 2, Content::Fifo),
         3,
         {1, 3},
         {3, 3},
         {},
         {{2, "not a regular file"}}},
        {"damaged and missing",
         "vpc",
         with(goodFrames({1, 3, 4}), 4, Content::Damaged),
         3,
         {1, 4},
         {3, 4},
         {{2, 2}},
         {{4, badCache}}},
    };
    for (const SequenceCase &c : cases) {
        // A new folder for each case, since all of them use the base name "fluid" and would
        // otherwise mix their frames.
        TempFolder folder;
        if (!layDown(folder, c.extension, c.frames)) {
            // A platform without FIFOs skips just this case and still runs the rest.
            std::cout << "skipped (no FIFOs here): " << c.label << "\n";
            continue;
        }
        // Files of other names beside it belong to no frame of the sequence.
        folder.write("fluid00001." + c.extension);
        folder.write("other0002." + c.extension);
        folder.write("fluid0002.txt");
        folder.write("fluidx002." + c.extension);
        const std::string picked = folder.file(frameName("fluid", c.picked, c.extension));
        // 100 percent keeps every particle, so the counts below can be compared with frame + 1.
        const headless::SequenceCheckOutcome outcome = headless::checkSequence(picked, 100);
        // A refusal leaves check empty, so the test has to stop before it is dereferenced.
        ASSERT_TRUE(outcome.check) << c.label << ": " << outcome.refusal;
        const headless::SequenceCheck &check = *outcome.check;
        EXPECT_EQ(check.folder, folder.dir()) << c.label;
        EXPECT_EQ(check.name, "fluid") << c.label;
        EXPECT_EQ(check.range, c.range) << c.label;
        EXPECT_EQ(check.importerRange, c.importerRange) << c.label;
        EXPECT_EQ(check.missing, c.missing) << c.label;
        // The loop below indexes check.frames by position, so a different size must end the test
        // here.
        ASSERT_EQ(check.frames.size(), c.frames.size()) << c.label;
        // Walks both lists in step: the map is sorted by frame, and the check has to list its
        // frames in the same order, with no entry for a missing one.
        std::size_t i = 0;
        for (const auto &[frame, content] : c.frames) {
            const headless::CheckedFrame &f = check.frames[i++];
            EXPECT_EQ(f.frame, frame) << c.label;
            EXPECT_EQ(f.path, folder.file(frameName("fluid", frame, c.extension))) << c.label;
            const auto damaged = c.damaged.find(frame);
            EXPECT_EQ(f.read, damaged == c.damaged.end()) << c.label << " frame " << frame;
            if (damaged != c.damaged.end()) {
                EXPECT_EQ(f.reason, damaged->second) << c.label << " frame " << frame;
                // A damaged frame has no counts or header values to compare.
                continue;
            }
            ASSERT_EQ(f.counts.size(), 1u) << c.label;
            EXPECT_EQ(f.counts[0].first, "particles") << c.label;
            EXPECT_EQ(f.counts[0].second, frame + 1) << c.label << " frame " << frame;
            // Only .bin frames carry a number and a time; for the other types both have to stay
            // empty instead of being zero.
            EXPECT_EQ(f.headerFrame.has_value(), c.extension == "bin") << c.label;
            EXPECT_EQ(f.time.has_value(), c.extension == "bin") << c.label;
            if (f.headerFrame) {
                EXPECT_EQ(*f.headerFrame, frame) << c.label;
                // Exact equality is right for these floats, because goodFrame stored the result of
                // the same division.
                EXPECT_EQ(*f.time, static_cast<float>(frame) / 25.0f) << c.label;
            }
        }
        // Only gaps and damage make a sequence incomplete. Picking a frame in the middle shortens
        // importerRange but leaves a clean sequence complete.
        EXPECT_EQ(check.complete(), c.missing.empty() && c.damaged.empty()) << c.label;
        EXPECT_EQ(check.damagedCount(), c.damaged.size()) << c.label;
    }
}

TEST(SequenceCheck, ReportsProgressOncePerFrame) {
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "pxy", goodFrames({0, 1, 2, 3, 4})));
    // The calls have to come in order and after each frame: the first one says 1 of 5, not 0 of 5,
    // and the last one 5 of 5.
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const auto outcome =
        headless::checkSequence(folder.file("fluid0000.pxy"), 100, [&](std::size_t done, std::size_t total) {
            calls.push_back({done, total});
        });
    ASSERT_TRUE(outcome.check);
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(calls, expected);
}

TEST(SequenceCheck, LevelOfDetailThinsTheCounts) {
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "bin", goodFrames({19})));  // 20 particles
    struct Case {
        std::int32_t lod;
        std::int64_t kept;
    };
    // The level of detail is a percentage: 50 keeps 10 of the 20 particles. At 0 the frame is
    // still listed as one entry, with a count of 0.
    for (const Case c : {Case{100, 20}, Case{50, 10}, Case{0, 0}}) {
        const auto outcome = headless::checkSequence(folder.file("fluid0019.bin"), c.lod);
        ASSERT_TRUE(outcome.check) << c.lod;
        ASSERT_EQ(outcome.check->frames.size(), 1u);
        EXPECT_EQ(outcome.check->frames[0].counts[0].second, c.kept) << c.lod;
        EXPECT_EQ(outcome.check->levelOfDetail, c.lod);
    }
}

TEST(SequenceCheck, ANameWithoutFrameDigitsIsOneFrame) {
    TempFolder folder;
    // The header of this file says frame 3, yet the sequence is expected to run from 0 to 0: the
    // number comes from the file name, not from the content. The four particles show that the file
    // was read.
    writeBytes(folder.file("still.bin"), goodFrame("bin", 3));
    const auto outcome = headless::checkSequence(folder.file("still.bin"), 100);
    ASSERT_TRUE(outcome.check);
    EXPECT_EQ(outcome.check->padding, 0);
    EXPECT_EQ(outcome.check->range, (FrameSpan{0, 0}));
    ASSERT_EQ(outcome.check->frames.size(), 1u);
    // With a padding of 0 the path must come back without a number put into it.
    EXPECT_EQ(outcome.check->frames[0].path, folder.file("still.bin"));
    EXPECT_EQ(outcome.check->frames[0].counts[0].second, 4);
    EXPECT_TRUE(outcome.check->complete());
}

TEST(SequenceCheck, ProgressLineShowsFramesRateAndTimeLeft) {
    struct Case {
        std::size_t done, total;
        double seconds;
        std::string line;
    };
    // The bar has 30 cells and rounds down: 25 of 100 is 7.5 cells and shows 7. In that case the
    // rate is 25 / 0.5 = 50 and the time left 75 / 50 = 1.5 s, shown as 2. The last case has a
    // rate of 0.5, shown as 1, but its 4 s come from the unrounded rate, 2 / 0.5. With no frame
    // done there is no rate, so the line ends after the count.
    const Case cases[] = {
        {0, 100, 0.0, "[..............................] 0/100 frames"},
        {25, 100, 0.5, "[#######.......................] 25/100 frames, 50 frames/s, 2 s left"},
        {100, 100, 4.0, "[##############################] 100/100 frames, 25 frames/s, 0 s left"},
        {1, 3, 2.0, "[##########....................] 1/3 frames, 1 frames/s, 4 s left"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(headless::checkProgressLine(c.done, c.total, c.seconds), c.line) << c.done << "/" << c.total;
}

// Mesh frames count vertices and faces; frame f of these sequences holds f + 3
// vertices and f + 1 faces.
mesh::MeshFrame meshFrameOf(int frame) {
    mesh::MeshFrame f = testing::meshSequenceFrame(frame);
    // Frame 1 adds nothing and has 4 vertices and 2 faces; frame 3 adds two of each and has 6 and
    // 4. The rule needs frames from 1 on, because frame 0 would add nothing either.
    for (int i = 0; i < frame - 1; ++i) {
        f.vertices.push_back(f.vertices.back());
        // The new face uses the vertex just added, so its corner index stays within the list.
        f.faces.push_back(mesh::MeshFace{{0, 1, static_cast<std::int32_t>(f.vertices.size() - 1)}});
    }
    // Keeps one weight for each vertex after the list has grown.
    f.weights.assign(f.vertices.size(), 1.0f);
    return f;
}

// Returns void because the ASSERT macros need it. A failed write ends only this helper, and the
// calling test goes on with the failure recorded.
void writeMeshFrame(const std::string &path, const std::string &extension, int frame) {
    const mesh::MeshFrame f = meshFrameOf(frame);
    if (extension == "bin") {
        ASSERT_TRUE(mesh::writeMeshBin(f, path));
        return;
    }
    std::vector<float> points;
    // Flattens the positions to x, y, z per vertex, the form that both the object file and the .md
    // bytes below take.
    for (const mesh::MeshVertex &v : f.vertices)
        points.insert(points.end(), v.position, v.position + 3);
    if (extension == "lwo") {
        ASSERT_TRUE(mesh::writeObjectFile(path, points, std::nullopt, {}, f.faces));
        return;
    }
    // .md, laid down field by field: one position channel, then the faces.
    std::vector<unsigned char> bytes;
    core::ByteWriter out(bytes);
    out.u32(mesh::kMdMagic);
    out.u16(0x0102);
    out.u32(0);  // no header text
    // The number of channels, then of vertices, then of faces; the channel and the face corners
    // that follow have to agree with these.
    out.i32(1);
    out.i32(static_cast<std::int32_t>(f.vertices.size()));
    out.i32(static_cast<std::int32_t>(f.faces.size()));
    const std::string name = "position", text = "t:position";
    out.u32(0);
    // Strings go down as a length and then the characters, with no closing zero.
    out.u32(static_cast<std::uint32_t>(name.size()));
    out.bytes(name.data(), name.size());
    out.u32(static_cast<std::uint32_t>(text.size()));
    out.bytes(text.data(), text.size());
    out.u32(6);
    for (float v : points)
        out.f32(v);
    // Corners are written last first: 2, 1, 0. The test looks only at how many faces there are, so
    // it does not notice their order.
    for (const mesh::MeshFace &face : f.faces)
        for (int k = 2; k >= 0; --k)
            out.i32(face.corner[k]);
    writeBytes(path, bytes);
}

TEST(SequenceCheck, MeshFramesGiveVerticesAndFaces) {
    struct Case {
        const char *label;
        std::string extension;
        std::vector<int> good;
        // Lies after the last good frame, so it also sets the end of the range: good frames 1, 2,
        // 4 and damaged 5 leave 3 missing.
        int damaged;  // a file of four bytes of the wrong kind
        std::string type;
        std::string reason;
        std::vector<FrameSpan> missing;
    };
    const Case cases[] = {
        {"mesh .bin with a gap", "bin", {1, 2, 4}, 5, "mesh-bin", "wrong identifier at byte 0 (identifier)", {{3, 3}}},
        {"object files", "lwo", {1, 2}, 3, "mesh-lwo", "wrong identifier at byte 0 (FORM tag)", {}},
        {".md frames with a gap", "md", {2, 3, 6}, 7, "mesh-md", "wrong identifier at byte 0 (identifier)", {{4, 5}}},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        for (int f : c.good)
            writeMeshFrame(testing::meshFramePath(folder, "wave", f, c.extension.c_str()), c.extension, f);
        const std::string damaged = testing::meshFramePath(folder, "wave", c.damaged, c.extension.c_str());
        // folder.write takes a name inside the folder, so the full path is cut down to its last
        // part.
        folder.write(std::filesystem::path(damaged).filename().string(), "junk");
        const auto outcome =
            headless::checkSequence(testing::meshFramePath(folder, "wave", c.good.front(), c.extension.c_str()), 100);
        ASSERT_TRUE(outcome.check) << c.label << ": " << outcome.refusal;
        const headless::SequenceCheck &check = *outcome.check;
        // The extension bin is used by particle and by mesh frames, so the type has to be checked
        // and not taken from the name.
        EXPECT_EQ(check.type, c.type) << c.label;
        EXPECT_EQ(check.missing, c.missing) << c.label;
        // The good frames and the damaged one; missing frames get no entry.
        ASSERT_EQ(check.frames.size(), c.good.size() + 1) << c.label;
        for (const headless::CheckedFrame &f : check.frames) {
            if (f.frame == c.damaged) {
                EXPECT_FALSE(f.read) << c.label;
                EXPECT_EQ(f.reason, c.reason) << c.label;
                continue;
            }
            ASSERT_TRUE(f.read) << c.label << " frame " << f.frame << ": " << f.reason;
            // The order matters as well as the numbers: vertices come before faces.
            const std::vector<std::pair<std::string_view, std::int64_t>> counts = {{"vertices", f.frame + 3},
                                                                                   {"faces", f.frame + 1}};
            EXPECT_EQ(f.counts, counts) << c.label << " frame " << f.frame;
            // Mesh frames report neither a time nor a frame number of their own.
            EXPECT_FALSE(f.time) << c.label;
            EXPECT_FALSE(f.headerFrame) << c.label;
        }
        EXPECT_FALSE(check.complete()) << c.label;
    }
}

// The program: what goes to the standard output and the exit status.
TEST(SequenceCheckProgram, ExitStatusSaysWhetherTheJobCanRun) {
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "bin", goodFrames({1, 2, 3, 5})));
    TempFolder clean;
    ASSERT_TRUE(layDown(clean, "vpc", goodFrames({1, 2})));
    TempFolder damaged;
    ASSERT_TRUE(layDown(damaged, "pxy", with(goodFrames({1, 2}), 2, Content::Folder)));
    // Has frame digits like a sequence file, so it is the type that gets it refused.
    const std::string unknown = folder.write("notes0001.txt", "text");
    struct Case {
        const char *label;
        std::string arguments;
        // 0 means complete, 1 means that the check ran and found a gap or damage, 2 means that it
        // could not run at all.
        int status;
        std::string errorLine;  // "" when the check ran
        std::string summary;    // what the report then ends with
    };
    // The options stand before the file in some cases and after it in others; both have to work.
    // In the gap case "frames" is 5, the length of the range 1-5, although only 4 files exist.
    const std::vector<Case> cases = {
        {"clean", "\"" + clean.file("fluid0001.vpc") + "\"", 0, "",
         "2 frames 1-2, 2 read, 0 missing, 0 damaged: complete\n"},
        {"clean, JSON", "\"" + clean.file("fluid0002.vpc") + "\" --json", 0, "",
         "\"summary\": {\"frames\": 2, \"read\": 2, \"missing\": 0, \"damaged\": 0, \"complete\": true}\n}\n"},
        {"a gap", "\"" + folder.file("fluid0001.bin") + "\" --json --lod 50", 1, "",
         "\"summary\": {\"frames\": 5, \"read\": 4, \"missing\": 1, \"damaged\": 0, \"complete\": false}\n}\n"},
        {"a damaged frame", "--json \"" + damaged.file("fluid0001.pxy") + "\"", 1, "",
         "\"summary\": {\"frames\": 2, \"read\": 1, \"missing\": 0, \"damaged\": 1, \"complete\": false}\n}\n"},
        {"missing file", "\"" + folder.file("fluid0009.bin") + "\"", 2,
         "kestrano-host check: " + folder.file("fluid0009.bin") + ": did not open\n", ""},
        {"a folder", "\"" + folder.path().generic_string() + "\"", 2,
         "kestrano-host check: " + folder.path().generic_string() + ": not a regular file\n", ""},
        {"unknown type", "\"" + unknown + "\"", 2,
         "kestrano-host check: " + unknown + ": not a frame file of a known type\n", ""},
        {"bad level of detail", "\"" + clean.file("fluid0001.vpc") + "\" --lod 101", 2,
         "kestrano-host check: --lod takes a percentage from 0 to 100\n", ""},
        {"no file", "--json", 2, "usage: kestrano-host check FRAME-FILE [--json] [--lod P]\n", ""},
    };
    for (const Case &c : cases) {
        const testing::HostRun run = testing::runHostProgram("check " + c.arguments, true);
        EXPECT_EQ(run.status, c.status) << c.label;
        if (!c.errorLine.empty()) {
            // A refused check prints its one message and no part of a report, hence the exact
            // comparison.
            EXPECT_EQ(run.out, c.errorLine) << c.label;
        } else {
            // Only the end is compared here; the full text is left to the next test.
            EXPECT_TRUE(run.out.ends_with(c.summary)) << c.label << ": " << run.out;
            EXPECT_EQ(run.out.find("kestrano-host check:"), std::string::npos) << c.label;
        }
    }
}

TEST(SequenceCheckProgram, WritesTextAndJson) {
    TempFolder folder;
    // One sequence with both faults: frame 2 is damaged and frame 3 is absent.
    ASSERT_TRUE(layDown(folder, "bin", with(goodFrames({1, 2, 4}), 2, Content::Damaged)));
    const std::string dir = folder.dir();
    const testing::HostRun text = testing::runHostProgram("check \"" + folder.file("fluid0001.bin") + "\"");
    EXPECT_EQ(text.status, 1);
    // Picked at frame 1, the importer plays 1-2: the damaged frame 2 is a regular file and counts,
    // the absent 3 ends the run. The summary counts 4 frames for the range 1-4, of which 2 are
    // read, 1 is missing and 1 is damaged.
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

    // Picks the last frame this time, so importerRange becomes 4-4 while range stays 1-4.
    const testing::HostRun json = testing::runHostProgram("check --json \"" + folder.file("fluid0004.bin") + "\"");
    EXPECT_EQ(json.status, 1);
    // The folder path is pasted in as it stands, so the comparison needs a temporary folder whose
    // path has no characters that JSON escapes. Frame 3 appears only under "missing", and the
    // damaged frame gives a reason in place of counts and header.
    EXPECT_EQ(json.out,
              "{\n  \"path\": \"" + dir +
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

}  // namespace
}  // namespace kestrano

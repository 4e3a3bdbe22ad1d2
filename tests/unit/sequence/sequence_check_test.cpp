// The sequence check: sequences laid out on disk, the range, gaps and
// damaged frames found, progress, level of detail and mesh frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/byte_writer.h"
#include "core/input_file.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/md_frame.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/frame_extent.h"
#include "sequence/frame_formats.h"
#include "sequence/sequence_check.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/sequence_check_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano {
namespace {

using sequence::FrameSpan;
using testing::Content;
using testing::damagedFrame;
using testing::frameName;
using testing::goodFrame;
using testing::goodFrames;
using testing::layDown;
using testing::TempFolder;
using testing::with;
using testing::writeBytes;

// Lays small frame files down in temporary folders and compares what picking and checking a
// sequence report with tables of expected results. A good particle frame n holds n + 1 particles,
// so a count also shows which file was read. The row type here says which files to lay down, which
// one to pick, and which range, gaps and faults must come back. Later tests make good bytes with
// the mesh writers or fixtures, cut or lengthen them, and expect a fault with its byte offset. One
// test holds the quick .bin check against a read of the whole frame.
struct SequenceCase {
    const char *label;
    std::string extension;
    // The map keeps the frames in ascending order whatever order a row names them in. The test
    // walks it side by side with the checked frames, so those must come back ascending too.
    std::map<int, Content> frames;
    int picked;
    FrameSpan range;
    // The unbroken run around the picked frame, where range spans the first to the last frame
    // present. With frames 0, 1, 5, 6 and 9 and 5 picked, range is 0 to 9 and this is 5 to 6. A
    // damaged regular file does not end the run, but a folder or a FIFO does: with a folder at 2
    // and frame 1 picked, the run is 1 to 1.
    FrameSpan importerRange;
    std::vector<FrameSpan> missing;
    std::map<int, std::string> damaged;  // frame -> reason
};

TEST(SequenceCheck, FindsTheRangeTheGapsAndTheDamagedFrames) {
    // The expected texts come from the fixture that makes the damaged bytes, so the two stay in
    // step when the damage changes.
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
        // A new folder for each row, because files left from an earlier row would widen the range
        // or fill a gap of the next one.
        TempFolder folder;
        if (!layDown(folder, c.extension, c.frames)) {
            std::cout << "skipped (no FIFOs here): " << c.label << "\n";
            continue;
        }
        // Files of other names beside it belong to no frame of the sequence.
        folder.write("fluid00001." + c.extension);
        // The name before this one has five digits with a leading zero, which four-digit padding
        // does not produce: frame 1 is 0001 there. Five digits alone do not rule a name out, since
        // 10000 belongs to the row that starts at 9998. The next three differ in the base name, in
        // the extension and by a letter among the digits.
        folder.write("other0002." + c.extension);
        folder.write("fluid0002.txt");
        folder.write("fluidx002." + c.extension);
        const std::string picked = folder.file(frameName("fluid", c.picked, c.extension));
        // At a level of detail of 100 no particle is thinned away, which the comparison with frame
        // + 1 below depends on.
        const sequence::SequenceCheckOutcome outcome = sequence::checkSequence(picked, 100);
        ASSERT_TRUE(outcome.check) << c.label << ": " << outcome.refusal.reason;
        const sequence::SequenceCheck &check = *outcome.check;
        EXPECT_EQ(check.folder, folder.dir()) << c.label;
        EXPECT_EQ(check.name, "fluid") << c.label;
        EXPECT_EQ(check.range, c.range) << c.label;
        EXPECT_EQ(check.importerRange, c.importerRange) << c.label;
        EXPECT_EQ(check.missing, c.missing) << c.label;
        // This has to stop the test on a mismatch, because the loop below indexes the checked
        // frames by position. Damaged frames, folders and FIFOs are in the list as well; missing
        // frames are not. A row with frames 1, 3 and 4 therefore gives three entries, even though
        // its range covers four numbers.
        ASSERT_EQ(check.frames.size(), c.frames.size()) << c.label;
        std::size_t i = 0;
        for (const auto &[frame, content] : c.frames) {
            const sequence::CheckedFrame &f = check.frames[i++];
            EXPECT_EQ(f.frame, frame) << c.label;
            EXPECT_EQ(f.path, folder.file(frameName("fluid", frame, c.extension))) << c.label;
            const auto damaged = c.damaged.find(frame);
            EXPECT_EQ(f.read, damaged == c.damaged.end()) << c.label << " frame " << frame;
            if (damaged != c.damaged.end()) {
                EXPECT_EQ(f.reason, damaged->second) << c.label << " frame " << frame;
                // A damaged frame is judged by its reason alone; its counts, time and header frame
                // are left unchecked.
                continue;
            }
            ASSERT_EQ(f.counts.size(), 1u) << c.label;
            EXPECT_EQ(f.counts[0].first, "particles") << c.label;
            EXPECT_EQ(f.counts[0].second, frame + 1) << c.label << " frame " << frame;
            // Of the three particle kinds, .bin is the one that reports a frame number and a time
            // from its header; for .pxy and .vpc both must be absent, not zero. The time is
            // compared exactly, so the header has to hold the very float this division gives, such
            // as 5 / 25 = 0.2 for frame 5.
            EXPECT_EQ(f.headerFrame.has_value(), c.extension == "bin") << c.label;
            EXPECT_EQ(f.time.has_value(), c.extension == "bin") << c.label;
            if (f.headerFrame) {
                EXPECT_EQ(*f.headerFrame, frame) << c.label;
                EXPECT_EQ(*f.time, static_cast<float>(frame) / 25.0f) << c.label;
            }
        }
        EXPECT_EQ(check.complete(), c.missing.empty() && c.damaged.empty()) << c.label;
        EXPECT_EQ(check.damagedCount(), c.damaged.size()) << c.label;
    }
}

TEST(SequenceCheck, ReportsProgressOncePerFrame) {
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "pxy", goodFrames({0, 1, 2, 3, 4})));
    // Each entry is a pair of done and total. The first call already says 1 and the last has done
    // equal to total, so a caller gets no call with 0, and the total is known from the first call
    // on.
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const auto outcome =
        sequence::checkSequence(folder.file("fluid0000.pxy"), 100, [&](std::size_t done, std::size_t total) {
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
    // The level is a percentage of the 20 particles: 50 keeps 10, and 0 keeps none. At 0 the frame
    // is still listed and still has its particles entry, with a count of 0.
    for (const Case c : {Case{100, 20}, Case{50, 10}, Case{0, 0}}) {
        const auto outcome = sequence::checkSequence(folder.file("fluid0019.bin"), c.lod);
        ASSERT_TRUE(outcome.check) << c.lod;
        ASSERT_EQ(outcome.check->frames.size(), 1u);
        EXPECT_EQ(outcome.check->frames[0].counts[0].second, c.kept) << c.lod;
        EXPECT_EQ(outcome.check->levelOfDetail, c.lod);
    }
}

TEST(SequenceCheck, PickingGivesTheImportersSequence) {
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "bin", goodFrames({3, 4, 5, 7})));
    // A frame from the middle is picked so that the scan has to go both ways: down to 3, as there
    // is no 2, and up to 5, as there is no 6. Frame 7 stays outside, although a check of the same
    // folder would count it in its range.
    const sequence::SequencePick pick = sequence::pickSequence(folder.file("fluid0004.bin"));
    ASSERT_TRUE(pick.sequence) << pick.refusal.reason;
    EXPECT_EQ(pick.sequence->format->name, "particle-bin");
    const sequence::SequenceDescriptor &d = pick.sequence->descriptor;
    EXPECT_EQ(d.Dir.view(), folder.dir());
    EXPECT_EQ(d.Name.view(), "fluid");
    EXPECT_EQ(d.Padding, 4);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments. The same is done wherever a braced value stands in an
    // expectation.
    EXPECT_EQ((FrameSpan{d.StartFrame, d.EndFrame}), (FrameSpan{3, 5}));  // the scan stops at the gap
}

// Each refusal in the order the file is looked at, the same from picking and
// from checking: a missing path is refused before its type is asked.
TEST(SequenceCheck, RefusesAFileThatCannotStartACheck) {
    using Kind = sequence::PickRefusal::Kind;
    TempFolder folder;
    ASSERT_TRUE(layDown(folder, "bin", goodFrames({1})));
    const std::string unknown = folder.write("notes0001.txt", "text");
    // Three folder names of 200 characters give more than 600 in all, beyond the 511 the importers
    // keep. The length is spread over several folders because common file systems limit a single
    // name to about 255.
    std::filesystem::path deep = folder.path();
    for (int i = 0; i < 3; ++i)
        deep /= std::string(200, 'd');
    std::filesystem::create_directories(deep);
    const std::string tooLong = (deep / "fluid0001.bin").generic_string();
    // The frame itself is a good one, so nothing but the length of its path can be the ground for
    // refusal.
    writeBytes(tooLong, goodFrame("bin", 1));
    struct Case {
        const char *label;
        std::string path;
        Kind kind;
        core::ReadStatus openStatus;
        std::string reason;
    };
    // Not const, since the long-path row is added only where such a file opens. The row for a
    // missing .txt file fixes the order of the tests: it is both absent and of no known type, and
    // must be refused for being absent. Once a file has opened, the later refusals leave the open
    // status at Ok.
    std::vector<Case> cases = {
        {"missing", folder.file("fluid0009.bin"), Kind::Unreadable, core::ReadStatus::DidNotOpen, "did not open"},
        {"missing, of no known type", folder.file("notes0002.txt"), Kind::Unreadable, core::ReadStatus::DidNotOpen,
         "did not open"},
        {"a folder", folder.path().generic_string(), Kind::Unreadable, core::ReadStatus::NotRegularFile,
         "not a regular file"},
        {"no known type", unknown, Kind::UnknownType, core::ReadStatus::Ok, "not a frame file of a known type"},
    };
    // Where the file layer cannot open so long a path (Windows without the
    // long-path setting), it is refused as unreadable first.
    if (core::InputFile::open(tooLong))
        cases.push_back({"longer than the importers keep", tooLong, Kind::PathTooLong, core::ReadStatus::Ok,
                         "a path longer than the importers keep (511 characters)"});
    else
        std::cout << "skipped (no long paths here): a path longer than the importers keep\n";
    for (const Case &c : cases) {
        const sequence::SequencePick pick = sequence::pickSequence(c.path);
        ASSERT_FALSE(pick.sequence) << c.label;
        EXPECT_EQ(pick.refusal.kind, c.kind) << c.label;
        EXPECT_EQ(pick.refusal.openFault.status, c.openStatus) << c.label;
        EXPECT_EQ(pick.refusal.reason, c.reason) << c.label;
        // The check must refuse with the same kind and reason as the pick above, so a caller can
        // show either message without telling the two apart.
        const sequence::SequenceCheckOutcome outcome = sequence::checkSequence(c.path, 100);
        ASSERT_FALSE(outcome.check) << c.label;
        EXPECT_EQ(outcome.refusal.kind, c.kind) << c.label;
        EXPECT_EQ(outcome.refusal.reason, c.reason) << c.label;
    }
}

TEST(SequenceCheck, ANameWithoutFrameDigitsIsOneFrame) {
    TempFolder folder;
    // The content is that of frame 3 while the name carries no number. The range must still be 0
    // to 0, which shows that it does not come from the header, and the count of 4 shows that this
    // content was read. The path must be the picked one, with no digit added to it.
    writeBytes(folder.file("still.bin"), goodFrame("bin", 3));
    const auto outcome = sequence::checkSequence(folder.file("still.bin"), 100);
    ASSERT_TRUE(outcome.check);
    EXPECT_EQ(outcome.check->padding, 0);
    EXPECT_EQ(outcome.check->range, (FrameSpan{0, 0}));
    ASSERT_EQ(outcome.check->frames.size(), 1u);
    EXPECT_EQ(outcome.check->frames[0].path, folder.file("still.bin"));
    EXPECT_EQ(outcome.check->frames[0].counts[0].second, 4);
    EXPECT_TRUE(outcome.check->complete());
}

// Mesh frames count vertices and faces; frame f of these sequences holds f + 3
// vertices and f + 1 faces.
mesh::MeshFrame meshFrameOf(int frame) {
    mesh::MeshFrame f = testing::meshSequenceFrame(frame);
    // The loop runs frame - 1 times and adds one vertex and one face each time. A base of 4
    // vertices and 2 faces thus grows to frame + 3 and frame + 1: frame 2 has 5 and 3. Frame
    // numbers are meant to start at 1, as the loop adds nothing below 2.
    for (int i = 0; i < frame - 1; ++i) {
        f.vertices.push_back(f.vertices.back());
        // The vertex has to be pushed before the face, because the third corner is the index of
        // the newest vertex. The position is a copy of the previous one; that is enough here, as
        // the tests look at counts and file sizes, not at shape.
        f.faces.push_back(mesh::MeshFace{{0, 1, static_cast<std::int32_t>(f.vertices.size() - 1)}});
    }
    // Set after the loop so that there is one weight for each vertex, the added ones included.
    f.weights.assign(f.vertices.size(), 1.0f);
    return f;
}

// Returns void because the fatal assertions inside need it. A failed one leaves only this function
// and not the calling test, which then goes on with whatever is on disk.
void writeMeshFrame(const std::string &path, const std::string &extension, int frame) {
    const mesh::MeshFrame f = meshFrameOf(frame);
    if (extension == "bin") {
        ASSERT_TRUE(mesh::writeMeshBin(f, path));
        return;
    }
    std::vector<float> points;
    // Flattens the positions to x, y, z per vertex, so the 5 vertices of frame 2 become 15 floats.
    // Both the object file and the .md branch use this list.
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
    out.i32(1);
    out.i32(static_cast<std::int32_t>(f.vertices.size()));
    out.i32(static_cast<std::int32_t>(f.faces.size()));
    // Each string goes out as its length in bytes followed by its characters with no terminator: 8
    // for the name and 10 for the text. The lengths are taken from the strings, so changing either
    // keeps the layout consistent.
    const std::string name = "position", text = "t:position";
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(name.size()));
    out.bytes(name.data(), name.size());
    out.u32(static_cast<std::uint32_t>(text.size()));
    out.bytes(text.data(), text.size());
    out.u32(6);
    for (float v : points)
        out.f32(v);
    // The corners go out last to first, so the face {0, 1, 4} is stored as 4, 1, 0. Each face
    // takes three 32-bit integers, 12 bytes.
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
        int damaged;  // a file of four bytes of the wrong kind
        std::string type;
        std::string reason;
        std::vector<FrameSpan> missing;
    };
    // Two kinds of frame share the .bin extension, so the expected type shows that the extension
    // alone does not settle the kind. The damaged frame comes after the last good one and belongs
    // to the range without counting as missing: with 1, 2, 4 good and 5 damaged, only 3 is
    // missing.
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
        // The folder's write takes a bare file name, hence the detour through the path's last
        // part.
        folder.write(std::filesystem::path(damaged).filename().string(), "junk");
        const auto outcome =
            sequence::checkSequence(testing::meshFramePath(folder, "wave", c.good.front(), c.extension.c_str()), 100);
        ASSERT_TRUE(outcome.check) << c.label << ": " << outcome.refusal.reason;
        const sequence::SequenceCheck &check = *outcome.check;
        EXPECT_EQ(check.type, c.type) << c.label;
        EXPECT_EQ(check.missing, c.missing) << c.label;
        ASSERT_EQ(check.frames.size(), c.good.size() + 1) << c.label;
        for (const sequence::CheckedFrame &f : check.frames) {
            if (f.frame == c.damaged) {
                EXPECT_FALSE(f.read) << c.label;
                EXPECT_EQ(f.reason, c.reason) << c.label;
                continue;
            }
            ASSERT_TRUE(f.read) << c.label << " frame " << f.frame << ": " << f.reason;
            // Compared as an ordered list, so vertices must come before faces and nothing may
            // follow. Frame 6 of the .md row must give 9 and 7.
            const std::vector<std::pair<std::string_view, std::int64_t>> counts = {{"vertices", f.frame + 3},
                                                                                   {"faces", f.frame + 1}};
            EXPECT_EQ(f.counts, counts) << c.label << " frame " << f.frame;
            EXPECT_FALSE(f.time) << c.label;
            EXPECT_FALSE(f.headerFrame) << c.label;
        }
        EXPECT_FALSE(check.complete()) << c.label;
    }
}

std::vector<unsigned char> fileBytes(const std::string &path) {
    // Binary mode keeps line-end translation from altering the bytes and the offsets counted in
    // them. A file that does not open gives an empty list.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> withBytes(std::vector<unsigned char> bytes, std::size_t n, unsigned char value = 0x7F) {
    bytes.insert(bytes.end(), n, value);
    return bytes;
}

// The size must not exceed the current one: resize would then append zeros instead of cutting. The
// list is taken by value, so the caller's good bytes stay whole for the next row.
std::vector<unsigned char> cutTo(std::vector<unsigned char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A frame the importers would still play (records cut off whole, bytes left
// over past its end) is damaged for the check, for every kind whose header
// states what follows it; what the writers lay down stays whole.
TEST(SequenceCheck, AFrameThatIsNotWholeIsDamaged) {
    TempFolder folder;
    const auto goodMesh = [&](const std::string &extension) {
        const std::string path = folder.file("mesh." + extension);
        writeMeshFrame(path, extension, 2);  // 5 vertices, 3 faces
        return fileBytes(path);
    };
    const std::vector<unsigned char> meshBin = goodMesh("bin");
    const std::vector<unsigned char> object = goodMesh("lwo");
    const std::vector<unsigned char> md = goodMesh("md");
    const std::vector<unsigned char> proxy = goodFrame("pxy", 9);  // 10 particles of 32 bytes
    const std::vector<unsigned char> cache = goodFrame("vpc", 9);

    // The 159 whole records of 110 bytes after the 356-byte header end at 356 + 17490 = 17846, the
    // offset the expected reason names. The 50 bytes added behind them are less than one record.
    testing::BinFixtureHeader half;  // the half-written frame: 320 stated, 159 whole records and part of one
    half.count = 320;
    const std::vector<unsigned char> halfWritten = withBytes(testing::fixtureFile(half, 159, false), 50);
    testing::BinFixtureHeader two;
    two.count = 2;
    testing::BinFixtureHeader longIds = two;
    longIds.version = 12;
    const std::vector<unsigned char> twoRecords = testing::fixtureFile(two, 2);  // 356 + 220 + 5 bytes
    // The two systems have headers of different versions and records of different lengths, 110
    // bytes in the first and 114 in the second. The check must therefore take the record size from
    // each system's own header. The first system ends at 581, where the second header begins.
    std::vector<unsigned char> twoSystems = twoRecords;  // the particle exporter's one record per system
    const std::vector<unsigned char> second = testing::fixtureFile(longIds, 2);
    twoSystems.insert(twoSystems.end(), second.begin(), second.end());

    struct Case {
        const char *label;
        std::string extension;
        std::vector<unsigned char> bytes;
        std::string reason;  // "" when the frame is whole
    };
    // A cut is reported at the start of the first incomplete piece: a .pxy file cut at 205 bytes
    // has six whole records up to 8 + 6 * 32 = 200. Surplus is reported at its first byte. The
    // .bin trailer and the mesh end marker may be absent altogether but not in part: 576 bytes are
    // whole, 578 are not.
    const std::vector<Case> cases = {
        {".bin cut in half", "bin", halfWritten, "cut short at byte 17846 (particle records)"},
        {".bin cut at a whole record", "bin", cutTo(twoRecords, 356 + 110), "cut short at byte 466 (particle records)"},
        {".bin with its trailer", "bin", twoRecords, ""},
        {".bin without its trailer", "bin", cutTo(twoRecords, 576), ""},
        {".bin with part of its trailer", "bin", cutTo(twoRecords, 578),
         "extra bytes at byte 576 (after the particle records)"},
        {".bin with bytes past its trailer", "bin", withBytes(twoRecords, 3),
         "extra bytes at byte 581 (after the trailer)"},
        {".bin of two systems' records", "bin", twoSystems, ""},
        {".bin whose second record is cut", "bin", cutTo(twoSystems, 581 + 356 + 114 + 20),
         "cut short at byte 1051 (particle records)"},
        {".bin of a negative count", "bin",
         [] {
             testing::BinFixtureHeader negative;
             negative.count = -3;
             return testing::fixtureFile(negative, 0);
         }(),
         "impossible count at byte 276 (particle count)"},
        {".pxy whole", "pxy", proxy, ""},
        {".pxy cut in a record", "pxy", cutTo(proxy, 8 + 6 * 32 + 5), "cut short at byte 200 (particle records)"},
        {".pxy with bytes past its records", "pxy", withBytes(proxy, 2),
         "extra bytes at byte 328 (after the particle records)"},
        {".vpc whole", "vpc", cache, ""},
        {".vpc with bytes past its blocks", "vpc", withBytes(cache, 1),
         "extra bytes at byte " + std::to_string(cache.size()) + " (after the channel data)"},
        {"mesh .bin whole", "bin", meshBin, ""},
        {"mesh .bin without its end marker", "bin", cutTo(meshBin, meshBin.size() - 4), ""},
        {"mesh .bin with part of its end marker", "bin", cutTo(meshBin, meshBin.size() - 2),
         "cut short at byte " + std::to_string(meshBin.size() - 4) + " (end marker)"},
        {"mesh .bin with bytes past its end marker", "bin", withBytes(meshBin, 8),
         "extra bytes at byte " + std::to_string(meshBin.size()) + " (after the end marker)"},
        {"object file whole", "lwo", object, ""},
        {"object file with bytes past its FORM", "lwo", withBytes(object, 4),
         "extra bytes at byte " + std::to_string(object.size()) + " (after the FORM chunk)"},
        {".md whole", "md", md, ""},
        {".md with bytes past its faces", "md", withBytes(md, 12),
         "extra bytes at byte " + std::to_string(md.size()) + " (after the faces)"},
    };
    for (const Case &c : cases) {
        // The variable has the name of the namespace, yet sequence:: below still works, since a
        // name before :: is looked up among namespaces and types only. One folder per row keeps
        // the sequence to a single frame, so its completeness is that of the frame.
        TempFolder sequence;
        const std::string path = sequence.file("fluid0001." + c.extension);
        writeBytes(path, c.bytes);
        const sequence::SequenceCheckOutcome outcome = sequence::checkSequence(path, 100);
        ASSERT_TRUE(outcome.check) << c.label << ": " << outcome.refusal.reason;
        ASSERT_EQ(outcome.check->frames.size(), 1u) << c.label;
        const sequence::CheckedFrame &frame = outcome.check->frames[0];
        EXPECT_EQ(frame.read, c.reason.empty()) << c.label << ": " << frame.reason;
        EXPECT_EQ(frame.reason, c.reason) << c.label;
        EXPECT_EQ(outcome.check->complete(), c.reason.empty()) << c.label;
    }
}

// What the check of a whole read says of a .bin frame: the reader's fault or
// the whole-frame rule's, else the kept count and the header's time and frame.
struct BinVerdict {
    std::string reason;
    // Stays at -1 when there is a fault, which keeps a failed read apart from a good one that kept
    // 0 particles. Faults leave the other fields at their defaults too, so two of them are equal
    // exactly when their texts are.
    std::int64_t kept = -1;
    float time = 0;
    std::int32_t frame = 0;
    bool operator==(const BinVerdict &) const = default;
};

// Lets a failed comparison print both verdicts in readable form instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const BinVerdict &v) {
    return out << "{\"" << v.reason << "\", kept " << v.kept << ", time " << v.time << ", frame " << v.frame << "}";
}

BinVerdict verdictOfWholeRead(const std::string &path, std::int32_t levelOfDetail) {
    const sequence::FrameFormat &format = sequence::kParticleBinFormat;
    const core::ReadResult<sequence::FrameValue> value = format.read(path, levelOfDetail);
    if (!value)
        return {value.fault().describe()};
    // Comes second because it needs the value that was read. A fault of the reader therefore wins
    // over one about the file's extent, and the quick check has to keep the same precedence.
    if (const core::ReadFault extent = sequence::frameExtentFault(format, *value, path); !extent.ok())
        return {extent.describe()};
    const auto &frame = std::get<sequence::ParticleBinFrame>(*value);
    return {"", static_cast<std::int64_t>(frame.particles.size()), frame.header.time, frame.header.frame};
}

BinVerdict verdictOfCheckRead(const std::string &path, std::int32_t levelOfDetail) {
    const core::ReadResult<sequence::FrameCheckFacts> facts = sequence::kParticleBinFormat.check(path, levelOfDetail);
    if (!facts)
        return {facts.fault().describe()};
    EXPECT_EQ(facts->counts.size(), 1u);
    EXPECT_EQ(facts->counts.at(0).first, "particles");
    // A time or frame the check leaves out becomes -1 and so shows up as a mismatch, unless the
    // header itself holds -1.
    return {"", facts->counts.at(0).second, facts->time.value_or(-1), facts->headerFrame.value_or(-1)};
}

// The check reads a .bin frame's header and size only; on every damaged or
// odd file it must find what reading the frame whole finds, at every level
// of detail.
TEST(SequenceCheck, ABinFrameChecksAsItReadsWhole) {
    testing::BinFixtureHeader five;
    five.count = 5;
    const std::vector<unsigned char> fiveRecords = testing::fixtureFile(five, 5);
    testing::BinFixtureHeader longIds = five;
    longIds.version = 12;
    longIds.time = 2.5f;
    longIds.frame = 77;
    const std::vector<unsigned char> fiveLong = testing::fixtureFile(longIds, 5);
    // The header's count and the number of records laid down are independent, so a row can make
    // them disagree: a count of 0 with two records behind it, or a huge count with three.
    const auto withHeader = [](testing::BinFixtureHeader h, int records, bool trailer = true) {
        return testing::fixtureFile(h, records, trailer);
    };
    testing::BinFixtureHeader wrongMagic = five;
    wrongMagic.identifier = 0x00FABADB;
    testing::BinFixtureHeader oldVersion = five;
    oldVersion.version = 8;
    testing::BinFixtureHeader negative = five;
    negative.count = -1;
    testing::BinFixtureHeader huge = five;
    // Still fits a signed 32-bit integer, but times 110 bytes it is 220,000,000,000, which does
    // not. The size sum has to be done in a wider type to see that the file is too short.
    huge.count = 2'000'000'000;  // a count no file here can hold
    testing::BinFixtureHeader none = five;
    none.count = 0;
    std::vector<unsigned char> twoSystems = fiveRecords;
    twoSystems.insert(twoSystems.end(), fiveLong.begin(), fiveLong.end());
    std::vector<unsigned char> secondNotAFrame = fiveRecords;
    // With 400 bytes there is more than the 356 of a header, so this tail cannot be told from a
    // second system by its length alone.
    secondNotAFrame.insert(secondNotAFrame.end(), 400, 0x11);

    struct Case {
        const char *label;
        std::vector<unsigned char> bytes;
    };
    // The rows state no expected reason, because the whole read supplies it. Five records end at
    // 356 + 550 = 906 and the trailer at 911, so the cuts fall before, at and just after the end
    // of the records.
    const std::vector<Case> cases = {
        {"whole", fiveRecords},
        {"long ids", fiveLong},
        {"empty file", {}},
        {"three bytes", cutTo(fiveRecords, 3)},
        {"cut inside the header", cutTo(fiveRecords, 300)},
        {"header only", cutTo(fiveRecords, 356)},
        {"cut inside a record", cutTo(fiveRecords, 356 + 2 * 110 + 7)},
        {"cut at a whole record", cutTo(fiveRecords, 356 + 3 * 110)},
        {"without its trailer", cutTo(fiveRecords, 356 + 5 * 110)},
        {"part of its trailer", cutTo(fiveRecords, 356 + 5 * 110 + 2)},
        {"bytes past its trailer", withBytes(fiveRecords, 9)},
        {"two systems", twoSystems},
        {"two systems, the second cut", cutTo(twoSystems, fiveRecords.size() + 356 + 114)},
        {"something not a frame after the trailer", secondNotAFrame},
        {"wrong identifier", withHeader(wrongMagic, 5)},
        {"old version", withHeader(oldVersion, 5)},
        {"negative count", withHeader(negative, 0)},
        {"count beyond the file", withHeader(huge, 3, false)},
        {"no particles", withHeader(none, 0)},
        {"no particles and records after", withHeader(none, 2)},
    };
    TempFolder folder;
    const std::string path = folder.file("fluid0001.bin");
    writeBytes(path, fiveLong);
    // Pins one verdict to known values first. Without it, two routes that failed in the same way
    // on each file would agree and the comparison would prove nothing.
    ASSERT_EQ(verdictOfWholeRead(path, 100), (BinVerdict{"", 5, 2.5f, 77}));
    for (const Case &c : cases) {
        writeBytes(path, c.bytes);
        // Levels outside 0 to 100 are included on purpose: whatever the whole read makes of -5 or
        // 300, the quick check must make the same of it.
        for (const std::int32_t level : {100, 50, 1, 0, -5, 300}) {
            const BinVerdict whole = verdictOfWholeRead(path, level);
            EXPECT_EQ(verdictOfCheckRead(path, level), whole) << c.label << " at " << level << "%";
        }
    }
    // Neither is a frame file at all.
    EXPECT_EQ(verdictOfCheckRead(folder.file("missing.bin"), 100), verdictOfWholeRead(folder.file("missing.bin"), 100));
    const std::string notAFile = folder.path().string();
    EXPECT_EQ(verdictOfCheckRead(notAFile, 100), verdictOfWholeRead(notAFile, 100));
}

// An object file cut where a chunk ends reads as a smaller mesh; its FORM
// size still says it is not all there.
TEST(SequenceCheck, AnObjectFileCutBetweenChunksIsDamaged) {
    TempFolder folder;
    const std::string path = folder.file("fluid0001.lwo");
    writeMeshFrame(path, "lwo", 2);
    std::vector<unsigned char> bytes = fileBytes(path);
    // Walk the chunks to the start of the last one and cut there.
    std::size_t at = 12, last = 12;
    while (at + 8 <= bytes.size()) {
        last = at;
        // The size follows the four-byte tag, highest byte first. Each byte is widened before its
        // shift, because a plain byte would become a signed int and a value of 128 or more shifted
        // by 24 would not fit it.
        const std::size_t size = std::size_t{bytes[at + 4]} << 24 | std::size_t{bytes[at + 5]} << 16 |
                                 std::size_t{bytes[at + 6]} << 8 | bytes[at + 7];
        // Steps over tag and size, the data, and the padding byte that follows data of odd length:
        // a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + size % 2;
    }
    // Ensures that at least one chunk stands before the cut. Otherwise the file would be left with
    // its 12-byte opening alone, which is not the case meant here.
    ASSERT_GT(last, 12u);
    writeBytes(path, cutTo(bytes, last));
    const auto outcome = sequence::checkSequence(path, 100);
    ASSERT_TRUE(outcome.check);
    ASSERT_EQ(outcome.check->frames.size(), 1u);
    EXPECT_FALSE(outcome.check->frames[0].read);
    EXPECT_EQ(outcome.check->frames[0].reason, "cut short at byte " + std::to_string(last) + " (chunks)");
}

// Frames 1 and 5 at every padding a picked name gives: the frames between are
// missing, however many digits the names carry.
TEST(SequenceCheck, ListsFramesOfEveryPadding) {
    // Beyond 10 digits the names carry more digits than an int can hold, although the numbers in
    // them stay small. Reading and building such names must not depend on the width of the value.
    for (int digits = 1; digits <= 12; ++digits) {
        TempFolder folder;
        for (int frame : {1, 5})
            writeBytes(folder.file(frameName("fluid", frame, "bin", digits)), goodFrame("bin", frame));
        // Another padding of the same frame belongs to another sequence.
        writeBytes(folder.file(frameName("fluid", 3, "bin", digits + 1)), goodFrame("bin", 3));
        const auto outcome = sequence::checkSequence(folder.file(frameName("fluid", 1, "bin", digits)), 100);
        ASSERT_TRUE(outcome.check) << digits;
        const sequence::SequenceCheck &check = *outcome.check;
        EXPECT_EQ(check.padding, digits);
        EXPECT_EQ(check.range, (FrameSpan{1, 5})) << digits;
        // Frame 3 exists under one digit more, and if it were taken in, the gaps would be 2 and 4
        // on their own. The count below is of frames and not of spans: the single span 2 to 4
        // counts as 3.
        EXPECT_EQ(check.missing, (std::vector<FrameSpan>{{2, 4}})) << digits;
        EXPECT_EQ(check.missingCount(), 3u) << digits;
        EXPECT_FALSE(check.complete()) << digits;
    }
}

}  // namespace
}  // namespace kestrano

// Files that open but are damaged or shorter than their header promises.
#include "sd_format/sd_object_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "sd_format/sd_file.h"
#include "tests/support/sd_fixture.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sd;
using kestrano::core::ReadStatus;
using kestrano::core::writeWholeFile;
using kestrano::testing::SdFixture;
using kestrano::testing::sdFixtureBytes;
using kestrano::testing::TempFolder;

namespace {

using Bytes = std::vector<unsigned char>;

// Version 6 with a camera: "box" (Matrix, 8 vertices, 12 faces) from byte 83,
// "cloth" (Vertex, 5 vertices, 2 faces) from 979, the camera header at 1201,
// frames from 1225, 520 bytes each.
SdFixture damagedBase() {
    // The cases below write to fixed byte offsets, so a change to a name, a count or the version
    // here moves them all. Each object has 32 bytes of header plus its name, then 12 bytes per
    // vertex and 64 per face: box takes 32 + 3 + 96 + 768 = 899 less the 3 name bytes counted in
    // its 32, that is 896.
    SdFixture d;
    d.camera = true;
    d.frames = 3;
    d.objects = {{0, "box", "", 8, 12}, {1, "cloth", "", 5, 2}};
    return d;
}
// The camera header takes the 24 bytes from 1201 to 1225.
constexpr std::uint64_t kDataOffset = 1225;
// A frame is 4 bytes, the box record of 175, the cloth record of 177 + 5 * 12 = 237, and 104 for
// the camera.
constexpr std::uint64_t kFrameSize = 520;

// Copies the bytes because most offsets are not multiples of 4, where a write through an int
// pointer would be misaligned. The caller must keep offset + 4 within the buffer.
void putInt(Bytes &bytes, std::size_t offset, std::int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

}  // namespace

// Guards the offsets written into the other tests. If the fixture's layout changes, this test
// fails too and points to the cause. The name length of "cloth" lies 13 bytes into its object
// header, at 979 + 13 = 992.
TEST(SdDamagedFile, TheBaseFileIsWhereTheCasesSayItIs) {
    const Bytes bytes = sdFixtureBytes(damagedBase());
    EXPECT_EQ(bytes.size(), kDataOffset + 3 * kFrameSize);
    std::int32_t clothNameLength = 0;
    std::memcpy(&clothNameLength, bytes.data() + 992, 4);
    EXPECT_EQ(clothNameLength, 5);
}

TEST(SdDamagedFile, TheObjectTableRefusesWhatTheFileCannotHold) {
    struct Case {
        const char *label;
        std::function<void(Bytes &)> damage;
        ReadStatus status;
        std::uint64_t offset;
        const char *field;
    };
    // An impossible count is reported at the offset of the count, and a cut at the size of the
    // file. Vertex and face counts are checked together and reported at the vertex count, so a bad
    // face count at 1009 gives 1005. A cut at 1100 gives 1005 as well: the cloth geometry would
    // run from 1013 to 1201, so the counts no longer fit the file.
    const Case cases[] = {
        {"empty file", [](Bytes &b) { b.clear(); }, ReadStatus::CutShort, 0, "version"},
        {"cut inside the header", [](Bytes &b) { b.resize(50); }, ReadStatus::CutShort, 50, "header"},
        {"negative object count", [](Bytes &b) { putInt(b, 71, -1); }, ReadStatus::ImpossibleCount, 71, "object count"},
        {"object count the file cannot hold", [](Bytes &b) { putInt(b, 71, 0x7FFFFFFF); }, ReadStatus::ImpossibleCount,
         71, "object count"},
        {"negative name length", [](Bytes &b) { putInt(b, 96, -5); }, ReadStatus::ImpossibleCount, 96,
         "object name length"},
        {"name length past the end", [](Bytes &b) { putInt(b, 96, 0x7FFFFFFF); }, ReadStatus::ImpossibleCount, 96,
         "object name length"},
        {"negative texture length", [](Bytes &b) { putInt(b, 103, std::numeric_limits<std::int32_t>::min()); },
         ReadStatus::ImpossibleCount, 103, "texture name length"},
        {"negative vertex count", [](Bytes &b) { putInt(b, 107, -8); }, ReadStatus::ImpossibleCount, 107,
         "vertex count"},
        {"negative face count", [](Bytes &b) { putInt(b, 111, -1); }, ReadStatus::ImpossibleCount, 111, "face count"},
        {"vertex count past the end", [](Bytes &b) { putInt(b, 107, 100000000); }, ReadStatus::ImpossibleCount, 107,
         "vertex and face counts"},
        {"face count past the end, second object", [](Bytes &b) { putInt(b, 1009, 0x7FFFFFFF); },
         ReadStatus::ImpossibleCount, 1005, "vertex and face counts"},
        {"cut inside the rest geometry", [](Bytes &b) { b.resize(1100); }, ReadStatus::ImpossibleCount, 1005,
         "vertex and face counts"},
        {"cut inside the camera header", [](Bytes &b) { b.resize(1210); }, ReadStatus::CutShort, 1210, "camera header"},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        // Each case damages a fresh copy, so the damage of one does not carry over into the next.
        Bytes bytes = sdFixtureBytes(damagedBase());
        c.damage(bytes);
        const std::string path = tmp.file("damaged.sd");
        ASSERT_TRUE(writeWholeFile(path, bytes));
        auto file = SdFile::open(path, false);
        // Opening succeeds even for an empty file; the fault comes from reading the table.
        ASSERT_TRUE(file) << c.label;
        const auto table = readSdObjectTable(*file);
        ASSERT_FALSE(table) << c.label;
        EXPECT_EQ(table.fault().status, c.status) << c.label << ": " << table.fault().describe();
        EXPECT_EQ(table.fault().offset, c.offset) << c.label;
        EXPECT_EQ(table.fault().field, c.field) << c.label;
    }
}

TEST(SdDamagedFile, FramesTheFileDoesNotHoldAreNotThere) {
    struct Case {
        const char *label;
        std::uint64_t size;
        std::int64_t framesInFile;
    };
    // Only whole frames count: the bytes after offset 1225 divided by 520, rounded down. With 2 *
    // 520 + 10 bytes that gives 2, and with 519 it gives 0.
    const Case cases[] = {
        {"whole", kDataOffset + 3 * kFrameSize, 3},
        {"last frame cut", kDataOffset + 2 * kFrameSize + 10, 2},
        {"no frame bytes", kDataOffset, 0},
        {"one byte short of the first frame", kDataOffset + kFrameSize - 1, 0},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        Bytes bytes = sdFixtureBytes(damagedBase());
        bytes.resize(c.size);
        const std::string path = tmp.file("short.sd");
        ASSERT_TRUE(writeWholeFile(path, bytes));
        auto file = SdFile::open(path, false);
        ASSERT_TRUE(file);
        const auto table = readSdObjectTable(*file);
        // Missing frames are no fault of the table. The read succeeds, and the shortage shows in
        // framesInFile and shortOfFrames().
        ASSERT_TRUE(table) << c.label << ": " << table.fault().describe();
        EXPECT_EQ(table->framesInFile, c.framesInFile) << c.label;
        EXPECT_EQ(table->shortOfFrames(), c.framesInFile < 3) << c.label;
        // recordPosition takes the file's own frame numbers, which start at 1 here, and gives no
        // position for a frame that the file does not hold.
        for (std::int64_t k = 0; k < 3; ++k)
            EXPECT_EQ(table->recordPosition(1, 1 + k).has_value(), k < c.framesInFile) << c.label << " frame " << k;
    }
}

TEST(SdDamagedFile, ARangeOfFramesFarLargerThanTheFileTakesNoMemory) {
    TempFolder tmp;
    Bytes bytes = sdFixtureBytes(damagedBase());
    // The range runs from -2^31 to 2^31 - 1, which makes 2^32 frames. That count does not fit 32
    // bits, so it has to be worked out in 64.
    putInt(bytes, 75, std::numeric_limits<std::int32_t>::min());  // firstFrame
    putInt(bytes, 79, std::numeric_limits<std::int32_t>::max());  // lastFrame
    const std::string path = tmp.file("range.sd");
    ASSERT_TRUE(writeWholeFile(path, bytes));
    auto file = SdFile::open(path, false);
    ASSERT_TRUE(file);
    const auto table = readSdObjectTable(*file);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header.frameCount(), std::int64_t{1} << 32);
    EXPECT_EQ(table->framesInFile, 3);
    // The third frame from the start is the last one held, so it has a position, while the far end
    // of the range has none.
    EXPECT_TRUE(table->recordPosition(0, std::numeric_limits<std::int32_t>::min() + 2));
    EXPECT_FALSE(table->recordPosition(0, std::numeric_limits<std::int32_t>::max()));
}

TEST(SdDamagedFile, FrameRecordsRefuseWhatTheFileCannotHold) {
    struct Case {
        const char *label;
        std::function<void(Bytes &)> damage;
        ReadStatus status;
        std::uint64_t offset;
        const char *field;
    };
    // The record starts after the frame's first 4 bytes, at 1229, and begins with its name length.
    const std::size_t record = kDataOffset + 4;  // box, frame 0
    // A name that does not fit in the rest of the file counts as a bad length, reported where the
    // length stands. Cutting at record + 5 leaves one of the three name bytes, so it falls under
    // this rule. Cutting at record + 100 leaves the name whole, so the fault is a cut at the new
    // end of the file.
    const Case cases[] = {
        {"name length past the end", [&](Bytes &b) { putInt(b, record, 0x7FFFFFF0); }, ReadStatus::ImpossibleCount,
         record, "frame record name length"},
        {"negative name length", [&](Bytes &b) { putInt(b, record, -1); }, ReadStatus::ImpossibleCount, record,
         "frame record name length"},
        {"cut inside the record", [&](Bytes &b) { b.resize(record + 100); }, ReadStatus::CutShort, record + 100,
         "object frame record"},
        {"cut inside the name", [&](Bytes &b) { b.resize(record + 5); }, ReadStatus::ImpossibleCount, record,
         "frame record name length"},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        Bytes bytes = sdFixtureBytes(damagedBase());
        c.damage(bytes);
        const std::string path = tmp.file("frame.sd");
        ASSERT_TRUE(writeWholeFile(path, bytes));
        auto file = SdFile::open(path, false);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->readHeader().ok());
        ASSERT_TRUE(file->seek(record));
        SdObjectFrame r;
        // A marker value: if a failing read wrote to the matrix before finding the fault, the 42
        // would be gone.
        r.matrix[0] = 42;
        const auto fault = file->readObjectFrame(r);
        EXPECT_EQ(fault.status, c.status) << c.label << ": " << fault.describe();
        EXPECT_EQ(fault.offset, c.offset) << c.label;
        EXPECT_EQ(fault.field, c.field) << c.label;
        EXPECT_EQ(r.matrix[0], 42) << c.label << ": a failed read leaves the record as it was";
    }
}

TEST(SdDamagedFile, PointsTheFileCannotHoldAreRefusedBeforeTheyAreAllocated) {
    TempFolder tmp;
    const std::string path = tmp.file("points.sd");
    ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(damagedBase())));
    auto file = SdFile::open(path, false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->readHeader().ok());
    // Skips two frames, then the 4 leading bytes, the box record and the fixed part of the cloth
    // record. From here 520 - 356 = 164 bytes are left in the file.
    const std::uint64_t points = kDataOffset + kFrameSize * 2 + 4 + 175 + 177;  // cloth, last frame
    struct Case {
        std::int32_t count;
        ReadStatus status;
    };
    // A point takes 12 bytes, so 5 points need 60 and 6 need 72, which both fit in the 164 bytes
    // left. 15 points need 180 and do not. The read is checked against the end of the file and not
    // against the object's own vertex count.
    for (const Case c : {Case{5, ReadStatus::Ok}, Case{6, ReadStatus::Ok} /* the camera record follows */,
                         Case{15, ReadStatus::CutShort}, Case{0x7FFFFFFF, ReadStatus::CutShort},
                         Case{-1, ReadStatus::ImpossibleCount}, Case{0, ReadStatus::Ok}}) {
        // Reading moves the file position, so each count has to start from the same place again.
        ASSERT_TRUE(file->seek(points));
        std::vector<SdTriple> into;
        EXPECT_EQ(file->readPoints(c.count, into).status, c.status) << c.count;
        if (c.status == ReadStatus::Ok) {
            EXPECT_EQ(into.size(), static_cast<std::size_t>(c.count));
        } else {
            // Room for 0x7FFFFFFF points would take about 24 GiB. A small capacity after the
            // refusal shows that the size was checked before the vector grew.
            EXPECT_LE(into.capacity(), 16u) << c.count;
        }
    }
}

TEST(SdDamagedFile, VersionsOfEveryValueChooseALayout) {
    struct Case {
        const char *label;
        float version;
        std::uint64_t headerSize;
    };
    // Values that are no real version still have to pick one of the header sizes. NaN and negative
    // values get the smallest, 74 bytes, and infinity gets the largest, 83. The nextafter value is
    // the largest float below 5 and must stay on the 75-byte side.
    const Case cases[] = {
        {"not a number", std::nanf(""), 74},
        {"negative", -6.0f, 74},
        {"infinite", std::numeric_limits<float>::infinity(), 83},
        {"just under 5", std::nextafter(5.0f, 0.0f), 75},
        {"huge", 1e30f, 83},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        SdFixture d = damagedBase();
        d.version = c.version;
        const std::string path = tmp.file("v.sd");
        ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(d)));
        auto file = SdFile::open(path, false);
        ASSERT_TRUE(file);
        const auto table = readSdObjectTable(*file);
        ASSERT_TRUE(table) << c.label << ": " << table.fault().describe();
        EXPECT_EQ(sdHeaderSize(table->header.version), c.headerSize) << c.label;
        // The second name and the frame count come out right only if the header and the first
        // object were stepped over with the right sizes.
        EXPECT_EQ(table->names[1], "cloth") << c.label;
        EXPECT_EQ(table->framesInFile, 3) << c.label;
    }
}

TEST(SdDamagedFile, AWholeRecordMustMatchItsObjectHeader) {
    struct Case {
        const char *label;
        std::function<void(Bytes &)> damage;
        ReadStatus status;
        std::uint64_t offset;
    };
    // This is offset 1225 + 4 + 175 = 1404, where the name length of the record stands.
    const std::size_t cloth = kDataOffset + 4 + 175;  // the Vertex object's record, frame 0
    // The name length must equal the one in the object header, because the size of the record was
    // worked out from it; 4 is refused just like 6. Cutting after 30 of the 60 point bytes is
    // reported at the start of the record, unlike readObjectFrame, which reports the end of the
    // file.
    const Case cases[] = {
        {"whole", [](Bytes &) {}, ReadStatus::Ok, 0},
        {"a longer name than the header's", [&](Bytes &b) { putInt(b, cloth, 6); }, ReadStatus::ImpossibleCount, cloth},
        {"a shorter name than the header's", [&](Bytes &b) { putInt(b, cloth, 4); }, ReadStatus::ImpossibleCount,
         cloth},
        {"negative name length", [&](Bytes &b) { putInt(b, cloth, -1); }, ReadStatus::ImpossibleCount, cloth},
        {"cut inside the points", [&](Bytes &b) { b.resize(cloth + 177 + 30); }, ReadStatus::CutShort, cloth},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        Bytes bytes = sdFixtureBytes(damagedBase());
        const std::string intact = tmp.file("intact.sd");
        ASSERT_TRUE(writeWholeFile(intact, bytes));
        auto reference = SdFile::open(intact, false);
        // The object header comes from the intact copy, so the frame record is all that differs
        // between the cases.
        const auto table = readSdObjectTable(*reference);
        ASSERT_TRUE(table);
        c.damage(bytes);
        const std::string path = tmp.file("record.sd");
        ASSERT_TRUE(writeWholeFile(path, bytes));
        auto file = SdFile::open(path, false);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->readHeader().ok());
        ASSERT_TRUE(file->seek(cloth));
        SdObjectFrame record;
        std::vector<SdTriple> points;
        const auto fault = file->readObjectRecord(table->objects[1], record, points);
        EXPECT_EQ(fault.status, c.status) << c.label << ": " << fault.describe();
        if (c.status == ReadStatus::Ok) {
            EXPECT_EQ(record.name.view(), "cloth");
            EXPECT_EQ(points.size(), 5u);
            // A good read ends just behind the record, at 1404 + 237 = 1641, where the camera
            // record begins.
            EXPECT_EQ(file->position(), cloth + table->objects[1].frameRecordSize);
        } else {
            EXPECT_EQ(fault.offset, c.offset) << c.label;
        }
    }
}

TEST(SdDamagedFile, AVertexObjectWithoutVerticesReadsNoPoints) {
    TempFolder tmp;
    SdFixture d;
    d.frames = 2;
    // The index of each object equals its number of vertices, 0 and 1, so the loop below can use i
    // for both.
    d.objects = {{1, "empty", "", 0, 0}, {1, "one", "", 1, 0}};
    const std::string path = tmp.file("empty.sd");
    ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(d)));
    auto file = SdFile::open(path, false);
    ASSERT_TRUE(file);
    const auto table = readSdObjectTable(*file);
    ASSERT_TRUE(table);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(file->seek(*table->recordPosition(i, 2)));
        SdObjectFrame record;
        // Starts with four points, so the size check also shows that the read drops old content,
        // even for an object without vertices.
        std::vector<SdTriple> points(4);
        ASSERT_TRUE(file->readObjectRecord(table->objects[i], record, points).ok()) << i;
        EXPECT_EQ(points.size(), i) << i;
        EXPECT_EQ(record.name.view(), i ? "one" : "empty");
        // The points are the last part of the record, 12 bytes each. Stepping back 12 * i from its
        // end reaches the first point, or for i = 0 the end itself, where reading zero points must
        // still succeed.
        ASSERT_TRUE(file->seek(*table->recordPosition(i, 2) + table->objects[i].frameRecordSize - 12 * i));
        EXPECT_TRUE(file->readPoints(static_cast<std::int32_t>(i), points).ok());
    }
}

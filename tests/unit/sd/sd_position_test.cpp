/*
 * Pins down where each piece of an SD file lies, first by arithmetic alone and then against real
 * files. sdObjectInfo gives the sizes of one object, sdFrameLayout adds them up into a data
 * offset, a frame size and record offsets, and sdRecordPosition turns an object and a frame index
 * into a byte position. The fixture files then prove those positions by seeking to them and
 * reading known values back. Sums that pass 64 bits have to come back empty instead of wrapping to
 * a plausible position.
 */
#include "sd_format/sd_sizes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_object_table.h"
#include "tests/support/sd_fixture.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sd;
using kestrano::core::writeWholeFile;
using kestrano::testing::SdFixture;
using kestrano::testing::sdFixtureBytes;
using kestrano::testing::SdFixtureObject;
using kestrano::testing::sdFixtureValue;
using kestrano::testing::TempFolder;

namespace {

// Gets the sizes from a header filled in memory, so the layout tests need no file. The name and
// texture matter because their lengths count towards the stored sizes.
SdObjectInfo infoOf(float version, const SdFixtureObject &o) {
    SdObjectHeader h;
    h.mode = o.mode;
    h.setName(o.name);
    h.setTexture(o.texture);
    h.vertexCount = o.vertexCount;
    h.faceCount = o.faceCount;
    return sdObjectInfo(version, h);
}

}  // namespace

TEST(SdPosition, SizesAndPositionsOfTheFormat) {
    struct Case {
        const char *label;
        float version;
        bool camera;
        std::vector<SdFixtureObject> objects;
        std::uint64_t dataOffset;
        std::uint64_t frameSize;
        std::vector<std::uint64_t> recordOffsets;  // within a frame
    };
    const SdFixtureObject box{0, "box", "", 8, 12};
    // The sums are left written out so that each part can be seen. For the first case the file
    // header takes 83 bytes, the object header 29 plus 3 for the name, the vertices 8 * 12 = 96
    // and the faces 12 * 64 = 768, which makes 979. Its frame is 4 bytes of frame number plus a
    // record of 172 + 3 = 175. The four-letter name of the second case therefore gives a record of
    // 176, and 4 + 175 + 176 = 355.
    const Case cases[] = {
        {"one Matrix object, 3-character name, 8 vertices, 12 triangles", 6, false, {box}, 979, 179, {4}},
        {"a second Matrix object with a 4-character name",
         6,
         false,
         {box, {0, "ball", "", 2, 1}},
         979 + 29 + 4 + 24 + 64,
         355,
         {4, 4 + 175}},
        {"a Vertex object adds its points to its record",
         6,
         false,
         {{1, "box", "", 8, 12}, {0, "ball", "", 2, 1}},
         979 + 29 + 4 + 24 + 64,
         355 + 96,
         {4, 4 + 175 + 96}},
        {"the camera adds 24 and 104", 6, true, {box}, 979 + 24, 179 + 104, {4}},
        {"textures count in version 6", 6, false, {{0, "box", "wood.png", 8, 12}}, 979 + 8, 179, {4}},
        {"version 5: names in records, small camera header",
         5,
         true,
         {box},
         83 + 32 + 96 + 768 + 12,
         4 + 175 + 100,
         {4}},
        {"version 4: 168-byte records", 4, false, {box, box}, 75 + 2 * (32 + 96 + 768), 4 + 2 * 168, {4, 172}},
        {"version 3: 96-byte records",
         3,
         true,
         {box, {1, "v", "", 3, 0}},
         75 + 32 + 864 + 30 + 36 + 12,
         4 + 96 + 96 + 36 + 100,
         {4, 100}},
        {"version 2: no textures, 28-byte faces", 2, false, {box}, 75 + 28 + 96 + 12 * 28, 4 + 96, {4}},
        {"version 1: no camera flag", 1, false, {box}, 74 + 28 + 96 + 12 * 28, 100, {4}},
        {"no objects, camera only", 6, true, {}, 83 + 24, 4 + 104, {}},
    };
    for (const Case &c : cases) {
        std::vector<SdObjectInfo> infos;
        for (const SdFixtureObject &o : c.objects)
            infos.push_back(infoOf(c.version, o));
        // The infos must be in file order, since each record offset is the 4-byte frame number
        // plus the records of the objects before it.
        const auto layout = sdFrameLayout(c.version, c.camera, infos);
        ASSERT_TRUE(layout) << c.label;
        EXPECT_EQ(layout->dataOffset, c.dataOffset) << c.label;
        EXPECT_EQ(layout->frameSize, c.frameSize) << c.label;
        EXPECT_EQ(layout->recordOffsets, c.recordOffsets) << c.label;
        // Frame index 100000 puts positions far beyond the small frames, where a wrong frame size
        // would show up multiplied.
        for (std::uint64_t k : {0ull, 1ull, 7ull, 100000ull})
            for (std::size_t i = 0; i < c.recordOffsets.size(); ++i)
                EXPECT_EQ(sdRecordPosition(*layout, i, k), c.dataOffset + k * c.frameSize + c.recordOffsets[i])
                    << c.label;
        // The camera closes the frame, so its offset is the frame size less its own 104 bytes, or
        // 100 before version 6.
        if (c.camera) {
            EXPECT_EQ(layout->cameraOffset, c.frameSize - (c.version >= 6 ? 104 : 100)) << c.label;
        }
        EXPECT_FALSE(sdRecordPosition(*layout, c.recordOffsets.size(), 0)) << c.label << ": no such object";
    }
}

TEST(SdPosition, RecordsAreWhereTheArithmeticPutsThem) {
    // The mix covers both modes, an object with no vertices or faces, names of different lengths
    // and textures present or absent. A size that ignored one of these would shift the records
    // behind it.
    const std::vector<SdFixtureObject> objects = {
        {0, "box", "wood.png", 8, 12}, {1, "cloth", "", 5, 2}, {0, "a:b", "", 0, 0}, {1, "vv", "t", 3, 1}};
    struct Case {
        float version;
        std::int32_t layoutCode;
        bool camera;
    };
    for (const Case c : {Case{6, 1, true}, Case{6, 0, false}, Case{5, 6, true}, Case{4, 1, true}, Case{3, 2, true},
                         Case{2, 1, false}}) {
        TempFolder tmp;
        SdFixture d;
        d.version = c.version;
        d.layoutCode = c.layoutCode;
        d.camera = c.camera;
        // Starting at 10 keeps frame numbers apart from frame indexes: frame 13 is index 3, and
        // code that mixed the two would seek past the right place.
        d.firstFrame = 10;
        d.frames = 6;
        d.objects = objects;
        const std::string label = "version " + std::to_string(c.version) + (c.camera ? " with camera" : "");
        const std::string path = tmp.file("pos.sd");
        ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(d)));
        auto file = SdFile::open(path, false);
        ASSERT_TRUE(file);
        auto table = readSdObjectTable(*file);
        ASSERT_TRUE(table) << label << ": " << table.fault().describe();
        EXPECT_EQ(table->framesInFile, 6) << label;
        EXPECT_FALSE(table->shortOfFrames()) << label;
        // Header, geometry and six frames have to account for the whole file, with no byte left
        // over.
        EXPECT_EQ(table->layout.dataOffset + 6 * table->layout.frameSize, file->fileSize()) << label;
        // From version 5 the header stores the data offset and frame size itself, and both must
        // equal what the arithmetic gives.
        if (c.version >= 5) {
            EXPECT_EQ(static_cast<std::uint64_t>(table->header.dataOffset), table->layout.dataOffset) << label;
            EXPECT_EQ(static_cast<std::uint64_t>(table->header.frameSize), table->layout.frameSize) << label;
        }
        // Out of order on purpose: every read stands on the arithmetic alone.
        for (int k : {5, 0, 3, 1, 4, 2}) {
            const auto start = table->framePosition(d.firstFrame + k);
            ASSERT_TRUE(start) << label;
            ASSERT_TRUE(file->seek(*start));
            ASSERT_TRUE(file->readFrameNumber().ok());
            EXPECT_EQ(file->frameNumber, d.firstFrame + k) << label;
            // Going from the last object to the first means no read can succeed just because the
            // previous one left the stream at the right place.
            for (std::size_t i = objects.size(); i-- > 0;) {
                const auto position = table->recordPosition(i, d.firstFrame + k);
                ASSERT_TRUE(position) << label;
                ASSERT_TRUE(file->seek(*position));
                SdObjectFrame r;
                ASSERT_TRUE(file->readObjectFrame(r).ok()) << label;
                // The fixture derives each value from object, frame and slot number, so a read
                // from a wrong record gives a different number. Slot 0 is the first matrix value
                // and slot 23 the z of the pivot, which checks both ends of that stretch.
                EXPECT_EQ(r.matrix[0], sdFixtureValue(static_cast<int>(i), k, 0))
                    << label << " object " << i << " frame " << k;
                EXPECT_EQ(r.pivot.z, sdFixtureValue(static_cast<int>(i), k, 23)) << label;
                if (c.version >= 5) {
                    EXPECT_EQ(r.name.view(), objects[i].name) << label;
                }
                std::vector<SdTriple> points;
                if (objects[i].mode == 1) {
                    ASSERT_TRUE(file->readPoints(objects[i].vertexCount, points).ok());
                    // Point values start at slot 100 with three to a point. For the five points of
                    // object 1 the last z is slot 100 + 15 - 1 = 114.
                    EXPECT_EQ(points.back().z,
                              sdFixtureValue(static_cast<int>(i), k, 100 + 3 * objects[i].vertexCount - 1));
                }
                // The whole record in one read gives the same.
                ASSERT_TRUE(file->seek(*position));
                // readObjectRecord learns from the table whether points follow the record, so for
                // a rigid object wholePoints has to stay as empty as points.
                SdObjectFrame whole;
                std::vector<SdTriple> wholePoints;
                ASSERT_TRUE(file->readObjectRecord(table->objects[i], whole, wholePoints).ok()) << label;
                EXPECT_EQ(std::memcmp(whole.matrix, r.matrix, sizeof r.matrix), 0) << label;
                EXPECT_EQ(whole.pivot, r.pivot) << label;
                EXPECT_EQ(whole.reservedTriples[2][0], r.reservedTriples[2][0]) << label;
                EXPECT_EQ(whole.name.view(), r.name.view()) << label;
                EXPECT_EQ(wholePoints, points) << label;
            }
            if (c.camera) {
                // The camera offset counts from the start of the frame, not of the file, so the
                // frame position is added first.
                ASSERT_TRUE(file->seek(*start + table->layout.cameraOffset));
                ASSERT_TRUE(file->readCameraFrame().ok());
                EXPECT_EQ(file->cameraFrame.matrix[0], sdFixtureValue(kestrano::testing::kSdFixtureCamera, k, 0))
                    << label;
            }
        }
        // recordPosition takes a frame number, and the six frames are 10 to 15. 9 and 16 must give
        // no position.
        EXPECT_FALSE(table->recordPosition(0, d.firstFrame - 1)) << label << ": before the first frame";
        EXPECT_FALSE(table->recordPosition(0, d.firstFrame + 6)) << label << ": after the last frame";
    }
}

TEST(SdPosition, ArithmeticRefusesToWrap) {
    SdObjectInfo huge;
    // Each half is 2^63 - 1, so a single object already takes 2^64 - 2 bytes and adding the file
    // header passes the limit.
    huge.headerSize = std::numeric_limits<std::uint64_t>::max() / 2;
    huge.geometrySize = std::numeric_limits<std::uint64_t>::max() / 2;
    huge.frameRecordSize = 100;
    const SdObjectInfo two[] = {huge, huge};
    EXPECT_FALSE(sdFrameLayout(6, false, two)) << "data offset past 64 bits";

    SdObjectInfo wide;
    // The record alone still fits; the 4-byte frame number in front of it takes the sum past 64
    // bits.
    wide.frameRecordSize = std::numeric_limits<std::uint64_t>::max() - 2;
    const SdObjectInfo one[] = {wide};
    EXPECT_FALSE(sdFrameLayout(6, false, one)) << "frame size past 64 bits";

    SdFrameLayout layout;
    layout.dataOffset = 1000;
    layout.frameSize = std::uint64_t{1} << 40;
    layout.recordOffsets = {4, 8};
    EXPECT_EQ(sdRecordPosition(layout, 1, 3), 1000 + 3 * (std::uint64_t{1} << 40) + 8);
    // 2^24 frames of 2^40 bytes make exactly 2^64, which would wrap to 0 and look like the first
    // frame.
    EXPECT_FALSE(sdRecordPosition(layout, 0, std::uint64_t{1} << 24)) << "frame index times frame size past 64 bits";
    layout.frameSize = 8;
    layout.dataOffset = std::numeric_limits<std::uint64_t>::max() - 10;
    // Here the product is only 16 and fits. It is the addition to an offset 10 below the maximum
    // that overflows, so both steps need their own check.
    EXPECT_FALSE(sdFramePosition(layout, 2)) << "data offset plus frames past 64 bits";

    SdHeader header;
    // 2^31 is one more than a signed 32-bit field can hold. The refusal must leave the header as
    // it was, not half filled.
    layout.dataOffset = std::uint64_t{1} << 31;
    EXPECT_FALSE(setSdLayoutFields(header, layout)) << "a data offset the header's 32 bits cannot hold";
    EXPECT_EQ(header.dataOffset, 0);
}

TEST(SdPosition, ObjectInfoOfEachMode) {
    struct Case {
        const char *label;
        float version;
        SdFixtureObject object;
        std::uint64_t headerSize, geometrySize, frameRecordSize;
    };
    // Ten vertices take 120 bytes in the geometry, and again in each frame record when the mode is
    // 1. Four faces take 4 * 64 = 256 bytes, or 4 * 28 = 112 in version 2. The version 2 header is
    // 25 + 3 = 28 because the texture name does not count there.
    const Case cases[] = {
        {"Matrix, v6", 6, {0, "abc", "tex", 10, 4}, 29 + 6, 120 + 256, 175},
        {"Vertex, v6", 6, {1, "abc", "tex", 10, 4}, 29 + 6, 120 + 256, 175 + 120},
        {"mode byte 2 moves rigidly", 6, {2, "abc", "", 10, 4}, 32, 120 + 256, 175},
        {"Vertex, v2: texture not stored", 2, {1, "abc", "tex", 10, 4}, 28, 120 + 112, 96 + 120},
    };
    for (const Case &c : cases) {
        const SdObjectInfo info = infoOf(c.version, c.object);
        EXPECT_EQ(info.headerSize, c.headerSize) << c.label;
        EXPECT_EQ(info.geometrySize, c.geometrySize) << c.label;
        EXPECT_EQ(info.frameRecordSize, c.frameRecordSize) << c.label;
        EXPECT_EQ(info.vertexCount, c.object.vertexCount) << c.label;
    }
}

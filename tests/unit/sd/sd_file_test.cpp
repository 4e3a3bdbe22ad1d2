/*
 * Checks SdFile in both directions against files whose contents are computed from a description.
 * Test helpers turn the description into bytes that SdFile must read back field by field, and the
 * same description written through SdFile must give the same bytes. SdFile keeps its place in the
 * file and the current header, vertex, face and camera records, so calls have to follow the file:
 * header, objects with their vertices and faces, camera header, then the frames. The remaining
 * tests take single rules, such as default values, the order of stored numbers, reopening,
 * over-long names and a full device.
 */
#include "sd_format/sd_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "sd_format/sd_object_table.h"
#include "sd_format/sd_sizes.h"
#include "tests/support/sd_fixture.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sd;
using kestrano::core::ReadStatus;
using kestrano::core::readWholeFile;
using kestrano::core::writeWholeFile;
using kestrano::testing::SdFixture;
using kestrano::testing::sdFixtureBytes;
using kestrano::testing::sdFixtureCorner;
using kestrano::testing::SdFixtureObject;
using kestrano::testing::sdFixtureUvw;
using kestrano::testing::sdFixtureValue;
using kestrano::testing::sdFixtureVertex;
using kestrano::testing::TempFolder;

namespace {

// Three objects that differ where the layout can: matrix mode with a texture, vertex mode without
// one, and one with no vertices or faces. Starting at -2 with 3 frames covers -2, -1 and 0, so
// frame numbers cannot be mistaken for indexes.
SdFixture mixedFixture(float version, std::int32_t layoutCode, bool camera) {
    SdFixture d;
    d.version = version;
    d.layoutCode = layoutCode;
    d.camera = camera;
    d.firstFrame = -2;
    d.frames = 3;
    d.objects = {{0, "box", "wood.png", 8, 12}, {1, "cloth:a/b\\c", "", 5, 2}, {0, "c", "t.tga", 0, 0}};
    return d;
}

// Takes three neighbouring slots of the computed values, so first = 12 gives slots 12, 13 and 14.
// Writer and checker must use the same slots for an object: 0 to 11 matrix, 12 origin, 15
// rotation, 18 scale, 21 pivot, 24 to 32 reserved, 100 onward points.
SdTriple triple(int object, int k, int first) {
    return {sdFixtureValue(object, k, first), sdFixtureValue(object, k, first + 1),
            sdFixtureValue(object, k, first + 2)};
}

// Writes the description's file through SdFile, field by field, as an export does.
bool writeWithWriter(const std::string &path, const SdFixture &d) {
    auto file = SdFile::open(path, true);
    if (!file)
        return false;
    SdFile &f = *file;
    f.header.setSceneName("fixture scene");
    // Version and layout code decide which fields the later write calls put in the file and how,
    // so they are set before the first one.
    f.header.version = d.version;
    f.header.layoutCode = d.layoutCode;
    f.header.hasCamera = d.camera ? 1 : 0;
    f.header.objectCount = static_cast<std::int32_t>(d.objects.size());
    f.header.firstFrame = d.firstFrame;
    // The last frame is inclusive: -2 + 3 - 1 = 0.
    f.header.lastFrame = d.firstFrame + d.frames - 1;
    // The object headers are built in memory first, because the file header at the front needs
    // layout fields worked out from the whole list of objects.
    std::vector<SdObjectInfo> infos;
    std::vector<SdObjectHeader> headers;
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
        const SdFixtureObject &o = d.objects[i];
        SdObjectHeader h;
        h.mode = o.mode;
        h.color = {0.25f * static_cast<float>(i + 1), 0.5f, 0.75f};
        h.setName(o.name);
        h.setTexture(o.texture);
        h.vertexCount = o.vertexCount;
        h.faceCount = o.faceCount;
        headers.push_back(h);
        infos.push_back(sdObjectInfo(d.version, h));
    }
    const auto layout = sdFrameLayout(d.version, d.camera, infos);
    if (!layout || !setSdLayoutFields(f.header, *layout) || !f.writeHeader())
        return false;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const int n = static_cast<int>(i);
        f.objectHeader = headers[i];
        if (!f.writeObjectHeader())
            return false;
        for (int p = 0; p < headers[i].vertexCount; ++p) {
            f.vertex = {sdFixtureVertex(n, p, 0), sdFixtureVertex(n, p, 1), sdFixtureVertex(n, p, 2)};
            if (!f.writeVertex())
                return false;
        }
        for (int q = 0; q < headers[i].faceCount; ++q) {
            for (int c = 0; c < 3; ++c) {
                f.face.corners[c] = sdFixtureCorner(n, q, c);
                f.face.uvw[c] = {sdFixtureUvw(q, c, 0), sdFixtureUvw(q, c, 1), sdFixtureUvw(q, c, 2)};
            }
            if (!f.writeFace())
                return false;
        }
    }
    // The camera header stands between the last object's faces and the first frame.
    if (d.camera) {
        f.cameraHeader = {0.8f, 1.0f, 1000.0f, {0, 1, 0}};
        if (!f.writeCameraHeader())
            return false;
    }
    for (int k = 0; k < d.frames; ++k) {
        f.frameNumber = d.firstFrame + k;
        if (!f.writeFrameNumber())
            return false;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const int n = static_cast<int>(i);
            SdObjectFrame r;
            r.setName(headers[i].name.view());
            for (int s = 0; s < 12; ++s)
                r.matrix[s] = sdFixtureValue(n, k, s);
            r.origin = triple(n, k, 12);
            r.rotation = triple(n, k, 15);
            r.scale = triple(n, k, 18);
            r.pivot = triple(n, k, 21);
            for (int t = 0; t < 3; ++t)
                for (int c = 0; c < 3; ++c)
                    r.reservedTriples[t][c] = sdFixtureValue(n, k, 24 + 3 * t + c);
            if (!f.writeObjectFrame(r))
                return false;
            // Points follow the object's own frame record, and just for vertex mode; a matrix mode
            // object goes straight on to the next record.
            if (headers[i].isVertexMode()) {
                std::vector<SdTriple> points;
                // Point 4 uses slots 112 to 114. Starting at 100 keeps points clear of the
                // record's own slots, which end at 32.
                for (int p = 0; p < headers[i].vertexCount; ++p)
                    points.push_back(triple(n, k, 100 + 3 * p));
                if (!f.writePoints(points))
                    return false;
            }
        }
        if (d.camera) {
            // The camera matrix has 16 numbers against an object's 12, so the camera's triples
            // start at slot 16.
            for (int s = 0; s < 16; ++s)
                f.cameraFrame.matrix[s] = sdFixtureValue(kestrano::testing::kSdFixtureCamera, k, s);
            f.cameraFrame.eye = triple(kestrano::testing::kSdFixtureCamera, k, 16);
            f.cameraFrame.target = triple(kestrano::testing::kSdFixtureCamera, k, 19);
            f.cameraFrame.up = triple(kestrano::testing::kSdFixtureCamera, k, 22);
            f.cameraFrame.bank = sdFixtureValue(kestrano::testing::kSdFixtureCamera, k, 25);
            if (!f.writeCameraFrame())
                return false;
        }
    }
    file->close();
    return true;
}

// Reads the whole file front to back and checks every field against the description.
void expectReadsAsDescribed(const std::string &path, const SdFixture &d, const std::string &label) {
    auto file = SdFile::open(path, false);
    ASSERT_TRUE(file) << label;
    SdFile &f = *file;
    // A failed ASSERT leaves this helper but not the test that called it, so the remaining version
    // cases still run.
    ASSERT_TRUE(f.readHeader().ok()) << label;
    EXPECT_EQ(f.header.sceneNameText(), "fixture scene") << label;
    EXPECT_EQ(f.header.version, d.version) << label;
    EXPECT_EQ(f.header.hasCamera, d.version >= 2 && d.camera ? 1 : 0) << label;
    EXPECT_EQ(f.header.layoutCode, d.layoutCode) << label;
    EXPECT_EQ(f.header.objectCount, static_cast<std::int32_t>(d.objects.size())) << label;
    EXPECT_EQ(f.header.firstFrame, d.firstFrame) << label;
    EXPECT_EQ(f.header.frameCount(), d.frames) << label;
    // Taken from the file and not from the description: a version 1 file has no camera flag, so no
    // camera records are expected even where the description asks for them.
    const bool camera = f.header.hasCamera != 0;
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
        const int n = static_cast<int>(i);
        const SdFixtureObject &o = d.objects[i];
        ASSERT_TRUE(f.readObjectHeader().ok()) << label << " object " << i;
        const SdObjectHeader &h = f.objectHeader;
        EXPECT_EQ(h.mode, o.mode) << label;
        EXPECT_EQ(h.color, (SdTriple{0.25f * static_cast<float>(i + 1), 0.5f, 0.75f})) << label;
        EXPECT_EQ(h.name.view(), o.name) << label;
        EXPECT_EQ(h.nameLength, static_cast<std::int32_t>(o.name.size())) << label;
        EXPECT_EQ(h.texture.view(), d.version >= 3 ? o.texture : std::string()) << label;
        EXPECT_EQ(h.vertexCount, o.vertexCount) << label;
        EXPECT_EQ(h.faceCount, o.faceCount) << label;
        for (int p = 0; p < o.vertexCount; ++p) {
            ASSERT_TRUE(f.readVertex().ok()) << label;
            EXPECT_EQ(f.vertex,
                      (SdTriple{sdFixtureVertex(n, p, 0), sdFixtureVertex(n, p, 1), sdFixtureVertex(n, p, 2)}))
                << label << " vertex " << p;
        }
        for (int q = 0; q < o.faceCount; ++q) {
            ASSERT_TRUE(f.readFace().ok()) << label;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(f.face.corners[c], sdFixtureCorner(n, q, c)) << label;
                // Just two of the three coordinates are expected back, with the third at 0; before
                // version 3 there are none.
                const SdTriple uvw =
                    d.version >= 3 ? SdTriple{sdFixtureUvw(q, c, 0), sdFixtureUvw(q, c, 1), 0} : SdTriple{};
                EXPECT_EQ(f.face.uvw[c], uvw) << label << " face " << q;
            }
        }
    }
    if (camera) {
        ASSERT_TRUE(f.readCameraHeader().ok()) << label;
        EXPECT_EQ(f.cameraHeader.fovVertical, 0.8f) << label;
        EXPECT_EQ(f.cameraHeader.camValue2, 1000.0f) << label;
        EXPECT_EQ(f.cameraHeader.upVector, (d.version >= 6 ? SdTriple{0, 1, 0} : SdTriple{})) << label;
    }
    for (int k = 0; k < d.frames; ++k) {
        ASSERT_TRUE(f.readFrameNumber().ok()) << label;
        EXPECT_EQ(f.frameNumber, d.firstFrame + k) << label;
        for (std::size_t i = 0; i < d.objects.size(); ++i) {
            const int n = static_cast<int>(i);
            ASSERT_TRUE(f.readObjectFrame(f.objectFrame).ok()) << label << " frame " << k << " object " << i;
            const SdObjectFrame &r = f.objectFrame;
            // Object names are repeated in the frame records from version 5 on.
            EXPECT_EQ(r.name.view(), d.version >= 5 ? d.objects[i].name : std::string()) << label;
            for (int s = 0; s < 12; ++s)
                EXPECT_EQ(r.matrix[s], sdFixtureValue(n, k, s)) << label << " matrix " << s;
            EXPECT_EQ(r.origin, triple(n, k, 12)) << label << " frame " << k;
            EXPECT_EQ(r.rotation, triple(n, k, 15)) << label;
            EXPECT_EQ(r.scale, triple(n, k, 18)) << label;
            EXPECT_EQ(r.pivot, triple(n, k, 21)) << label;
            // The reserved triples start at version 4. The version is compared as a number, so
            // 4.99 has them but not yet the names of version 5.
            for (int t = 0; t < 3; ++t)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(r.reservedTriples[t][c], d.version >= 4 ? sdFixtureValue(n, k, 24 + 3 * t + c) : 0.0)
                        << label;
            if (d.objects[i].mode == 1) {
                std::vector<SdTriple> points;
                ASSERT_TRUE(f.readPoints(d.objects[i].vertexCount, points).ok()) << label;
                ASSERT_EQ(points.size(), static_cast<std::size_t>(d.objects[i].vertexCount)) << label;
                for (int p = 0; p < d.objects[i].vertexCount; ++p)
                    EXPECT_EQ(points[static_cast<std::size_t>(p)], triple(n, k, 100 + 3 * p))
                        << label << " point " << p;
            }
        }
        if (camera) {
            ASSERT_TRUE(f.readCameraFrame().ok()) << label;
            const int cam = kestrano::testing::kSdFixtureCamera;
            for (int s = 0; s < 16; ++s)
                EXPECT_EQ(f.cameraFrame.matrix[s], sdFixtureValue(cam, k, s)) << label;
            EXPECT_EQ(f.cameraFrame.eye, triple(cam, k, 16)) << label;
            EXPECT_EQ(f.cameraFrame.target, triple(cam, k, 19)) << label;
            EXPECT_EQ(f.cameraFrame.up, triple(cam, k, 22)) << label;
            EXPECT_EQ(f.cameraFrame.bank, d.version >= 6 ? sdFixtureValue(cam, k, 25) : 0.0f) << label;
        }
    }
    // Catches a field of the wrong size and bytes left over at the end, which the value checks
    // alone could miss.
    EXPECT_EQ(f.position(), f.fileSize()) << label << ": every byte read";
}

// One run of the version tests. A camera may be asked for at version 1, which the reading test
// takes and the writing test passes over.
struct VersionCase {
    float version;
    std::int32_t layoutCode;
    bool camera;
};

// Each version rule (fields appearing at 2, 3, 4, 5 and 6, a version between
// them, one above) with layout codes of both families.
const VersionCase kVersionCases[] = {
    {1.0f, 1, false}, {1.0f, 0, true}, {2.0f, 6, true},  {2.5f, 2, true},  {3.0f, 1, true},  {3.0f, 0, false},
    {4.0f, 6, true},  {4.0f, 7, true}, {4.99f, 1, true}, {5.0f, 1, true},  {5.0f, 0, true},  {5.5f, 6, false},
    {6.0f, 1, true},  {6.0f, 6, true}, {6.0f, 2, false}, {6.0f, -1, true}, {7.25f, 1, true},
};

std::string labelOf(const VersionCase &c) {
    return "version " + std::to_string(c.version) + " layout " + std::to_string(c.layoutCode) +
           (c.camera ? " camera" : "");
}

}  // namespace

TEST(SdFile, ReadsEveryFieldOfEveryVersionAndLayoutCode) {
    for (const VersionCase &c : kVersionCases) {
        TempFolder tmp;
        const SdFixture d = mixedFixture(c.version, c.layoutCode, c.camera);
        const std::string path = tmp.file("fixture.sd");
        // These bytes do not come from SdFile's own writer, so a mistake shared by its writer and
        // reader cannot cancel itself out.
        ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(d)));
        expectReadsAsDescribed(path, d, labelOf(c));
    }
}

TEST(SdFile, WriterWritesTheLayoutByteForByteAndReadsBack) {
    for (const VersionCase &c : kVersionCases) {
        if (c.version < 2 && c.camera)
            continue;  // such a file cannot say it has a camera
        TempFolder tmp;
        const SdFixture d = mixedFixture(c.version, c.layoutCode, c.camera);
        const std::string path = tmp.file("written.sd");
        ASSERT_TRUE(writeWithWriter(path, d)) << labelOf(c);
        const auto written = readWholeFile(path);
        ASSERT_TRUE(written) << labelOf(c);
        EXPECT_EQ(*written, sdFixtureBytes(d)) << labelOf(c);
        expectReadsAsDescribed(path, d, labelOf(c));
    }
}

TEST(SdFile, WritesVersionSixLayoutCodeOneUnlessToldOtherwise) {
    TempFolder tmp;
    const std::string path = tmp.file("default.sd");
    auto file = SdFile::open(path, true);
    ASSERT_TRUE(file);
    file->header.setSceneName("a scene name longer than twenty-nine characters");
    ASSERT_TRUE(file->writeHeader());
    file->close();
    const auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    // A header alone is 83 bytes, which is also where the first object starts in the tests below.
    ASSERT_EQ(bytes->size(), 83u);
    float version = 0;
    std::int32_t layoutCode = 0;
    // The scene name fills bytes 0 to 29, so the version starts at 30. memcpy is used because
    // offset 43 is not aligned for a 32-bit value.
    std::memcpy(&version, bytes->data() + 30, 4);
    std::memcpy(&layoutCode, bytes->data() + 43, 4);
    EXPECT_EQ(version, 6.0f);
    EXPECT_EQ(layoutCode, 1);
    // The scene name keeps 29 characters and its terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes->data())), "a scene name longer than twen");
    EXPECT_EQ((*bytes)[29], 0);
}

TEST(SdFile, LayoutCodeOneReversesFrameTriplesButNotTheMatrix) {
    TempFolder tmp;
    const std::string path = tmp.file("order.sd");
    auto file = SdFile::open(path, true);
    ASSERT_TRUE(file);
    SdObjectFrame r;
    r.setName("abc");
    r.matrix[9] = 1;
    r.matrix[10] = 2;
    r.matrix[11] = 3;
    r.origin = {1, 2, 3};
    // No header is written first: the record takes version 6 and layout code 1 from the header's
    // defaults, and the file holds this record alone.
    ASSERT_TRUE(file->writeObjectFrame(r));
    file->close();
    const auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 172u + 3u);
    float stored[6];
    // Passes 4 bytes, the three letters of abc and nine matrix floats: 4 + 3 + 36 = 43 bytes.
    std::memcpy(stored, bytes->data() + 4 + 3 + 9 * 4, sizeof stored);  // matrix 9-11, then the origin
    // The matrix numbers 1, 2, 3 stay in order, while the origin 1, 2, 3 is stored as 3, 2, 1.
    const float expected[6] = {1, 2, 3, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(stored[i], expected[i]) << i;
}

TEST(SdFile, OpenRefusesWhatCannotBeOpened) {
    TempFolder tmp;
    EXPECT_FALSE(SdFile::open(tmp.file("missing.sd"), false));
    EXPECT_FALSE(SdFile::open(tmp.file("no/such/folder/out.sd"), true));
    // A 600-character name is longer than common file systems take for one path component.
    EXPECT_FALSE(SdFile::open(tmp.dir() + std::string(600, 'a') + ".sd", true));
    EXPECT_FALSE(SdFile::open("", false));
}

TEST(SdFile, ReopenCloseAndTheWrongDirection) {
    TempFolder tmp;
    const std::string path = tmp.file("r.sd");
    ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(mixedFixture(6, 1, true))));
    auto file = SdFile::open(path, false);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->writeHeader()) << "a file open for reading takes no writes";
    ASSERT_TRUE(file->readHeader().ok());
    file->close();
    // Closing twice has to be harmless, and a read afterwards reports DidNotOpen.
    file->close();
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(file->readHeader().status, ReadStatus::DidNotOpen);
    // No path is passed, so reopen has to use the one given to open; it starts at byte 0 again.
    ASSERT_TRUE(file->reopen());
    EXPECT_EQ(file->position(), 0u);
    ASSERT_TRUE(file->readHeader().ok());
    EXPECT_EQ(file->header.objectCount, 3);
    // seek counts from the start and skip from the current place: 83 + 17 = 100.
    ASSERT_TRUE(file->seek(83));
    ASSERT_TRUE(file->skip(17));
    EXPECT_EQ(file->position(), 100u);
    // From 100, the largest 64-bit skip would wrap round to 99 and look like a valid place, so it
    // has to be refused.
    EXPECT_FALSE(file->skip(std::numeric_limits<std::uint64_t>::max())) << "a skip that would wrap";

    file->close();
    // With the file removed, reopen has to fail, and must do so without clearing the header read
    // earlier.
    std::filesystem::remove(path);
    EXPECT_FALSE(file->reopen());
    EXPECT_EQ(file->header.objectCount, 3) << "the records stay after a failed reopen";

    const std::string out = tmp.file("w.sd");
    auto writer = SdFile::open(out, true);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->readHeader().status, ReadStatus::DidNotOpen) << "a file open for writing gives no reads";
}

TEST(SdFile, LongNamesAreCutInMemoryButPassedOverWhole) {
    TempFolder tmp;
    SdFixture d = mixedFixture(6, 1, false);
    // Both lengths are above what the records hold in memory: names are cut to 255 characters and
    // textures to 511, while the stored lengths must still move the reader.
    d.objects[0].name = std::string(300, 'n');
    d.objects[0].texture = std::string(700, 't');
    const std::string path = tmp.file("long.sd");
    ASSERT_TRUE(writeWholeFile(path, sdFixtureBytes(d)));
    auto file = SdFile::open(path, false);
    ASSERT_TRUE(file);
    auto table = readSdObjectTable(*file);
    ASSERT_TRUE(table) << table.fault().describe();
    EXPECT_EQ(table->names[0], std::string(255, 'n'));
    EXPECT_EQ(table->names[1], "cloth:a/b\\c") << "the next object is read where it starts";
    // Counted with the stored lengths: 29 + 300 + 700 = 1029. With the cut ones it would be 795,
    // and the next object would be looked for too early.
    EXPECT_EQ(table->objects[0].headerSize, 29u + 300u + 700u);
    // firstFrame + 1 is the second frame, hence the frame index 1 in the matrix value expected
    // below.
    ASSERT_TRUE(file->seek(*table->recordPosition(0, d.firstFrame + 1)));
    SdObjectFrame r;
    ASSERT_TRUE(file->readObjectFrame(r).ok());
    EXPECT_EQ(r.nameLength, 300);
    EXPECT_EQ(r.name.size(), 255u);
    EXPECT_EQ(r.matrix[0], sdFixtureValue(0, 1, 0)) << "the record after the long name";
    // Goes back to the first object header, just past the 83-byte file header, to check the
    // texture as well.
    file->seek(83);
    ASSERT_TRUE(file->readObjectHeader().ok());
    EXPECT_EQ(file->objectHeader.texture.size(), 511u);
    EXPECT_EQ(file->objectHeader.textureLength, 700);
}

TEST(SdFile, AFullDiskShowsWhenTheStreamIsFlushed) {
    TempFolder tmp;
    const std::string room = tmp.file("room.sd");
    auto fits = SdFile::open(room, true);
    ASSERT_TRUE(fits);
    ASSERT_TRUE(fits->writeHeader());
    // With room on the disk, flush succeeds while the file is open and fails once it is closed,
    // since there is nothing to flush.
    EXPECT_TRUE(fits->flush());
    fits->close();
    EXPECT_FALSE(fits->flush()) << "nothing open";

    // A device that refuses every byte, where the system has one.
    auto full = SdFile::open("/dev/full", true);
    if (!full)
        GTEST_SKIP() << "no device that is always full here";
    // 64 headers of 83 bytes make 5312 bytes. The results are ignored, because a write may fail at
    // once or just fill a buffer; flush has to report the failure in either case.
    for (int i = 0; i < 64; ++i)
        full->writeHeader();
    EXPECT_FALSE(full->flush());
}

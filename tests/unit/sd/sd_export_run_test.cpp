// The SD export run in an in-memory host: the file it writes read back
// record by record, the frames it steps through, scale, camera, textures,
// the file that cannot be opened and the run the artist cancels.

#include "sd/sd_export_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sd/sd_export_list.h"
#include "sd_format/sd_file.h"
#include "tests/support/sd_export_host.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sd {
namespace {

namespace fs = std::filesystem;
using headless::MessageKind;

/// What a written file holds, read back with the format's own reader.
struct ReadBack {
    SdHeader header;
    std::vector<SdObjectHeader> objects;
    std::vector<std::vector<SdTriple>> vertices;
    std::vector<std::vector<SdFace>> faces;
    // Stays default-constructed unless the header says there is a camera.
    SdCameraHeader camera;
    std::vector<std::int32_t> frameNumbers;
    // frames[k][i] and points[k][i] belong to frame k and to object i of objects. Objects not in
    // vertex mode get an empty list in points, so the indices stay in step.
    std::vector<std::vector<SdObjectFrame>> frames;          // per frame, per object
    std::vector<std::vector<std::vector<SdTriple>>> points;  // per frame, per object
    std::vector<SdCameraFrame> cameraFrames;
    std::uint64_t size = 0;
};

// Reads the file front to back, since the header and the object headers say how many records
// follow: each object's header, vertices and faces, then the camera header, then the frames. Most
// read calls leave their result in a member of the SdFile that the next call overwrites, so each
// is copied out at once.
ReadBack readBack(const std::string &path) {
    ReadBack r;
    auto file = SdFile::open(path, false);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return one. The null check below therefore stops the reading itself.
    EXPECT_NE(file, nullptr) << path;
    if (!file)
        return r;
    r.size = file->fileSize();
    EXPECT_TRUE(file->readHeader().ok());
    r.header = file->header;
    for (int i = 0; i < r.header.objectCount; ++i) {
        EXPECT_TRUE(file->readObjectHeader().ok());
        r.objects.push_back(file->objectHeader);
        r.vertices.emplace_back();
        r.faces.emplace_back();
        for (int v = 0; v < file->objectHeader.vertexCount; ++v) {
            EXPECT_TRUE(file->readVertex().ok());
            r.vertices.back().push_back(file->vertex);
        }
        for (int f = 0; f < r.objects.back().faceCount; ++f) {
            EXPECT_TRUE(file->readFace().ok());
            r.faces.back().push_back(file->face);
        }
    }
    if (r.header.hasCamera) {
        EXPECT_TRUE(file->readCameraHeader().ok());
        r.camera = file->cameraHeader;
    }
    // The count follows from the header's first and last frame; for first 5 and last 4 it is 0 and
    // the loop reads nothing.
    for (std::int64_t k = 0; k < r.header.frameCount(); ++k) {
        EXPECT_TRUE(file->readFrameNumber().ok());
        r.frameNumbers.push_back(file->frameNumber);
        r.frames.emplace_back();
        r.points.emplace_back();
        // Within a frame the objects keep the order of their headers, and the number of points to
        // read comes from the header as well.
        for (const SdObjectHeader &object : r.objects) {
            SdObjectFrame frame;
            EXPECT_TRUE(file->readObjectFrame(frame).ok());
            r.frames.back().push_back(frame);
            std::vector<SdTriple> points;
            if (object.isVertexMode()) {
                EXPECT_TRUE(file->readPoints(object.vertexCount, points).ok());
            }
            r.points.back().push_back(points);
        }
        if (r.header.hasCamera) {
            EXPECT_TRUE(file->readCameraFrame().ok());
            r.cameraFrames.push_back(file->cameraFrame);
        }
    }
    // A record written longer than it is read leaves bytes here, which would otherwise pass
    // unnoticed.
    EXPECT_EQ(file->position(), r.size) << "bytes after the last frame";
    return r;
}

class SdExportRun : public testing::SdExportHostTest {
public:
    void SetUp() override {
        // The base comes first, since the lines below already use the host. The cases share that
        // host, so the content folder and the cancel step another case left behind are reset here;
        // 0 means no cancelling.
        SdExportHostTest::SetUp();
        folder = kestrano::testing::freshTestFolder();
        path = (folder / "out.sd").generic_string();
        host->scene().setContentDirectory("");
        host->progress().cancelAt(0);
    }
    SdExportSettings settingsFor(int start, int end, int step, bool camera) {
        SdExportSettings s;
        s.File.assign(path);
        s.StartFrame = start;
        s.EndFrame = end;
        s.IncFrame = step;
        s.AddCam = camera ? 1 : 0;
        return s;
    }
    // The order matters: addChosenObject lists what chosenObject names, and only then can find
    // return the entry to set the mode on. The result is not checked, so the item must be one that
    // can be listed.
    static void list(SdExportSettings &settings, KhItemId item, int mode) {
        settings.chosenObject = item;
        addChosenObject(settings);
        settings.find(item)->mode = mode;
    }
    // Takes the log's length from before the run and returns the texts logged since, so commands
    // of the setup do not count.
    static std::vector<std::string> commandsSince(std::size_t first) {
        std::vector<std::string> out;
        for (std::size_t i = first; i < host->commandLog().size(); ++i)
            out.push_back(host->commandLog()[i].text);
        return out;
    }

    fs::path folder;
    std::string path;
};

// The scene is stepped by IncFrame, but the numbers in the file rise by one from StartFrame. 0 to
// 10 by 3 visits 0, 3, 6 and 9, as 12 is past the end, and numbers them 0, 1, 2, 3, so the
// header's last frame is 3.
TEST_F(SdExportRun, FramesAreSampledByTheStepAndNumberedOneByOne) {
    const KhItemId cube = object("Cube", 3, {{"FACE", {0, 1, 2}}});
    struct Case {
        int start, end, step;
        std::vector<std::string> sent;  // GoToFrame commands, the return last
        std::vector<std::int32_t> numbers;
        std::int32_t first, last;
    };
    const Case cases[] = {
        {0, 10, 3, {"GoToFrame 0", "GoToFrame 3", "GoToFrame 6", "GoToFrame 9", "GoToFrame 5"}, {0, 1, 2, 3}, 0, 3},
        {-2,
         2,
         1,
         {"GoToFrame -2", "GoToFrame -1", "GoToFrame 0", "GoToFrame 1", "GoToFrame 2", "GoToFrame 5"},
         {-2, -1, 0, 1, 2},
         -2,
         2},
        {7, 7, 4, {"GoToFrame 7", "GoToFrame 5"}, {7}, 7, 7},
        // An end before the start writes no frame, and the header promises none.
        {5, 4, 3, {"GoToFrame 5"}, {}, 5, 4},
    };
    for (const Case &c : cases) {
        // Frame 5 is where the scene stands before the run, so it must be the last command sent
        // and the frame afterwards, even when no frame is written.
        host->goToFrame(5);
        SdExportSettings settings = settingsFor(c.start, c.end, c.step, false);
        list(settings, cube, kSdExportMatrix);
        const std::size_t before = host->commandLog().size();
        // The return value is the number of frames written, 0 for the reversed range; that run
        // still leaves a readable file.
        EXPECT_EQ(runSdExport(settings), static_cast<int>(c.numbers.size())) << c.start << ".." << c.end;
        EXPECT_EQ(commandsSince(before), c.sent) << c.start << ".." << c.end;
        EXPECT_EQ(host->scene().frame(), 5);
        const ReadBack r = readBack(path);
        EXPECT_EQ(r.header.firstFrame, c.first);
        EXPECT_EQ(r.header.lastFrame, c.last);
        EXPECT_EQ(r.frameNumbers, c.numbers);
        EXPECT_EQ(r.header.version, 6.0f);
        EXPECT_EQ(r.header.layoutCode, 1);
        // The sizes promised by the header must add up to the real file: everything before the
        // frames, then one fixed size for each frame.
        EXPECT_EQ(static_cast<std::uint64_t>(r.header.dataOffset) +
                      static_cast<std::uint64_t>(r.header.frameSize) * c.numbers.size(),
                  r.size);
    }
}

TEST_F(SdExportRun, RestGeometryLeavesOutCagePointsAndSplitsPolygonsIntoFans) {
    // Points 1 and 2 are the cage of a patch: the others are renumbered.
    const KhItemId shape =
        object("Shape", {{0, 0, 0}, {9, 9, 9}, {8, 8, 8}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
               {{"PTCH", {1, 2, 2, 1}},
                {"FACE", {0, 3, 4, 5}},
                {"CURV", {0, 6}},
                {"FACE", {0, 5, 6}},
                {"FACE", {3, 6}},
                {"FACE", {0, 3, 4, 5, 6}}});
    // Only the first three components reach the file; the fourth is dropped.
    host->scene().find(shape)->color = {0.5f, 0.25f, 1.0f, 1.0f};
    SdExportSettings settings = settingsFor(0, 0, 1, false);
    list(settings, shape, kSdExportMatrix);
    // Clears what listing the object may have reported, so that the one entry counted at the end
    // is the run's own.
    host->messages().clear();
    ASSERT_EQ(runSdExport(settings), 1);
    const ReadBack r = readBack(path);
    ASSERT_EQ(r.objects.size(), 1u);
    const SdObjectHeader &h = r.objects[0];
    EXPECT_EQ(h.name.view(), "Shape");
    EXPECT_EQ(h.nameLength, 5);
    EXPECT_EQ(h.textureLength, 0);
    EXPECT_EQ(h.mode, 0);
    EXPECT_EQ(h.color, (SdTriple{0.5f, 0.25f, 1.0f}));
    // Points 0, 3, 4, 5 and 6 are left and become 0 to 4, and the face corners below have to use
    // the new numbers.
    EXPECT_EQ(r.vertices[0], (std::vector<SdTriple>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}));
    std::vector<std::array<std::int32_t, 3>> corners;
    // The fans start at each polygon's first corner. The pentagon (0, 3, 4, 5, 6) becomes (0, 1,
    // 2, 3, 4) and splits into (0, 1, 2), (0, 2, 3) and (0, 3, 4); the triangle (0, 5, 6) becomes
    // (0, 3, 4).
    for (const SdFace &f : r.faces[0]) {
        corners.push_back({f.corners[0], f.corners[1], f.corners[2]});
        EXPECT_EQ(f.faceFlag, 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(f.cornerFlags[k], 1);
            EXPECT_EQ(f.uvw[k], SdTriple{});  // no texture
        }
    }
    // The quad (0, 3, 4, 5) gives two triangles, the pentagon three; the
    // curve and the two-point polygon none.
    const std::vector<std::array<std::int32_t, 3>> expected = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4},
                                                               {0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    EXPECT_EQ(corners, expected);
    EXPECT_EQ(h.faceCount, 6);
    EXPECT_EQ(std::string(settings.objects[0]->description.view()), "Vertices: 5, Faces: 6");
    EXPECT_EQ(host->messages().entries().size(), 1u);
    EXPECT_EQ(boxes(MessageKind::Info), std::vector<std::string>{"SD export: 1 of 1 frames were written. | " + path});
}

TEST_F(SdExportRun, SceneScaleScalesLengthsButNotRestVerticesPivotsOrAngles) {
    const KhItemId ball = object("Ball", {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}, {{"FACE", {0, 1, 2}}});
    host->scene().setPosition(ball, {1, 0, 0});
    host->scene().setScale(ball, {1, 2, 3});
    host->scene().setRotation(ball, {0, 0, 30});
    const KhItemId pivoted = object("Pivoted", 3, {{"FACE", {0, 1, 2}}});
    host->scene().setPosition(pivoted, {0, 4, 0});
    host->scene().setPivot(pivoted, {0.5, 0, 0});
    SdExportSettings settings = settingsFor(0, 0, 1, false);
    // Multiplies what the run writes as lengths in the scene: position 1 becomes origin 2, and
    // item scaling (1, 2, 3) becomes (2, 4, 6). The rest vertices and the pivot stay as they are
    // in the object.
    settings.Scale = 2.0f;
    list(settings, ball, kSdExportVertex);
    list(settings, pivoted, kSdExportMatrix);
    ASSERT_EQ(runSdExport(settings), 1);
    const ReadBack r = readBack(path);
    EXPECT_EQ(r.vertices[0], (std::vector<SdTriple>{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}));

    const SdObjectFrame &f = r.frames[0][0];
    EXPECT_EQ(f.name.view(), "Ball");
    EXPECT_EQ(f.origin, (SdTriple{2, 0, 0}));
    // The host's axes are unit vectors: the file's carry the item's scaling too.
    for (int axis = 0; axis < 3; ++axis) {
        // The matrix holds three numbers per axis and then the origin at 9 to 11. The axis lengths
        // are 2 times 1, 2 and 3, so 2, 4 and 6.
        const double length = std::hypot(f.matrix[3 * axis], f.matrix[3 * axis + 1], f.matrix[3 * axis + 2]);
        EXPECT_NEAR(length, 2.0 * (axis + 1), 1e-5) << axis;
    }
    EXPECT_EQ((SdTriple{f.matrix[9], f.matrix[10], f.matrix[11]}), f.origin);
    EXPECT_EQ(f.scale, (SdTriple{2, 4, 6}));
    // The scene is set in degrees and the file holds radians: 30 becomes about 0.5236.
    EXPECT_NEAR(f.rotation.z, 30.0 * std::acos(-1.0) / 180.0, 1e-6);
    // Vertex mode: every point where the host shows it, scaled.
    const std::vector<std::array<double, 3>> world = host->displacedPoints(ball);
    ASSERT_EQ(r.points[0][0].size(), world.size());
    for (std::size_t i = 0; i < world.size(); ++i) {
        EXPECT_NEAR(r.points[0][0][i].x, 2 * world[i][0], 1e-5) << i;
        EXPECT_NEAR(r.points[0][0][i].y, 2 * world[i][1], 1e-5) << i;
        EXPECT_NEAR(r.points[0][0][i].z, 2 * world[i][2], 1e-5) << i;
    }
    // The origin is the world position less the pivot along the scaled axes.
    const SdObjectFrame &p = r.frames[0][1];
    EXPECT_EQ(p.pivot, (SdTriple{0.5f, 0, 0}));
    const std::array<double, 3> at = host->scene().param(pivoted, KH_ITEM_PARAM_WORLD_POSITION);
    // With the object at (0, 4, 0) the origin is 2 * 0 - 2 * 0.5 = -1 along x and 2 * 4 = 8 along
    // y.
    EXPECT_NEAR(p.origin.x, 2 * at[0] - 2 * 0.5, 1e-5);
    EXPECT_NEAR(p.origin.y, 2 * at[1], 1e-5);
    // An object in matrix mode writes no points, only its frame record.
    EXPECT_TRUE(r.points[0][1].empty());
}

TEST_F(SdExportRun, VertexRecordsFollowThePointsFrameByFrame) {
    const KhItemId mover = object("Mover", 2, {{"FACE", {0, 1, 0}}});
    SdExportSettings settings = settingsFor(0, 2, 1, false);
    list(settings, mover, kSdExportVertex);
    // The object steps along y by 1 a frame, through the host's own keys.
    headless::SceneItem *item = host->scene().find(mover);
    // Keys take a time in seconds, so the frame is divided by the frame rate.
    for (int frame = 0; frame <= 2; ++frame) {
        headless::MotionValues values;
        values.position = {0, static_cast<double>(frame), 0};
        item->motion.createKey(frame / host->scene().framesPerSecond(), values);
    }
    ASSERT_EQ(runSdExport(settings), 3);
    const ReadBack r = readBack(path);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(r.points[static_cast<std::size_t>(k)][0].size(), 2u);
        // Point 1 sits at x = 1 in the object and the movement is along y alone, so x stays and y
        // equals the frame.
        EXPECT_NEAR(r.points[static_cast<std::size_t>(k)][0][1].x, 1.0, 1e-6) << k;
        EXPECT_NEAR(r.points[static_cast<std::size_t>(k)][0][1].y, k, 1e-6) << k;
        EXPECT_NEAR(r.frames[static_cast<std::size_t>(k)][0].origin.y, k, 1e-6) << k;
    }
}

TEST_F(SdExportRun, AMeshThatChangesWhileTheSceneStepsStillGivesRecordsOfItsHeaderSize) {
    const KhItemId blob = object("Blob", 3, {{"FACE", {0, 1, 2}}});
    SdExportSettings settings = settingsFor(0, 2, 1, false);
    list(settings, blob, kSdExportVertex);
    // As a mesh sequence would, each frame swaps the object's points for another count.
    host->commands().define("GoToFrame", [](std::string_view arguments) {
        // The mesh has 1, 3 and 5 points at frames 0, 1 and 2, while the header promises 3. The
        // resize below keeps the points that exist and gives new ones the value (7, 7, 7).
        const int frame = std::stoi(std::string(arguments));
        headless::ObjectGeometry g = *host->objects().geometry(host->scene().findByName("Blob")->id);
        g.points.resize(static_cast<std::size_t>(1 + 2 * frame), {7, 7, 7});
        host->objects().setGeometry(host->scene().findByName("Blob")->id, g);
        host->goToFrame(frame);
        return KH_COMMAND_OK;
    });
    const int written = runSdExport(settings);
    // Puts the plain command back before the first ASSERT, since a failed ASSERT would leave the
    // test and the shared host would keep the swapping one.
    host->commands().define("GoToFrame", [](std::string_view arguments) {
        host->goToFrame(std::stoi(std::string(arguments)));
        return KH_COMMAND_OK;
    });
    ASSERT_EQ(written, 3);
    const ReadBack r = readBack(path);  // reads every record to the file's last byte
    ASSERT_EQ(r.points.size(), 3u);
    // Missing points are filled up with zeros and extra ones are cut, so that each record keeps
    // the size given in the header. Otherwise the reader would take the next record from the wrong
    // place.
    for (const auto &frame : r.points)
        EXPECT_EQ(frame[0].size(), 3u);
    EXPECT_EQ(r.points[0][0][1], SdTriple{});  // a point the mesh no longer has
    EXPECT_EQ(r.points[2][0][2], (SdTriple{7, 7, 7}));
}

TEST_F(SdExportRun, TheCameraGetsItsAnglesUpVectorAndBankWithItsParent) {
    const KhItemId rig = host->scene().addObject("Rig");
    host->scene().setRotation(rig, {0, 0, 10});
    // A child of the rig, so that the banks add up: 10 and 5 give the 15 expected below.
    const KhItemId camera = host->scene().addCamera("Shot", rig);
    host->scene().setRotation(camera, {0, 0, 5});
    host->scene().setPosition(camera, {1, 2, 3});
    host->scene().find(camera)->fov = {1.0, 0.75};
    SdExportSettings settings = settingsFor(0, 1, 1, true);
    settings.Camera = camera;
    settings.Scale = 3.0f;
    ASSERT_EQ(runSdExport(settings), 2);
    const ReadBack r = readBack(path);
    EXPECT_EQ(r.header.objectCount, 0);
    EXPECT_EQ(r.header.hasCamera, 1);
    // 83 bytes of header, 24 of camera header, and for each of the two frames 4 for the number and
    // 104 for the camera: 323 in all.
    EXPECT_EQ(r.size, 83u + 24u + 2u * (4u + 104u));
    EXPECT_EQ(r.camera.fovVertical, 0.75f);
    EXPECT_EQ(r.camera.camValue1, 1.0f);
    EXPECT_EQ(r.camera.camValue2, 1000.0f);
    const std::array<double, 3> up = host->scene().param(camera, KH_ITEM_PARAM_UP);
    const std::array<double, 3> rigUp = host->scene().param(rig, KH_ITEM_PARAM_UP);
    // The header's up vector is the plain sum of the camera's and its parent's, while the up in a
    // frame is the camera's alone.
    EXPECT_NEAR(r.camera.upVector.x, up[0] + rigUp[0], 1e-6);
    EXPECT_NEAR(r.camera.upVector.y, up[1] + rigUp[1], 1e-6);
    ASSERT_EQ(r.cameraFrames.size(), 2u);
    const SdCameraFrame &f = r.cameraFrames[0];
    // In degrees, unlike the rotation in an object's frame, which is in radians.
    EXPECT_NEAR(f.bank, 15.0f, 1e-4);
    const std::array<double, 3> eye = host->scene().param(camera, KH_ITEM_PARAM_WORLD_POSITION);
    const std::array<double, 3> forward = host->scene().param(camera, KH_ITEM_PARAM_FORWARD);
    EXPECT_NEAR(f.eye.x, 3 * eye[0], 1e-5);
    EXPECT_NEAR(f.eye.z, 3 * eye[2], 1e-5);
    EXPECT_NEAR(f.target.x, f.eye.x + forward[0], 1e-5);  // the forward axis is not scaled
    EXPECT_NEAR(f.target.z, f.eye.z + forward[2], 1e-5);
    EXPECT_NEAR(f.up.y, up[1], 1e-6);
    EXPECT_EQ((std::vector<float>(f.matrix + 12, f.matrix + 16)), (std::vector<float>{0, 0, 0, 1}));
    // Four numbers to a row: the row from index 8 starts with the forward axis, the first row ends
    // with the scaled eye's x, and the last row is 0, 0, 0, 1.
    EXPECT_NEAR(f.matrix[8], forward[0], 1e-6);
    EXPECT_EQ(f.matrix[3], f.eye.x);

    // A camera that is not there, or not asked for, is not written.
    for (const auto &[add, chosen] : {std::pair{1, KH_NO_ITEM}, std::pair{0, camera}, std::pair{1, rig}}) {
        // The last pair chooses the rig, which is an object and no camera. In all three cases the
        // run goes on without a camera and still writes its two frames.
        settings.AddCam = add;
        settings.Camera = chosen;
        ASSERT_EQ(runSdExport(settings), 2);
        EXPECT_EQ(readBack(path).header.hasCamera, 0) << add << " " << chosen;
    }
}

TEST_F(SdExportRun, TexturesNameTheirImageAndGiveTheCornersTheirUvs) {
    const std::string image = (folder / "skin.png").generic_string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host loads it.
    std::ofstream(image) << "not read";
    struct Case {
        const char *label;
        int projection;
        bool withImage;
        std::vector<SdTriple> uvs;  // corner by corner of the one triangle
    };
    // The map made below has no value for point 2, so that corner gets zeros. Planar along z takes
    // x and y and adds 0.5 to each: point (1, 0, 0) gives (1.5, 0.5).
    const Case cases[] = {
        {"uv map", KH_PROJECTION_UV, true, {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0, 0, 0}}},
        {"planar along z", KH_PROJECTION_PLANAR, true, {{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {0.5f, 1.5f, 0}}},
        {"no image: no name but the layer's uvs",
         KH_PROJECTION_UV,
         false,
         {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0, 0, 0}}},
    };
    int made = 0;
    for (const Case &c : cases) {
        clearScene();
        // A file of its own: the host keeps surfaces and their textures per object file.
        const std::string name = "Skin" + std::to_string(made++);
        const KhItemId id = object(name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{"FACE", {0, 1, 2}}});
        headless::ObjectGeometry g = *host->objects().geometry(id);
        g.vmaps.push_back({"TXUV", "Texture", 2, {{0, {0.1f, 0.2f}}, {1, {0.3f, 0.4f}}}});
        host->objects().setGeometry(id, g);
        headless::SurfaceModel *surface = host->surfaces().find(g.file, "Default");
        ASSERT_NE(surface, nullptr) << c.label;
        headless::TextureModel *texture = host->textures().texture(*surface, "BaseColor");
        ASSERT_NE(texture, nullptr);
        host->textures().addLayer(*texture, KH_LAYER_PROCEDURAL);  // not an image layer: passed over
        headless::TextureLayerModel &layer = host->textures().addLayer(*texture, KH_LAYER_IMAGE);
        layer.projection = c.projection;
        layer.axis = KH_AXIS_Z;
        layer.uvMap = "Texture";
        layer.image = c.withImage ? host->images().load(image) : nullptr;
        SdExportSettings settings = settingsFor(0, 0, 1, false);
        list(settings, id, kSdExportMatrix);
        ASSERT_EQ(runSdExport(settings), 1) << c.label;
        const ReadBack r = readBack(path);
        ASSERT_EQ(r.faces.size(), 1u);
        EXPECT_EQ(r.objects[0].texture.view(), c.withImage ? image : "") << c.label;
        ASSERT_EQ(r.faces[0].size(), 1u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.faces[0][0].uvw[k].x, c.uvs[static_cast<std::size_t>(k)].x, 1e-6) << c.label << k;
            EXPECT_NEAR(r.faces[0][0].uvw[k].y, c.uvs[static_cast<std::size_t>(k)].y, 1e-6) << c.label << k;
            EXPECT_EQ(r.faces[0][0].uvw[k].z, 0.0f) << c.label << k;
        }
        // The header's sizes count the texture name as written.
        EXPECT_EQ(static_cast<std::uint64_t>(r.header.dataOffset) + static_cast<std::uint64_t>(r.header.frameSize),
                  r.size)
            << c.label;
    }
}

// A folder that cannot take the file is refused with the folder and why,
// before any frame; the scene stays put.
TEST_F(SdExportRun, AFileThatCannotBeOpenedIsReportedAndTheSceneStaysPut) {
    std::ofstream(folder / "plain") << "a file, not a folder";
    struct Case {
        fs::path folder;
        const char *reason;
    };
    const Case cases[] = {
        {folder / "no such folder", "no such folder"},
        {folder / "plain", "it is not a folder"},
    };
    for (const Case &c : cases) {
        host->messages().clear();
        SdExportSettings settings = settingsFor(0, 3, 1, false);
        const std::string missing = (c.folder / "out.sd").generic_string();
        settings.File.assign(missing);
        host->goToFrame(2);
        // Taken after goToFrame, so that only the run's commands count; none is expected, because
        // the folder is checked before the scene moves.
        const std::size_t before = host->commandLog().size();
        EXPECT_EQ(runSdExport(settings), -1);
        EXPECT_EQ(boxes(MessageKind::Error),
                  std::vector<std::string>{"Nothing was exported: the folder cannot take files. | " +
                                           c.folder.generic_string() + ": " + c.reason});
        EXPECT_EQ(host->messages().entries().size(), 1u);
        EXPECT_TRUE(commandsSince(before).empty());
        EXPECT_FALSE(fs::exists(fs::u8path(missing)));
    }
}

TEST_F(SdExportRun, AContentRelativeFileIsWrittenInTheContentFolder) {
    // The folder has to exist beforehand: the run refuses a missing one, as the test above shows,
    // and does not create it.
    fs::create_directories(folder / "sd");
    host->scene().setContentDirectory(folder.generic_string());
    SdExportSettings settings = settingsFor(0, 0, 1, false);
    settings.File.assign("sd/relative.sd");
    EXPECT_EQ(runSdExport(settings), 1);
    EXPECT_TRUE(fs::exists(folder / "sd" / "relative.sd"));
    EXPECT_EQ(std::vector<std::string>(), boxes(MessageKind::Error));
    host->scene().setContentDirectory("");
}

TEST_F(SdExportRun, AFileThatCannotTakeItsNameLeavesNothingBehind) {
    // A folder of that name, with something in it, is not replaced: it is
    // refused before the scene is stepped.
    const fs::path taken = folder / "taken.sd";
    fs::create_directories(taken);
    std::ofstream(taken / "keep.txt") << "kept";
    SdExportSettings settings = settingsFor(0, 1, 1, false);
    settings.File.assign(taken.generic_string());
    EXPECT_EQ(runSdExport(settings), -1);
    EXPECT_EQ(
        boxes(MessageKind::Error),
        std::vector<std::string>{"Could not open file to write: " + taken.generic_string() + " | not a regular file"});
    // A refused run leaves the folder's content alone and no .part file next to it.
    EXPECT_TRUE(fs::exists(taken / "keep.txt"));
    EXPECT_FALSE(fs::exists(taken.generic_string() + ".part"));
}

TEST_F(SdExportRun, ACancelledRunLeavesOnlyAWholeFileOfTheFramesWritten) {
    const KhItemId cube = object("Cube", 3, {{"FACE", {0, 1, 2}}});
    struct Case {
        int cancelAt;  // the step the artist cancels at
        int written;
        bool replaced;  // the earlier file gave way
        std::vector<std::string> infos;
    };
    // Cancelling at step n stops before that frame is written: step 3 leaves 2 frames, and step 1
    // leaves none, which returns -1 and keeps the earlier file. Step 0 never cancels.
    const Case cases[] = {
        {3, 2, true, {"SD export cancelled: 2 of 5 frames were written. | " + path}},
        {1, -1, false, {"SD export cancelled before its first frame: no file was written."}},
        {0, 5, true, {"SD export: 5 of 5 frames were written. | " + path}},
    };
    for (const Case &c : cases) {
        { std::ofstream(path) << "earlier"; }
        host->messages().clear();
        host->progress().cancelAt(c.cancelAt);
        host->goToFrame(1);
        SdExportSettings settings = settingsFor(10, 14, 1, false);
        list(settings, cube, kSdExportVertex);
        host->messages().clear();
        EXPECT_EQ(runSdExport(settings), c.written) << c.cancelAt;
        EXPECT_EQ(boxes(MessageKind::Info), c.infos) << c.cancelAt;
        // The scene returns to its frame after a cancelled run as well.
        EXPECT_EQ(host->scene().frame(), 1) << c.cancelAt;
        EXPECT_FALSE(fs::exists(fs::u8path(path + ".part"))) << c.cancelAt;
        if (!c.replaced) {
            std::ifstream in(path);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "earlier") << c.cancelAt;
            continue;
        }
        const ReadBack r = readBack(path);
        EXPECT_EQ(r.header.firstFrame, 10);
        // The header describes the frames written, not the ones asked for: 2 frames from 10 make
        // the last one 11, not 14.
        EXPECT_EQ(r.header.lastFrame, 10 + c.written - 1) << c.cancelAt;
        EXPECT_EQ(r.frameNumbers.size(), static_cast<std::size_t>(c.written)) << c.cancelAt;
    }
    host->progress().cancelAt(0);
}

TEST_F(SdExportRun, TheMonitorShowsEachFrame) {
    SdExportSettings settings = settingsFor(0, 4, 2, false);
    // The host may hold lines from earlier runs, so only the ones after this count are compared.
    const std::size_t before = host->progress().lines().size();
    ASSERT_EQ(runSdExport(settings), 3);
    const std::vector<std::string> lines(host->progress().lines().begin() + static_cast<std::ptrdiff_t>(before),
                                         host->progress().lines().end());
    // The monitor names the scene's frame, here 0, 2 and 4, and not the number stored in the file.
    // No object is listed, and the frames are written all the same.
    EXPECT_EQ(lines, (std::vector<std::string>{"progress SD Export: 1/3 Frame 0", "progress SD Export: 2/3 Frame 2",
                                               "progress SD Export: 3/3 Frame 4"}));
}

}  // namespace
}  // namespace kestrano::sd

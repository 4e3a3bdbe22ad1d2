// VX_MeshImport through the headless host and the built module: frames shown
// by replacing the object, nulls for missing frames, the surface carried
// through its file, motion blur from the speed map, saved blocks and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "headless/host.h"
#include "headless/item_numbers.h"
#include "headless/object_file.h"
#include "headless/states.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

using testing::meshFramePath;
using testing::TempFolder;
using testing::writeMeshSequence;

constexpr const char *kHandler = "DisplacementHandler";
// Serves both as the server's name in ApplyServer and as the first line of its saved block.
constexpr const char *kImporter = "VX_MeshImport";

// One object named "fluid" with the importer applied, driven through its callbacks and the host's
// clock without opening a panel. The host kind decides whether there is an interface; with
// HostKind::ScreamerNet there is none. The command log is cleared last, so a test sees just what
// the importer itself sends.
struct MeshScene {
    explicit MeshScene(HostKind kind = HostKind::Layout) : host(kind) {
        host.loadModule(KESTRANO_MODULE_PATH);
        object = host.scene().addObject("fluid");
        host.scene().select(object);
        EXPECT_EQ(host.runCommand(std::string("ApplyServer ") + kHandler + " " + kImporter), KH_COMMAND_OK);
        host.commands().clearLog();
    }

    // The index counts from 1 among the object's displacement servers, so a test that applies the
    // importer again reaches the new one with 2 and up.
    AppliedServer &importer(int index = 1) {
        AppliedServer *server = host.scene().server(object, kHandler, index);
        EXPECT_NE(server, nullptr);
        return *server;
    }

    // A block changes the settings it names and leaves the others alone. Tests use this to flip
    // one key, as with {tag, "LockCurrent 0", "End"}, while the sequence stays loaded.
    void load(std::vector<std::string> lines, int index = 1) {
        LineLoadState state(std::move(lines));
        AppliedServer &server = importer(index);
        server.funcs.inst->load(server.instance, state.state());
    }

    std::vector<std::string> save(int index = 1) {
        LineSaveState state;
        AppliedServer &server = importer(index);
        server.funcs.inst->save(server.instance, state.state());
        return state.lines();
    }

    /// A block for the sequence NAME in `folder` from `start` to `end`.
    void loadSequence(const TempFolder &folder, const std::string &name, int start, int end,
                      std::vector<std::string> more = {}, const char *extension = "bin") {
        // The File line names the start frame, which need not exist on disk: one test starts at 0
        // with just frames 90 and 10 written. Lines from `more` go in before End, so they are read
        // as part of the same block.
        std::vector<std::string> lines = {kImporter,
                                          "File " + meshFramePath(folder, name, start, extension),
                                          "Dir " + folder.dir(),
                                          "Name " + name,
                                          "Padding 4",
                                          "StartFrame " + std::to_string(start),
                                          "EndFrame " + std::to_string(end),
                                          "ObjDir " + folder.dir()};
        lines.insert(lines.end(), more.begin(), more.end());
        lines.push_back("End");
        load(lines);
    }

    // Reading empties the log, so each call returns what was sent since the one before. Tests also
    // call it for that effect alone, dropping the result.
    std::vector<std::string> commands() {
        std::vector<std::string> texts = host.commands().texts();
        host.commands().clearLog();
        return texts;
    }

    const ObjectGeometry *geometry() { return host.objects().geometry(object); }
    // The sequence fixture puts the frame number in the x of the first point, so this tells which
    // frame is shown. Without a mesh it gives NaN, which equals nothing, so a comparison with a
    // frame number fails instead of passing by chance.
    float firstX() {
        const ObjectGeometry *g = geometry();
        return g && !g->points.empty() ? g->points[0][0] : std::nanf("");
    }
    // Leaves out the "0x", because the importer sends both spellings: the selection before a
    // ReplaceWithNull has no prefix, the other selections have one.
    std::string selectHex() const {
        char text[32];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(itemNumber(object)));
        return text;
    }

    Host host;
    KhItemId object = KH_NO_ITEM;
};

// Follows a surface from frame to frame. Before a frame is replaced, its surface is saved to the
// sequence's file, and the next frame reads it back from there. The save therefore has to name the
// outgoing file: going to frame 2 saves the surface of frames[0].
TEST(MeshImport, ShowsEachFrameWithTheSurfaceCarriedThroughItsFile) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1, 2, 3});
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 3);
    // The block has no SurfaceFile key, so the file is named after the sequence. The folder text
    // already ends in a separator, so the name is simply appended.
    const std::string surfaceFile = folder.dir() + "fluid.srf";
    const std::string select = "SelectItem 0x" + s.selectHex();
    struct Step {
        int frame;
        std::vector<std::string> commands;
    } steps[] = {
        // The first frame applied has no surface of the sequence's own to save yet.
        {1, {select, "ReplaceWithObject " + frames[0], select}},
        {2,
         {select, "Surf_SetSurf \"Default\" \"" + frames[0] + "\"", "Surf_Save \"" + surfaceFile + "\"",
          "ReplaceWithObject " + frames[1], select}},
        {3,
         {select, "Surf_SetSurf \"Default\" \"" + frames[1] + "\"", "Surf_Save \"" + surfaceFile + "\"",
          "ReplaceWithObject " + frames[2], select}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.frame);
        // The steps run in order on one scene, because each step's commands depend on the frame
        // shown before it.
        s.host.goToFrame(step.frame);
        EXPECT_EQ(s.commands(), step.commands);
        for (const CommandLogEntry &entry : s.host.commandLog())
            EXPECT_EQ(entry.result, KH_COMMAND_OK) << entry.text;
        ASSERT_NE(s.geometry(), nullptr);
        EXPECT_EQ(s.firstX(), static_cast<float>(step.frame));
        EXPECT_EQ(s.geometry()->file, frames[static_cast<std::size_t>(step.frame - 1)]);
        // The first frame's polygons get the host's default surface; from the
        // second on they take it from the file, definition and all.
        for (const PolygonView &p : s.geometry()->polygons)
            EXPECT_EQ(p.surface, "Default");
        EXPECT_EQ(s.geometry()->surfaces.size(), step.frame == 1 ? 0u : 1u);
    }
    EXPECT_TRUE(std::ifstream(surfaceFile).good());
    // The same frame again shows nothing new.
    s.host.goToFrame(3);
    EXPECT_TRUE(s.commands().empty());
}

// The null is sent on the change from a mesh to a missing frame and not repeated: 3 sends it and 4
// sends nothing. Showing frame 5 resets that, so 7, which is past the end of the sequence, sends
// it again.
TEST(MeshImport, ARunOfMissingFramesBecomesANullOnce) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1, 2, 5});
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 5);
    s.host.goToFrame(1);
    // Drops the commands of frame 1, so that the first step starts from a shown mesh and an empty
    // log.
    s.commands();
    struct Step {
        int frame;
        bool null;
        std::vector<std::string> commands;
    } steps[] = {
        {3, true, {"SelectItem " + s.selectHex(), "ReplaceWithNull fluid", "SelectItem 0x" + s.selectHex()}},
        {4, true, {}},
        {5, false, {}},
        {7, true, {"SelectItem " + s.selectHex(), "ReplaceWithNull fluid", "SelectItem 0x" + s.selectHex()}},
        {2, false, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.frame);
        s.host.goToFrame(step.frame);
        const std::vector<std::string> sent = s.commands();
        // The command lists of the steps with a mesh are left empty and not compared; for those
        // the shown frame is what counts.
        if (step.null) {
            EXPECT_EQ(sent, step.commands);
            EXPECT_EQ(s.geometry(), nullptr);
        } else {
            ASSERT_NE(s.geometry(), nullptr);
            EXPECT_EQ(s.firstX(), static_cast<float>(step.frame));
        }
    }
}

// A damaged frame is treated like a missing one, with a null sent once per run, and its reason
// goes to the panel and to the instance's description.
TEST(MeshImport, DamagedFramesShowNoMeshAndSayWhyWithoutABox) {
    TempFolder folder;
    const std::vector<std::string> frames = testing::writeDamagedMeshSequence(folder, "fluid");
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 4);
    // The panel is opened before the first frame, so the readings below also show that an open
    // panel follows each frame change.
    ASSERT_EQ(s.host.instances().edit(s.object, kHandler, 1), KH_COMMAND_OK);
    FormPanelModel *panel = s.host.openPanel("Voluxa Mesh Import");
    ASSERT_NE(panel, nullptr);
    const std::string zeroed = std::string("fluid0002.bin: ") + testing::kZeroedIdentifierReason;
    const std::string cut = std::string("fluid0003.bin: ") + testing::kCutAt40Reason;
    const std::string null = "ReplaceWithNull fluid";
    struct Step {
        int frame;
        int shownX;  // 0: no mesh
        // The last damage found, not the state of the current frame. Good frame 4 still reports
        // frame 2's reason, and frame 1 at the end still reports frame 3's.
        std::string damaged;
        std::vector<std::string> replacements;
    } steps[] = {
        {1, 1, "", {"ReplaceWithObject " + frames[0]}},
        // Never asked to load: a host keeps the last mesh when a load fails.
        {2, 0, zeroed, {null}},
        {3, 0, cut, {}},
        // Scrubbed back, the damaged frame shows no neighbour's mesh either.
        {2, 0, zeroed, {}},
        {4, 4, zeroed, {"ReplaceWithObject " + frames[3]}},
        {3, 0, cut, {null}},
        {1, 1, cut, {"ReplaceWithObject " + frames[0]}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.frame);
        s.host.goToFrame(step.frame);
        std::vector<std::string> replacements;
        // Selection and surface commands are filtered out; what matters here is whether a mesh or
        // a null was put in place.
        for (const std::string &command : s.commands())
            if (command.rfind("Replace", 0) == 0)
                replacements.push_back(command);
        EXPECT_EQ(replacements, step.replacements);
        if (step.shownX == 0) {
            EXPECT_EQ(s.geometry(), nullptr);
        } else {
            ASSERT_NE(s.geometry(), nullptr);
            EXPECT_EQ(s.firstX(), static_cast<float>(step.shownX));
        }
        const std::string line = step.damaged.empty() ? "" : " Damaged frame: " + step.damaged;
        EXPECT_EQ(s.host.instances().describe(s.object),
                  "DisplacementHandler 1 VX_MeshImport: VX Mesh Importer" + line + "\n");
        EXPECT_EQ(panel->stringValue("Damaged Frame"), step.damaged);
    }
    // Layout keeps no log that needs no closing: the line and the panel say it.
    EXPECT_TRUE(s.host.messages().entries().empty()) << s.host.messages().print();

    // Another sequence starts with nothing damaged.
    writeMeshSequence(folder, "other", {1});
    ASSERT_EQ(panel->set("File Path", meshFramePath(folder, "other", 1)), PanelAction::Applied);
    EXPECT_EQ(panel->stringValue("Damaged Frame"), "");
    EXPECT_EQ(s.host.instances().describe(s.object), "DisplacementHandler 1 VX_MeshImport: VX Mesh Importer\n");
}

#if !defined(_WIN32)
// Opening a FIFO for reading normally waits until something opens it for writing, and nothing here
// does, so a plain open would hang at frame 2. The name and number fit the sequence, which leaves
// the kind of file as the one sign that it is no frame.
TEST(MeshImport, AFifoNamedLikeAFrameIsAMissingFrameAndNeverBlocks) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1});
    ASSERT_EQ(::mkfifo(meshFramePath(folder, "fluid", 2).c_str(), 0600), 0);
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 2);
    s.host.goToFrame(1);
    s.host.goToFrame(2);
    EXPECT_EQ(s.geometry(), nullptr);
}
#endif

// The displacement is the speed times the time since the shown frame began, scaled by BlurLength.
// At 0.03 s past frame 10 that is 0.03 x 0.5 = 0.015, so point 1 with speed (3, 1, 0) moves by
// (0.045, 0.015, 0). A time before the frame gives 0, not a backward move.
TEST(MeshImport, MotionBlurFollowsTheSpeedMapWithinAFrame) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {10});
    MeshScene s;
    s.loadSequence(folder, "fluid", 10, 10, {"BlurLength 0.5"});
    s.host.goToFrame(10);
    s.commands();
    ASSERT_NE(s.geometry(), nullptr);
    // A copy of the undisplaced points, used both as the input of each pass and as the base for
    // its expected result.
    const std::vector<std::array<float, 3>> points = s.geometry()->points;
    struct Case {
        double time;
        double offset;  // blurOffset: (time - 10/30) x 0.5
    } cases[] = {
        {10.0 / 30 + 0.02, 0.01},
        {10.0 / 30, 0.0},
        {10.0 / 30 - 0.01, 0.0},
        {10.0 / 30 + 0.03, 0.015},
    };
    AppliedServer &importer = s.importer();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        // The host's motion-blur passes: the shown frame at times around it.
        importer.funcs.rend->newTime(importer.instance, 10, c.time);
        // A new time within the shown frame must not replace the object again.
        EXPECT_TRUE(s.commands().empty());
        const std::vector<std::array<double, 3>> moved = s.host.instances().displace(s.object, points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The speed map holds (3, i, 0).
            EXPECT_NEAR(moved[i][0], points[i][0] + c.offset * 3.0, 1e-6);
            EXPECT_NEAR(moved[i][1], points[i][1] + c.offset * static_cast<double>(i), 1e-6);
            // The speed has no z part, so z has to come back unchanged and needs no tolerance.
            EXPECT_DOUBLE_EQ(moved[i][2], points[i][2]);
        }
        EXPECT_LE(s.host.objects().openMeshAccesses(), 1u);
    }
    // Four passes make two mesh accesses, as many as there are cases with an offset above zero.
    // The check in the loop allows one at most to be open at a time.
    EXPECT_EQ(s.host.objects().meshAccessesMade(), 2u);
    // Frame 11 does not exist, so the mesh goes away, and the access held on it has to be closed
    // with it.
    s.host.goToFrame(11);
    EXPECT_EQ(s.host.objects().openMeshAccesses(), 0u);
}

// The speed here comes from an object file's "Speed" map. With no BlurLength in the block the
// default of 1 applies, so half a frame at 30 frames a second moves point 1 by 0.5/30 x 0.04,
// about 0.00067.
TEST(MeshImport, ObjectFramesAreBlurredWithTheirSpeedMap) {
    TempFolder folder;
    ObjectGeometry g;
    g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g.polygons = {{"FACE", {0, 1, 2}, "Skin"}};
    // Gives a speed to point 1 alone. Point 0 has no entry in the map and has to stay exactly
    // where it is.
    g.vmaps = {{"MORF", "Speed", 3, {{1, {0.04f, 0, 0}}}}};
    writeObjectFile(g, meshFramePath(folder, "obj", 0, "lwo"));
    MeshScene s;
    s.loadSequence(folder, "obj", 0, 0, {}, "lwo");
    s.host.goToFrame(0);
    ASSERT_NE(s.geometry(), nullptr);
    // Half a frame on is still frame 0, so the mesh stays and just the displacement changes.
    s.host.goToTime(0.5 / 30);
    const std::vector<std::array<double, 3>> moved = s.host.instances().displace(s.object, g.points);
    EXPECT_NEAR(moved[1][0], 1.0 + 0.5 / 30 * 0.04, 1e-7);
    EXPECT_DOUBLE_EQ(moved[0][0], 0.0);
}

// Inverted over 0 to 100, scene frame 10 becomes 0 + 100 - 10 = 90, the first path in the list.
// With inversion off and an offset of 2, scene frame 12 becomes 12 - 2 = 10, the second path.
TEST(MeshImport, MapsSceneFramesThroughInversionAndOffset) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {90, 10});
    MeshScene s;
    s.loadSequence(folder, "fluid", 0, 100, {"InvertSeq 1"});
    // Has no File line; the sequence loaded above stays in place.
    s.load({kImporter, "StartFrame 0", "EndFrame 100", "End"});
    s.host.goToFrame(10);
    EXPECT_EQ(s.geometry() ? s.geometry()->file : "", frames[0]);
    s.load({kImporter, "InvertSeq 0", "Offset 2", "End"});
    s.host.goToFrame(12);
    EXPECT_EQ(s.geometry() ? s.geometry()->file : "", frames[1]);
}

// While locked, the importer sends nothing for frames that exist and no null for frame 5, which
// does not. It still remembers the last frame seen, so unlocking changes nothing until the host
// moves to another frame.
TEST(MeshImport, LockedOrWithoutTheInterfaceItSendsNothing) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2});
    {
        MeshScene s;
        s.loadSequence(folder, "fluid", 1, 2, {"LockCurrent 1"});
        for (int frame : {1, 2, 5})
            s.host.goToFrame(frame);
        EXPECT_TRUE(s.commands().empty());
        s.load({kImporter, "LockCurrent 0", "End"});
        s.host.goToFrame(5);  // already the last frame seen: nothing to show
        EXPECT_TRUE(s.commands().empty());
        s.host.goToFrame(2);
        EXPECT_EQ(s.firstX(), 2.0f);
    }
    {
        // Without an interface nothing is sent even for the missing frame 3, and going back to
        // frame 1 makes no difference.
        MeshScene s(HostKind::ScreamerNet);
        s.loadSequence(folder, "fluid", 1, 2);
        for (int frame : {1, 2, 3, 1})
            s.host.goToFrame(frame);
        EXPECT_TRUE(s.commands().empty());
    }
}

// With a custom surface the polygons take their surface from the chosen file. The importer then
// sends no Surf_ commands, so that file is read but not written.
TEST(MeshImport, ACustomSurfaceIsHandedOverAndNothingIsSaved) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2});
    writeSurfaceFile({"Water", "Water", {'C', 'O', 'L', 'R', 0, 2, 0, 1}}, {"foam.png"}, folder.file("custom.srf"));
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 2, {"CustomSurface 1", "SurfacePath " + folder.file("custom.srf")});
    for (int frame : {1, 2}) {
        SCOPED_TRACE(frame);
        s.host.goToFrame(frame);
        // A search from the end limited to position 0 matches at the start alone, so this is a
        // prefix test; npos means the command does not begin with "Surf_".
        for (const std::string &command : s.commands())
            EXPECT_EQ(command.rfind("Surf_", 0), std::string::npos);
        ASSERT_NE(s.geometry(), nullptr);
        for (const PolygonView &p : s.geometry()->polygons)
            EXPECT_EQ(p.surface, "Water");
        ASSERT_EQ(s.geometry()->surfaces.size(), 1u);
        // The whole definition came through: four letters, two bytes of length and two of data
        // make 8.
        EXPECT_EQ(s.geometry()->surfaces[0].data.size(), 8u);
        EXPECT_EQ(s.geometry()->images, std::vector<std::string>{"foam.png"});
    }
    // With the file gone the polygons get no surface from the loader.
    std::filesystem::remove(folder.file("custom.srf"));
    // Moving from frame 2 back to 1 makes the importer read the surface file again, now that it is
    // missing. The mesh still has to appear.
    s.host.goToFrame(1);
    ASSERT_NE(s.geometry(), nullptr);
    EXPECT_TRUE(s.geometry()->surfaces.empty());
    for (const PolygonView &p : s.geometry()->polygons)
        EXPECT_EQ(p.surface, "Default");
}

// A surface handed over for one load must not reach a later, unrelated one. The object frame
// leaves the hand-over untouched, and the LoadObject that follows brings in a .bin file that could
// still pick it up.
TEST(MeshImport, TheHandOverIsUsedUpOnceSoLaterLoadsGetTheDefaultSurface) {
    TempFolder folder;
    ObjectGeometry g;
    g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g.polygons = {{"FACE", {0, 1, 2}, "Skin"}};
    writeObjectFile(g, meshFramePath(folder, "obj", 1, "lwo"));
    writeSurfaceFile({"Water", "Water", {}}, {}, folder.file("custom.srf"));
    const std::vector<std::string> bins = writeMeshSequence(folder, "other", {1});
    MeshScene s;
    // An object file is loaded by the host itself: the hand-over it was given goes unused.
    s.loadSequence(folder, "obj", 1, 1, {"CustomSurface 1", "SurfacePath " + folder.file("custom.srf")}, "lwo");
    s.host.goToFrame(1);
    ASSERT_NE(s.geometry(), nullptr);
    ASSERT_EQ(s.host.runCommand("LoadObject " + bins[0]), KH_COMMAND_OK);
    // The loaded item is found by its file name without the extension.
    const ObjectGeometry *other = s.host.objects().geometry(s.host.scene().findByName("other0001")->id);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->surfaces.size(), 1u);
    // A hand-over left lying around would show up here as "Water".
    EXPECT_EQ(other->surfaces[0].name, "Default");
}

// Both frames exist on disk, yet while rendering the importer puts a null in the object's place
// and loads no frame, since the replacement handler supplies the mesh. The null goes out at frame
// 1 and is not repeated at frame 2.
TEST(MeshImport, RenderingWithTheReplacementHandlerLeavesTheObjectToIt) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2});
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 2);
    s.host.scene().applyServer(s.object, "ObjReplacementHandler", "VX_MeshReplacement");
    s.host.scene().setRendering(true);
    s.host.goToFrame(1);
    s.host.goToFrame(2);
    EXPECT_EQ(s.commands(), (std::vector<std::string>{"SelectItem " + s.selectHex(), "ReplaceWithNull fluid",
                                                      "SelectItem 0x" + s.selectHex()}));
}

// The surfaces hear of the time just while rendering: showing frame 1 beforehand leaves the list
// empty.
TEST(MeshImport, TellsEachSurfaceOfTheNewTimeWhileRendering) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1});
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 1);
    s.host.goToFrame(1);
    EXPECT_TRUE(s.host.surfaces().nodeTimes().empty());
    s.host.scene().setRendering(true);
    // Lies within frame 1, so the frame number stays whole while the time keeps its fraction.
    s.host.goToTime(1.0 / 30 + 0.01);
    ASSERT_EQ(s.host.surfaces().nodeTimes().size(), 1u);
    const SurfaceTime &told = s.host.surfaces().nodeTimes()[0];
    EXPECT_EQ(told.objectFile, frames[0]);
    EXPECT_EQ(told.surface, "Default");
    EXPECT_EQ(told.frame, 1);
    EXPECT_DOUBLE_EQ(told.time, 1.0 / 30 + 0.01);
}

// Replacing a mesh needs the object selected, so the importer changes the selection and has to put
// it back. Neither item selected here is the importer's object, so a selection left as it was
// after the replacement would fail.
TEST(MeshImport, RestoresTheArtistsSelection) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1});
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 1);
    const KhItemId camera = s.host.scene().addCamera("Camera");
    const KhItemId other = s.host.scene().addObject("Other");
    s.host.scene().select(camera);
    s.host.scene().addToSelection(other);
    s.host.goToFrame(1);
    ASSERT_NE(s.geometry(), nullptr);
    // A selection of several items is rebuilt by adding to it, and the camera is the last one
    // added.
    EXPECT_EQ(
        s.commands().back(), "AddToSelection 0x" + [&] {
            char text[16];
            std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(itemNumber(camera)));
            return std::string(text);
        }());
    std::vector<KhItemId> selected = s.host.scene().selection();
    // Sorted, because this check is about which items are selected and not about their order.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<KhItemId>{std::min(camera, other), std::max(camera, other)}));
}

// A surface name is quoted as the host reads a name with blanks. A name no
// command can carry whole (a quote, a line break) is not sent; as this runs
// at every frame change and every rendered frame, it never opens a box.
TEST(MeshImport, SurfaceNamesAreQuotedAndNamesThatCannotBeSentOpenNoBox) {
    struct Case {
        const char *what;
        std::string surface;
        // Whether the surface commands can be sent for this name. If not, the frame change still
        // goes ahead without them.
        bool saved;
    } cases[] = {
        {"a plain name", "Skin", true},
        {"a blank", "Fluid Surface", true},
        {"two blanks in a row", "Wet  Skin", true},
        {"a quote", "Fluid\"Surface", false},
        {"a line break", "Fluid\nSurf_Save \"/tmp/x.srf\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1, 2, 3});
        const std::string surfaceFile = folder.dir() + "fluid.srf";
        // The sequence's own surface file already holds the surface.
        writeSurfaceFile({c.surface, c.surface, {}}, {}, surfaceFile);
        {
            MeshScene s;
            s.loadSequence(folder, "fluid", 1, 3);
            s.host.goToFrame(1);
            ASSERT_NE(s.geometry(), nullptr);
            ASSERT_EQ(s.geometry()->polygons[0].surface, c.surface);
            // Showing frame 1 is not under test here; its commands are dropped so that frame 2
            // starts with an empty log.
            s.commands();
            const std::string select = "SelectItem 0x" + s.selectHex();
            for (int frame : {2, 3}) {
                SCOPED_TRACE(frame);
                s.host.goToFrame(frame);
                std::vector<std::string> want = {select};
                // Surf_Save names a file but no surface, so it relies on the Surf_SetSurf before
                // it. When the name cannot be sent, both are left out: a save on its own could
                // write some other surface to the file.
                if (c.saved) {
                    want.push_back("Surf_SetSurf \"" + c.surface + "\" \"" +
                                   frames[static_cast<std::size_t>(frame - 2)] + "\"");
                    want.push_back("Surf_Save \"" + surfaceFile + "\"");
                }
                want.push_back("ReplaceWithObject " + frames[static_cast<std::size_t>(frame - 1)]);
                want.push_back(select);
                EXPECT_EQ(s.commands(), want);
                EXPECT_EQ(s.firstX(), static_cast<float>(frame));
                ASSERT_NE(s.geometry(), nullptr);
                // Holds for the unsendable names too: nothing overwrote the surface file written
                // above, so each frame still reads the name from it.
                EXPECT_EQ(s.geometry()->polygons[0].surface, c.surface);
            }
            EXPECT_TRUE(s.host.messages().entries().empty());
        }
        // A render node saves the surface at every rendered frame that has
        // one (the first finds a null) through the replacement handler, and
        // writes what cannot be sent to its output once.
        MeshScene node(HostKind::ScreamerNet);
        // The constructor left the object selected, so the replacement handler lands on the same
        // object as the importer.
        ASSERT_EQ(node.host.runCommand("ApplyServer ObjReplacementHandler VX_MeshReplacement"), KH_COMMAND_OK);
        node.loadSequence(folder, "fluid", 1, 3);
        node.host.render(1, 3, 1);
        std::size_t saves = 0;
        for (const std::string &command : node.commands())
            saves += command.rfind("Surf_Save \"" + surfaceFile + "\"", 0) == 0;
        EXPECT_EQ(saves, c.saved ? 2u : 0u);
        const std::vector<Message> &told = node.host.messages().entries();
        // Two frames run into the unsendable name, yet one message is expected, so the report is
        // not repeated for each frame.
        ASSERT_EQ(told.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            // Compares the beginning of the message, so the wording after it is free to change.
            EXPECT_EQ(
                told[0].first.rfind("VX Mesh Replacement: Could not send the command \"Surf_SetSurf\" to the host.", 0),
                0u)
                << told[0].first;
        }
    }
    {
        // An item name with a line break would carry a second command: it is
        // not sent, and the null it was for opens no box either.
        TempFolder folder;
        writeMeshSequence(folder, "fluid", {1, 2});
        MeshScene s;
        s.host.scene().rename(s.object, "fluid\nLoadObject /etc/passwd");
        s.loadSequence(folder, "fluid", 1, 2);
        // Frames 7 and 8 are missing and each follows a change that calls for a null; frame 1
        // between them shows a mesh, so the second null is not skipped as a repeat.
        for (int frame : {7, 1, 8}) {
            s.host.goToFrame(frame);
            for (const std::string &command : s.commands())
                EXPECT_EQ(command.find("ReplaceWithNull"), std::string::npos) << command;
        }
        EXPECT_TRUE(s.host.messages().entries().empty());
    }
}

// Saving has to give back the loaded block line for line, which fixes the order of the keys and
// the six decimals as well as the values. The two paths with blanks check that a value runs to the
// end of its line.
TEST(MeshImport, SavedBlocksKeepEverySetting) {
    TempFolder folder;
    MeshScene s;
    const std::vector<std::string> block = {kImporter,
                                            "File " + folder.file("fluid0001.md"),
                                            "Dir " + folder.dir(),
                                            "Name fluid",
                                            "Padding 4",
                                            "StartFrame 1",
                                            "EndFrame 40",
                                            "Offset 3",
                                            "LockCurrent 0",
                                            "LockLast 1",
                                            "InvertSeq 1",
                                            "ObjDir " + folder.dir() + "my objects/",
                                            "BlurLength 0.250000",
                                            "CustomSurface 1",
                                            "SurfacePath " + folder.file("my surface.srf"),
                                            "SurfaceFile fluid_7",
                                            "VelocityMode 1",
                                            "Velocity 1.000000 2.000000 3.000000",
                                            "TextureMode 2",
                                            "Texture 0.500000 0.000000 -1.000000",
                                            "End"};
    s.load(block);
    EXPECT_EQ(s.save(), block);
    // Keys in another order, and keys it does not know, load the same.
    std::vector<std::string> shuffled(block.rbegin() + 1, block.rend() - 1);
    // The reversed copy leaves out the tag and End, which have to stay first and last. Inserting
    // the unknown key and then the tag at the front puts the tag on top again.
    shuffled.insert(shuffled.begin(), "Unknown 12");
    shuffled.insert(shuffled.begin(), kImporter);
    shuffled.push_back("End");
    s.host.scene().select(s.object);
    // A second importer with fresh settings: loading into the first would hide a lost key, since
    // that one already holds these values.
    ASSERT_EQ(s.host.runCommand(std::string("ApplyServer ") + kHandler + " " + kImporter), KH_COMMAND_OK);
    s.load(shuffled, 2);
    EXPECT_EQ(s.save(2), block);

    struct Case {
        const char *label;
        std::vector<std::string> lines;
        std::vector<std::string> saved;  // lines of the saved block that must be present
    } cases[] = {
        {"no SurfaceFile key: the Name", {kImporter, "File /a/b0001.bin", "Name b", "End"}, {"SurfaceFile b"}},
        {"empty SurfaceFile: the Name",
         {kImporter, "File /a/b0001.bin", "Name b", "SurfaceFile ", "End"},
         {"SurfaceFile b"}},
        {"no File: tag and End", {kImporter, "Name b", "End"}, {}},
    };
    int index = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(s.host.runCommand(std::string("ApplyServer ") + kHandler + " " + kImporter), KH_COMMAND_OK);
        // Importers 1 and 2 are taken, so the cases use 3, 4 and 5, each starting from fresh
        // settings.
        s.load(c.lines, ++index);
        const std::vector<std::string> saved = s.save(index);
        // An empty list asks for more than no check: without a file the block has to shrink to its
        // tag and End, and the Name is not written.
        if (c.saved.empty()) {
            EXPECT_EQ(saved, (std::vector<std::string>{kImporter, "End"}));
        }
        for (const std::string &line : c.saved)
            EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end());
    }
}

// The extension of the File line decides which frames are looked for, so an .md block must not go
// looking for .bin files.
TEST(MeshImport, BlocksOfMdSequencesLoadWithTheirType) {
    TempFolder folder;
    // Frame 1 of an .md sequence: an empty frame (identifier 0xDABAFADA, format 1, nothing in it).
    const unsigned char empty[] = {0xDA, 0xFA, 0xBA, 0xDA, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    folder.write("fluid0001.md", std::string_view(reinterpret_cast<const char *>(empty), sizeof empty));
    MeshScene s;
    s.loadSequence(folder, "fluid", 1, 1, {}, "md");
    s.host.goToFrame(1);
    const std::vector<std::string> sent = s.commands();
    ASSERT_GE(sent.size(), 2u);
    // The command at index 0 selects the object. The first frame shown has no earlier surface to
    // save, so the replacement comes straight after it.
    EXPECT_EQ(sent[1], "ReplaceWithObject " + folder.file("fluid0001.md"));
}

// These blocks have no keys and are read by position, and their first line need not be the
// importer's tag. After the padding come two numbers, 9 and 5, that none of the expected lines
// show; the range 1 to 30 follows them. The old layout has no custom surface, so that setting
// stays at 0.
TEST(MeshImport, OlderPositionalBlocksLoad) {
    TempFolder folder;
    MeshScene s;
    s.load({"Something", folder.file("fluid0001.bin"), folder.dir(), "fluid", "4", "9", "5", "1", "30", "2", "1", "0",
            "1", folder.dir(), "0.75", "1", "1 2 3", "2", "4 5 6"});
    const std::vector<std::string> saved = s.save();
    for (const char *line :
         {"Padding 4", "StartFrame 1", "EndFrame 30", "Offset 2", "InvertSeq 1", "LockCurrent 0", "LockLast 1",
          "BlurLength 0.750000", "VelocityMode 1", "Velocity 1.000000 2.000000 3.000000", "TextureMode 2",
          "Texture 4.000000 5.000000 6.000000", "CustomSurface 0"})
        EXPECT_NE(std::find(saved.begin(), saved.end(), std::string(line)), saved.end()) << line;
}

// The importer writes its surface file at frame changes, so two objects sharing one file would
// overwrite each other's surface. A copy therefore gets its own file, numbered from the item's
// name: "fluid (2)" gives "fluid_2", and a name without such a number gives "fluid_0".
TEST(MeshImport, ACopyDuplicatesTheSurfaceFileUnderItsOwnName) {
    TempFolder folder;
    const std::string original = folder.dir() + "fluid.srf";
    writeSurfaceFile({"Skin", "Skin", {'C', 'O', 'L', 'R', 0, 2, 1, 2}}, {}, original);
    struct Case {
        const char *itemName;
        const char *surfaceFile;
    } cases[] = {{"fluid (2)", "fluid_2"}, {"fluid copy", "fluid_0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.itemName);
        // A new scene for each case, while the folder with the original surface file is shared.
        MeshScene s;
        s.loadSequence(folder, "fluid", 1, 1, {"SurfaceFile fluid"});
        const KhItemId copy = s.host.scene().addObject(c.itemName);
        s.host.scene().select(copy);
        ASSERT_EQ(s.host.runCommand(std::string("ApplyServer ") + kHandler + " " + kImporter), KH_COMMAND_OK);
        AppliedServer *to = s.host.scene().server(copy, kHandler, 1);
        AppliedServer &from = s.importer();
        // The destination comes first and the source second. The copy callback also duplicates the
        // file, so no frame has to be shown before the check below.
        EXPECT_EQ(to->funcs.inst->copy(to->instance, from.instance), nullptr);
        LineSaveState state;
        to->funcs.inst->save(to->instance, state.state());
        const std::vector<std::string> &lines = state.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("SurfaceFile ") + c.surfaceFile), lines.end());
        // Opened in binary so that the comparison covers the exact bytes, without line-end
        // conversion.
        std::ifstream a(original, std::ios::binary), b(folder.dir() + c.surfaceFile + ".srf", std::ios::binary);
        ASSERT_TRUE(b.good());
        EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(a), {}),
                  std::vector<char>(std::istreambuf_iterator<char>(b), {}));
    }
}

}  // namespace
}  // namespace kestrano::headless

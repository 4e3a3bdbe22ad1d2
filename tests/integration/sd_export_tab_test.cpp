// The manager's SD Export tab through the headless host and the built
// module: its controls, the file name rule, the object list driven by its
// buttons, "Export" with its question, the saved objects coming back with
// a scene, and chosen items that the scene loses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/item_numbers.h"
#include "mesh_format/mesh_bin.h"
#include "sd_format/sd_file.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

// The manager's older positional block from its first line to the SD Export
// list's object count: the tabs before the list, each with its own lines.
std::vector<std::string> olderBlockUpToTheSdExportList(const std::string &objectCount) {
    // The lines have no keywords, so a value is known by its place alone and adding or dropping
    // one shifts all that follow. The last seven are the export file, first frame 5, last frame
    // 100, step 2, the camera switch, the camera's name and the object count. The caller must
    // append exactly that many pairs of name and mode.
    return {
        "older",
        "/sim/drops0001.bin",
        "/sim/",
        "drops",
        "4",  // Particle Import
        "first",
        "/out/",
        "parts",
        "4",
        "1",
        "50",
        "1",  // Particle Export
        "dropped",
        "/in/cam.sd",
        "/in/objects.sd",
        "1",
        "/in/obj/",
        "0",
        "1",
        "1",  // SD Import
        "/out/anim.sd",
        "5",
        "100",
        "2",
        "1",
        "Shot",
        objectCount,  // SD Export
    };
}

// Drives the manager's panel in a host that a test can replace halfway. Objects are also written
// to disk, so a scene saved from the first host can be loaded by the second.
class SdExportTab : public ::testing::Test {
public:
    void SetUp() override {
        folder = testing::freshTestFolder();
        start();
    }
    void start() {
        // The old host is destroyed before the new one is made, so two hosts with the module
        // loaded don't exist at once. `panel` belongs to the old host and must not be used until
        // open() has set it again.
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
    }
    // Makes an object of four points and one polygon that uses the first `corners` of them. With 4
    // it is a quad that needs splitting; with 3 it is a triangle and the fourth point stays
    // unused, though the list still counts it. More than 4 would refer to points that don't exist.
    KhItemId object(const std::string &name, int corners) {
        const KhItemId id = host->scene().addObject(name);
        ObjectGeometry g;
        g.file = (folder / (name + ".lwo")).generic_string();
        g.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        PolygonModel p;
        for (int c = 0; c < corners; ++c)
            p.points.push_back(static_cast<std::uint32_t>(c));
        g.polygons.push_back(p);
        host->objects().setGeometry(id, g);
        // On disk too, so that a scene saved with it loads it back.
        host->scene().select(id);
        // SaveObject names a file but no object, so it saves the selected one.
        EXPECT_EQ(host->runCommand("SaveObject " + g.file), KH_COMMAND_OK);
        return id;
    }
    // Pass false after a scene load, since the scene brings the handler along and the first
    // MasterHandler is then the loaded one.
    void open(bool add = true) {
        if (add) {
            ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
        }
        ASSERT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
        panel = host->classicPanels().openPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->chooseTab("SD Export"), ClickResult::Applied);
    }
    FormPanelModel &form() {
        // The form is looked up by a control it holds, and on each call, so the tests always work
        // with the one the panel shows now.
        FormPanelModel *found = panel->formWith("SD File...");
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::vector<std::vector<std::string>> rows() { return panel->rows(*panel->control("Objects")); }
    // Gives the messages of one kind as single strings, with a bar between the two lines of a
    // message and no bar when the second is empty.
    std::vector<std::string> boxes(MessageKind kind) const {
        std::vector<std::string> out;
        for (const Message &m : host->messages().ofKind(kind))
            out.push_back(m.second.empty() ? m.first : m.first + " | " + m.second);
        return out;
    }

    fs::path folder;
    std::unique_ptr<Host> host;
    ClassicPanelModel *panel = nullptr;
};

TEST_F(SdExportTab, ControlsStandInTheirPlacesAndThePickListsShowTheScene) {
    host->scene().addCamera("Main");
    host->scene().addCamera("Side");
    object("Cube", 4);
    object("Tri", 3);
    open();
    // The form appears after open() has chosen the tab.
    EXPECT_EQ(form().title(), "Voluxa SD Export");
    struct Place {
        const char *label;
        int x, y;
    };
    // The positions are fixed numbers, so moving a control in the panel means changing them here
    // too.
    for (const Place &p : {Place{"VX SD Exporter", 5, 33}, Place{"Objects", 12, 197}, Place{"Add", 350, 173},
                           Place{"Add All", 350, 197}, Place{"Add Selected", 350, 221}, Place{"Delete", 350, 250},
                           Place{"Delete All", 350, 274}, Place{"Export", 256, 465}}) {
        const ClassicControl *control = panel->control(p.label);
        ASSERT_NE(control, nullptr) << p.label;
        EXPECT_TRUE(control->drawn) << p.label;
        EXPECT_EQ(control->x, p.x) << p.label;
        EXPECT_EQ(control->y, p.y) << p.label;
    }
    EXPECT_EQ(panel->control("Objects")->columnWidths, (std::vector<int>{40, 130, 130}));
    EXPECT_EQ(panel->control("Objects")->visibleRows, 15);
    EXPECT_EQ(panel->control("Objects")->width, 304);
    // The camera list has no label, so it is found by its type together with the empty label.
    const FormControl *cameras = nullptr;
    for (const FormControl &c : form().controls())
        if (c.type == "iPopChoice" && c.label.empty())
            cameras = &c;
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras->choices, (std::vector<std::string>{"Main", "Side"}));
    EXPECT_EQ(form().control("Object")->choices, (std::vector<std::string>{"Cube", "Tri"}));
    EXPECT_TRUE(form().enabled(*cameras));
    // The list is usable at first because "Add Camera" starts switched on. Switching it off
    // disables the list.
    ASSERT_EQ(form().set("Add Camera", "off"), PanelAction::Applied);
    EXPECT_FALSE(form().enabled(*cameras));
}

TEST_F(SdExportTab, APickedFileEndsInSdAndIncFrameLeavesTheScaleAlone) {
    open();
    struct Case {
        std::string picked, kept;
    };
    // The ending is added unless the name already ends in ".sd" in small letters. So "anim.SD" and
    // "anim.sdx" both get a second ending, the dot in the folder "v1.2" doesn't count as one, and
    // an empty name stays empty.
    const Case cases[] = {
        {"/out/anim", "/out/anim.sd"},         {"/out/anim.SD", "/out/anim.SD.sd"},
        {"/out/anim.sd", "/out/anim.sd"},      {"/out/v1.2/anim", "/out/v1.2/anim.sd"},
        {"/out/anim.sdx", "/out/anim.sdx.sd"}, {"", ""},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(form().set("SD File...", c.picked), PanelAction::Applied) << c.picked;
        EXPECT_EQ(form().stringValue("SD File..."), c.kept) << c.picked;
    }
    ASSERT_EQ(form().set("Scene Scale", 2.5), PanelAction::Applied);
    // Set after the scale, so a change that spilled over into it would show in the next check.
    ASSERT_EQ(form().set("Inc Frame", 4), PanelAction::Applied);
    EXPECT_EQ(form().floatValue("Scene Scale"), 2.5);
    EXPECT_EQ(form().intValue("Inc Frame"), 4);
}

TEST_F(SdExportTab, ButtonsFillAndEmptyTheListAndExportWritesIt) {
    const KhItemId quad = object("Quad", 4);
    object("Tri", 3);
    // Has no geometry. "Add All" leaves it out below, along with the camera.
    host->scene().addObject("Null");
    host->scene().addCamera("Camera");
    open();
    ASSERT_EQ(form().set("Object", "Quad"), PanelAction::Applied);
    ASSERT_EQ(panel->press("Add"), ClickResult::Applied);
    EXPECT_EQ(boxes(MessageKind::Warning),
              std::vector<std::string>{"Non-triangulated polygons will be triangulated for export to Voluxa."});
    ASSERT_EQ(panel->press("Add"), ClickResult::Applied);  // listed once
    // The quad is split into two triangles, hence two faces for one polygon, and the mark after
    // its name goes with the warning. The second "Add" made no second row.
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Matrix", "Quad (!)", "Vertices: 4, Faces: 2"}}));
    // A click in the first column switches the row's mode, here from Matrix to Vertex.
    ASSERT_EQ(panel->clickList("Objects", 0, 0), ClickResult::Applied);
    ASSERT_EQ(panel->press("Add All"), ClickResult::Applied);
    // "Add All" skips the object already listed and leaves its mode alone, so Quad stays in Vertex
    // mode while the new row starts in Matrix mode.
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Vertex", "Quad (!)", "Vertices: 4, Faces: 2"},
                                                             {"Matrix", "Tri", "Vertices: 4, Faces: 1"}}));
    // A click on the name column picks the row that "Delete" then removes, without changing its
    // mode.
    ASSERT_EQ(panel->clickList("Objects", 1, 1), ClickResult::Applied);
    ASSERT_EQ(panel->press("Delete"), ClickResult::Applied);
    EXPECT_EQ(rows().size(), 1u);

    // Given without an ending, so the export must land at this name with ".sd" added.
    const std::string out = (folder / "scene").generic_string();
    ASSERT_EQ(form().set("SD File...", out), PanelAction::Applied);
    ASSERT_EQ(form().set("Start Frame", 0), PanelAction::Applied);
    ASSERT_EQ(form().set("End Frame", 4), PanelAction::Applied);
    ASSERT_EQ(panel->press("Export"), ClickResult::Applied);
    auto file = sd::SdFile::open(out + ".sd", false);
    ASSERT_NE(file, nullptr);
    // The headers are read in the order they have in the file: the file's own comes first and then
    // the first object's.
    ASSERT_TRUE(file->readHeader().ok());
    EXPECT_EQ(file->header.objectCount, 1);
    // A camera is written although the test doesn't touch "Add Camera", which is on from the
    // start.
    EXPECT_EQ(file->header.hasCamera, 1);
    EXPECT_EQ(file->header.lastFrame, 4);
    ASSERT_TRUE(file->readObjectHeader().ok());
    // The mark in the list is for display; the file gets the plain object name.
    EXPECT_EQ(file->objectHeader.name.view(), "Quad");
    EXPECT_TRUE(file->objectHeader.isVertexMode());
    EXPECT_EQ(host->scene().find(quad)->name, "Quad");

    ASSERT_EQ(panel->press("Delete All"), ClickResult::Applied);
    EXPECT_TRUE(rows().empty());
}

TEST_F(SdExportTab, ExportAsksAboutBonesInMatrixModeAndStopsOnNo) {
    // Three corners, so no warning about splitting polygons is mixed in with the one about bones.
    const KhItemId rig = object("Rig", 3);
    host->scene().addBone("Arm", rig);
    open();
    const std::string out = (folder / "rig.sd").generic_string();
    ASSERT_EQ(form().set("SD File...", out), PanelAction::Applied);
    ASSERT_EQ(form().set("Object", "Rig"), PanelAction::Applied);
    ASSERT_EQ(panel->press("Add"), ClickResult::Applied);
    // The message comes when the object is added. The question comes later, at "Export".
    EXPECT_EQ(boxes(MessageKind::Error),
              std::vector<std::string>{"The object Rig contains bone polygons. | These polygons will not be exported "
                                       "to Voluxa."});
    // Queued before the press, because the export waits for the reply.
    host->answers().push_back(Answer::No);
    ASSERT_EQ(panel->press("Export"), ClickResult::Applied);
    // Answering no stops the export before a file has been created.
    EXPECT_FALSE(fs::exists(out));
    ASSERT_EQ(host->messages().ofKind(MessageKind::Question).size(), 1u);
    host->answers().push_back(Answer::Yes);
    ASSERT_EQ(panel->press("Export"), ClickResult::Applied);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(SdExportTab, SavedObjectsComeBackWithTheirModesOnceTheSceneHasLoaded) {
    object("Cube", 4);
    object("Ball", 3);
    open();
    for (const char *name : {"Cube", "Ball"}) {
        ASSERT_EQ(form().set("Object", name), PanelAction::Applied);
        ASSERT_EQ(panel->press("Add"), ClickResult::Applied);
    }
    // Switches the second row, Ball, to Vertex, so the two saved modes differ and a mix-up would
    // show.
    ASSERT_EQ(panel->clickList("Objects", 1, 0), ClickResult::Applied);
    ASSERT_EQ(form().set("Scene Scale", 0.5), PanelAction::Applied);
    const std::vector<std::vector<std::string>> before = rows();
    const fs::path scene = folder / "export.lws";
    host->saveScene(scene.generic_string());

    // The second half runs in a new host, so the list can come only from the scene file.
    start();
    host->loadScene(scene.generic_string());
    open(false);
    // The rows include vertex and face counts, so this also needs the object files written by
    // object() to load.
    EXPECT_EQ(rows(), before);
    // Checked against the plain word as well. If the click above had done nothing, the two lists
    // would still be equal.
    EXPECT_EQ(rows()[1][0], "Vertex");
    EXPECT_EQ(form().floatValue("Scene Scale"), 0.5);
}

TEST_F(SdExportTab, AnOlderPositionalBlockFindsItsObjectsAndCameraByName) {
    // The count of three has to match the three pairs of name and mode that follow.
    std::vector<std::string> block = olderBlockUpToTheSdExportList("3");
    // Mode 1 is Vertex and 0 is Matrix. "Gone" has no item in the scene below, and the five lines
    // after the pairs belong to the next tab.
    const char *const listAndAfter[] = {
        "Cube",
        "1",
        "Gone",
        "0",
        "Ball",
        "0",  // SD Export
        "/sim/mesh0001.bin",
        "/sim/",
        "mesh",
        "4",
        "/objects/",  // Mesh Import
    };
    block.insert(block.end(), std::begin(listAndAfter), std::end(listAndAfter));
    std::vector<std::string> lines = {"KestranoScene 1", "FramesPerSecond 30", "Preview 0 60", "Time 0"};
    // Ball comes before Cube here but after it in the block, and "Shot" is the second camera.
    // Matching by position instead of by name would therefore give wrong results.
    for (const char *item :
         {"object 10000001|Ball", "object 10000002|Cube", "camera 30000001|Main", "camera 30000002|Shot"}) {
        const std::string text = item;
        lines.push_back("Item " + text.substr(0, text.find('|')));
        lines.push_back("Name " + text.substr(text.find('|') + 1));
        lines.push_back("EndItem");
    }
    lines.push_back("Server MasterHandler RERevezuv");
    // The scene format sets a bar and a space before each line of a handler's block.
    for (const std::string &line : block)
        lines.push_back("| " + line);
    lines.push_back("EndServer");
    const fs::path scene = folder / "older.lws";
    {
        // The braces close the stream, which writes the last of the text to disk before the scene
        // is loaded.
        std::ofstream out(scene);
        for (const std::string &line : lines)
            out << line << '\n';
    }
    host->loadScene(scene.generic_string());
    open(false);
    EXPECT_EQ(form().stringValue("SD File..."), "/out/anim.sd");
    EXPECT_EQ(form().intValue("Start Frame"), 5);
    EXPECT_EQ(form().intValue("End Frame"), 100);
    EXPECT_EQ(form().intValue("Inc Frame"), 2);
    EXPECT_EQ(form().intValue("Add Camera"), 1);
    const std::vector<std::vector<std::string>> listed = rows();
    // Three objects were listed and two remain, since "Gone" can't be found by name.
    ASSERT_EQ(listed.size(), 2u);
    // The order is that of the block, not of the scene. The third column isn't compared, as these
    // items are given no geometry.
    EXPECT_EQ((std::vector<std::string>{listed[0][0], listed[0][1]}), (std::vector<std::string>{"Vertex", "Cube"}));
    EXPECT_EQ((std::vector<std::string>{listed[1][0], listed[1][1]}), (std::vector<std::string>{"Matrix", "Ball"}));
    const FormControl *cameras = nullptr;
    for (const FormControl &c : form().controls())
        if (c.type == "iPopChoice" && c.label.empty())
            cameras = &c;
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras->intValue, 1);  // "Shot", by its name
}

// More objects than a list once held: the load takes every one, and the
// tabs saved after the list keep their settings.
TEST_F(SdExportTab, ManyObjectsLoadWholeAndTheTabsAfterThemKeepTheirSettings) {
    constexpr int kObjects = 4100;
    // These objects are built in memory without an object file, which keeps 4100 of them cheap but
    // means their geometry doesn't survive the reload.
    for (int i = 0; i < kObjects; ++i) {
        const KhItemId id = host->scene().addObject("o" + std::to_string(i));
        ObjectGeometry g;
        g.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        PolygonModel triangle;
        triangle.points = {0, 1, 2};
        g.polygons.push_back(triangle);
        host->objects().setGeometry(id, g);
    }
    open();
    ASSERT_EQ(panel->press("Add All"), ClickResult::Applied);
    const std::vector<std::vector<std::string>> before = rows();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kObjects));
    struct Setting {
        const char *tab;
        const char *formWith;
        const char *label;
        const char *value;
    };
    const std::string sequence = (folder / "mesh0001.bin").generic_string();
    ASSERT_TRUE(mesh::writeMeshBin(testing::meshSequenceFrame(1), sequence));
    // The table serves twice: to make the settings, and to check them after the load. Both tabs
    // store their lines after the object list, so a list read short would upset them.
    const Setting settings[] = {
        {"Mesh Import", "Object Folder", "File Path", sequence.c_str()},
        {"Mesh Import", "Object Folder", "Object Folder", "/objects/"},
        {"Mesh Export", "Recalculate", "Directory", "/out/meshes/"},
        {"Mesh Export", "Recalculate", "Name", "splash"},
        {"Mesh Export", "Recalculate", "Start Frame", "12"},
    };
    for (const Setting &s : settings) {
        // The tab is changed only when the entry belongs to another one, so entries for the same
        // tab should stay next to each other in the table.
        if (panel->tab() != s.tab) {
            ASSERT_EQ(panel->chooseTab(s.tab), ClickResult::Applied);
        }
        ASSERT_EQ(panel->formWith(s.formWith)->set(s.label, s.value), PanelAction::Applied) << s.label;
    }
    const fs::path scene = folder / "many.lws";
    host->saveScene(scene.generic_string());

    start();
    host->loadScene(scene.generic_string());
    open(false);
    // Only the names: objects saved without their geometry come back empty.
    const auto names = [](const std::vector<std::vector<std::string>> &listed) {
        // Takes the second column, the name, of each row.
        std::vector<std::string> out;
        for (const std::vector<std::string> &row : listed)
            out.push_back(row.at(1));
        return out;
    };
    // Compares the order as well as the number, so a lost, repeated or moved object is found.
    EXPECT_EQ(names(rows()), names(before));
    for (const Setting &s : settings) {
        SCOPED_TRACE(std::string(s.tab) + " " + s.label);
        if (panel->tab() != s.tab) {
            ASSERT_EQ(panel->chooseTab(s.tab), ClickResult::Applied);
        }
        // Compares the text as displayed, so the frame number can be checked against "12" like the
        // paths.
        EXPECT_EQ(panel->formWith(s.formWith)->displayed(s.label), s.value);
    }
}

// The older layout the same way: the tab after the list reads its own lines.
TEST_F(SdExportTab, AnOlderPositionalBlockWithManyObjectsLoadsThemAllAndTheTabAfterThem) {
    constexpr int kObjects = 4100;
    std::vector<std::string> block = olderBlockUpToTheSdExportList(std::to_string(kObjects));
    std::vector<std::string> lines = {"KestranoScene 1", "FramesPerSecond 30", "Preview 0 60", "Time 0"};
    // The scene holds the first, a middle and the last of the listed objects;
    // the others are dropped once it has loaded.
    const int inScene[] = {0, kObjects / 2, kObjects - 1};
    // Item numbers start at 10000001 in hexadecimal and go up with the index: object 2050 gets
    // 10000803.
    for (int i : inScene) {
        char id[16];
        std::snprintf(id, sizeof id, "%x", 0x10000001u + static_cast<unsigned>(i));
        lines.push_back(std::string("Item object ") + id);
        lines.push_back("Name o" + std::to_string(i));
        lines.push_back("EndItem");
    }
    // The modes alternate, Matrix for even and Vertex for odd indices, so a pair read one line off
    // would give a wrong mode.
    for (int i = 0; i < kObjects; ++i) {
        block.push_back("o" + std::to_string(i));
        block.push_back(std::to_string(i % 2));
    }
    // These must follow the last pair directly. If the list stopped early, the next tab would take
    // a leftover object name as its file path.
    for (const char *line : {"/sim/mesh0001.bin", "/sim/", "mesh", "4", "/objects/"})  // Mesh Import
        block.push_back(line);
    lines.push_back("Server MasterHandler RERevezuv");
    for (const std::string &line : block)
        lines.push_back("| " + line);
    lines.push_back("EndServer");
    const fs::path scene = folder / "older-many.lws";
    {
        // As above, the inner scope closes the file before it is loaded.
        std::ofstream out(scene);
        for (const std::string &line : lines)
            out << line << '\n';
    }
    host->loadScene(scene.generic_string());
    open(false);
    std::vector<std::vector<std::string>> listed;
    for (const std::vector<std::string> &row : rows())
        listed.push_back({row.at(0), row.at(1)});
    // The three objects in the scene remain, in list order: indices 0 and 2050 are even and so
    // Matrix, 4099 is odd and so Vertex.
    EXPECT_EQ(listed,
              (std::vector<std::vector<std::string>>{{"Matrix", "o0"}, {"Matrix", "o2050"}, {"Vertex", "o4099"}}));
    ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    FormPanelModel *mesh = panel->formWith("Object Folder");
    ASSERT_NE(mesh, nullptr);
    // Reading the right path here shows that all 4100 pairs were consumed, including those whose
    // objects were dropped.
    EXPECT_EQ(mesh->stringValue("File Path"), "/sim/mesh0001.bin");
    EXPECT_EQ(mesh->stringValue("Object Folder"), "/objects/");
}

TEST_F(SdExportTab, AChosenCameraOrObjectThatGoesGivesWayToTheFirst) {
    const KhItemId main = host->scene().addCamera("Main");
    const KhItemId side = host->scene().addCamera("Side");
    const KhItemId a = object("A", 3);
    const KhItemId b = object("B", 3);
    open();
    const FormControl *cameras = nullptr;
    for (const FormControl &c : form().controls())
        if (c.type == "iPopChoice" && c.label.empty())
            cameras = &c;
    ASSERT_NE(cameras, nullptr);
    // A control without a label is addressed by a hash sign and its id.
    ASSERT_EQ(form().set("#" + std::to_string(cameras->id), "Side"), PanelAction::Applied);
    // Both choices are now the second entry, so removing them leaves a selection that points past
    // the end unless it falls back to the first.
    ASSERT_EQ(form().set("Object", "B"), PanelAction::Applied);
    ASSERT_TRUE(host->removeItem(side));
    ASSERT_TRUE(host->removeItem(b));
    EXPECT_EQ(form().control("Object")->choices, std::vector<std::string>{"A"});
    EXPECT_EQ(form().control(cameras->id)->choices, std::vector<std::string>{"Main"});
    // "Add" now takes the first object, and the saved block names the first camera.
    ASSERT_EQ(panel->press("Add"), ClickResult::Applied);
    // B was chosen and is gone, so the row that "Add" makes is for A.
    EXPECT_EQ(rows().at(0).at(1), "A");
    const fs::path scene = folder / "after.lws";
    host->saveScene(scene.generic_string());
    std::ifstream in(scene);
    std::vector<std::string> saved;
    // The saved file is split into lines so that the searches below compare whole lines and don't
    // match a longer number that begins with the same digits.
    for (std::string line; std::getline(in, line);)
        saved.push_back(line);
    char camera[32], listed[32];
    // The block refers to items by number in hexadecimal, not by name, so the expected lines are
    // built from the ids of the two items that remain.
    std::snprintf(camera, sizeof camera, "| Camera %x", static_cast<unsigned>(itemNumber(main)));
    std::snprintf(listed, sizeof listed, "| ObjId %x", static_cast<unsigned>(itemNumber(a)));
    EXPECT_NE(std::find(saved.begin(), saved.end(), camera), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), listed), saved.end());
}

}  // namespace
}  // namespace kestrano::headless

// The mesh importer's panel through the headless host and the built module:
// its controls, requesters, enable rules and what each change does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/states.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

using testing::meshFramePath;
using testing::TempFolder;
using testing::writeMeshSequence;

// Each test builds its own host, so no setting leaks from one test to the next. The constructor
// can use just the non-fatal EXPECT checks, because a gtest ASSERT returns from the function and
// cannot stand in a constructor. A failed setup therefore still reaches the test body, with panel
// possibly null.
struct PanelScene {
    PanelScene() {
        host.loadModule(KESTRANO_MODULE_PATH);
        object = host.scene().addObject("fluid");
        // ApplyServer names no item and works on the selection, so the object has to be selected
        // first.
        host.scene().select(object);
        EXPECT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_MeshImport"), KH_COMMAND_OK);
        // Server positions count from 1, so this edits the importer just applied. The panel is
        // then looked up by its title.
        EXPECT_EQ(host.runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
        panel = host.openPanel("Voluxa Mesh Import");
        EXPECT_NE(panel, nullptr);
        host.commands().clearLog();
    }
    // Goes through the importer's own save callback, so tests compare what a saved block would
    // hold and not just what the panel displays.
    std::vector<std::string> saved() {
        LineSaveState state;
        AppliedServer *server = host.scene().server(object, "DisplacementHandler", 1);
        server->funcs.inst->save(server->instance, state.state());
        return state.lines();
    }
    // Compares whole lines, so a float has to be spelled as it is saved, such as "BlurLength
    // 0.250000".
    bool savedHas(const std::string &line) {
        const std::vector<std::string> lines = saved();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    Host host;
    KhItemId object = KH_NO_ITEM;
    // Borrowed from the host and valid no longer than it; nothing here frees it.
    FormPanelModel *panel = nullptr;
};

// Controls are compared by position, so their order is part of the check. The ids do not run in
// that order: 39785 comes straight after 39775. A new control needs its row at the same place in
// the table.
TEST(MeshImportPanel, OffersItsControlsOnTwoTabs) {
    PanelScene s;
    ASSERT_NE(s.panel, nullptr);
    struct Row {
        unsigned int id;
        const char *label;
        const char *type;
        // The two float3 rows have empty labels, which is why other tests reach those controls by
        // id, as "#39788".
        const char *tab;
    } rows[] = {
        {39772, "File Path", "sFileName", "Setup"},
        {39773, "Name", "sInfo", "Setup"},
        {39774, "Padding", "iSliderText", "Setup"},
        {39775, "Object Folder", "sFileName", "Setup"},
        {39785, "Custom Surface", "iBoolean", "Setup"},
        {39786, "Surface File", "sFileName", "Setup"},
        {39776, "Blur Length", "float", "Setup"},
        {39780, "Start frame", "integer", "Setup"},
        {39781, "End frame", "integer", "Setup"},
        {39782, "Offset", "integer", "Setup"},
        {39784, "Lock Current Frame", "iBoolean", "Setup"},
        {39783, "Invert Sequence", "iBoolean", "Setup"},
        {39791, "Damaged Frame", "sInfo", "Setup"},
        {39787, "Velocity", "iPopChoice", "Vertices"},
        {39788, "", "float3", "Vertices"},
        {39789, "Texture", "iPopChoice", "Vertices"},
        {39790, "", "float3", "Vertices"},
    };
    const std::vector<FormControl> &controls = s.panel->controls();
    // Fatal, because the loop below uses one index for both lists and would run past the end of
    // the shorter one.
    ASSERT_EQ(controls.size(), std::size(rows));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(controls[i].id, rows[i].id);
        EXPECT_EQ(controls[i].label, rows[i].label);
        EXPECT_EQ(controls[i].type, rows[i].type);
        EXPECT_EQ(controls[i].tab, rows[i].tab);
    }
    struct Requester {
        const char *label;
        const char *title;
        const char *filter;
        int kind;
    } requesters[] = {{"File Path", "Voluxa Mesh File", "*.bin;*.lwo", KH_REQUESTER_LOAD},
                      {"Object Folder", "Object Folder", "", KH_REQUESTER_FOLDER},
                      {"Surface File", "LW Surface File", "*.srf", KH_REQUESTER_LOAD}};
    for (const Requester &r : requesters) {
        const FormControl *control = s.panel->control(r.label);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->hasRequester);
        EXPECT_EQ(control->requesterTitle, r.title);
        EXPECT_EQ(control->requesterFilter, r.filter);
        EXPECT_EQ(control->requesterKind, r.kind);
    }
    EXPECT_EQ(s.panel->control("Padding")->intMin, 1);
    EXPECT_EQ(s.panel->control("Padding")->intMax, 10);
    EXPECT_EQ(s.panel->control("Blur Length")->floatMax, 100.0);
    // The position in this list is the number that is set and saved: "Add" is 1 and "No" is 2, so
    // choosing "No" for Texture saves "TextureMode 2".
    EXPECT_EQ(s.panel->control("Velocity")->choices, (std::vector<std::string>{"Keep", "Add", "No"}));
    EXPECT_DOUBLE_EQ(s.panel->floatValue("Blur Length"), 1.0);
}

// Checks each rule from both sides: first disabled with its message on a fresh importer, then
// enabled once the setting it depends on is made.
TEST(MeshImportPanel, EnableRulesFollowTheSettings) {
    PanelScene s;
    struct Row {
        const char *label;
        const char *message;
    } rows[] = {{"Name", "Select a mesh sequence first!"},
                {"Padding", "Select a mesh sequence first!"},
                {"Object Folder", "Select a mesh sequence first!"},
                {"Surface File", "Check custom surface to select a surface file!"},
                {"#39788", "Value can be set only at Add mode"},
                {"#39790", "Value can be set only at Add mode"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(s.panel->enabled(row.label));
        EXPECT_EQ(s.panel->control(row.label)->disabledMessage, row.message);
    }
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1});
    // The picked file enables Name, Padding and Object Folder, Custom Surface enables Surface
    // File, and the two modes enable the vector below each. One mode is set by number and the
    // other by text, so both ways of choosing are covered.
    ASSERT_EQ(s.panel->set("File Path", frames[0]), PanelAction::Applied);
    ASSERT_EQ(s.panel->set("Custom Surface", 1), PanelAction::Applied);
    ASSERT_EQ(s.panel->set("Velocity", 1), PanelAction::Applied);
    ASSERT_EQ(s.panel->set("Texture", "Add"), PanelAction::Applied);
    for (const Row &row : rows)
        EXPECT_TRUE(s.panel->enabled(row.label)) << row.label;
    ASSERT_EQ(s.panel->set("#39788", std::array<double, 3>{1.5, 2.25, -3.0}), PanelAction::Applied);
    EXPECT_TRUE(s.savedHas("Velocity 1.500000 2.250000 -3.000000"));
    EXPECT_TRUE(s.savedHas("TextureMode 1"));
    // Choice 2 is "No", which disables the vector again. Setting it then returns Disabled, where
    // an enabled control returns Applied.
    ASSERT_EQ(s.panel->set("Velocity", 2), PanelAction::Applied);
    EXPECT_EQ(s.panel->set("#39788", std::array<double, 3>{0, 0, 0}), PanelAction::Disabled);
}

// The pick is frame 4, yet the range becomes 3 to 6: start and end come from the frames found in
// the folder, not from the picked one. "wave0004.bin" splits into the name "wave" and four digits
// of padding.
TEST(MeshImportPanel, PickingAFrameSetsTheSequence) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "wave", {3, 4, 5, 6});
    PanelScene s;
    ASSERT_EQ(s.panel->set("File Path", frames[1]), PanelAction::Applied);
    EXPECT_EQ(s.panel->stringValue("File Path"), frames[1]);
    EXPECT_EQ(s.panel->stringValue("Name"), "wave");
    EXPECT_EQ(s.panel->intValue("Padding"), 4);
    EXPECT_EQ(s.panel->stringValue("Object Folder"), folder.dir());
    EXPECT_EQ(s.panel->intValue("Start frame"), 3);
    EXPECT_EQ(s.panel->intValue("End frame"), 6);
    for (const char *line : {"Name wave", "SurfaceFile wave", "StartFrame 3", "EndFrame 6"})
        EXPECT_TRUE(s.savedHas(line)) << line;
    // A frame picked later keeps the object folder given first.
    ASSERT_EQ(s.panel->set("Object Folder", folder.file("objects")), PanelAction::Applied);
    // Picks another frame of the same sequence, whose own folder differs from the object folder
    // just set.
    ASSERT_EQ(s.panel->set("File Path", frames[0]), PanelAction::Applied);
    EXPECT_EQ(s.panel->stringValue("Object Folder"), folder.file("objects"));
    // Padding 3 reads "wave0" as the name: no such frames.
    ASSERT_EQ(s.panel->set("Padding", 3), PanelAction::Applied);
    EXPECT_EQ(s.panel->stringValue("Name"), "wave0");
    // The surface file's name follows the new sequence name, as it did after the first pick.
    EXPECT_TRUE(s.savedHas("SurfaceFile wave0"));
}

// A particle file shares the .bin extension with mesh frames, so its content has to tell them
// apart. The panel answers Applied even for a refused pick, so the proof that nothing changed is
// the saved block, compared before and after.
TEST(MeshImportPanel, RejectedAndEmptyPicksChangeNothing) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1});
    const std::vector<unsigned char> drops = testing::fixtureFile(testing::BinFixtureHeader{}, 2);
    const std::string particle =
        folder.write("drops0001.bin", std::string_view(reinterpret_cast<const char *>(drops.data()), drops.size()));
    PanelScene s;
    ASSERT_EQ(s.panel->set("File Path", frames[0]), PanelAction::Applied);
    const std::vector<std::string> before = s.saved();
    // Emptied here so that the single message counted below comes from the particle pick.
    s.host.messages().clear();
    ASSERT_EQ(s.panel->set("File Path", particle), PanelAction::Applied);
    ASSERT_EQ(s.host.messages().entries().size(), 1u);
    EXPECT_EQ(s.host.messages().entries()[0].first, "The selected .bin file belongs to a particle sequence.");
    EXPECT_EQ(s.host.messages().entries()[0].second, "Please select a mesh .bin sequence!");
    EXPECT_EQ(s.saved(), before);
    EXPECT_EQ(s.panel->stringValue("File Path"), frames[0]);
    ASSERT_EQ(s.panel->set("File Path", ""), PanelAction::Applied);
    EXPECT_EQ(s.saved(), before);
    ASSERT_EQ(s.panel->set("Object Folder", ""), PanelAction::Applied);
    EXPECT_EQ(s.saved(), before);
}

// The content folder has to be set before the pick, because the path is shortened as it is stored.
// Inside that folder "fluid0001.bin" is left, and the scan for the last frame still finds frame 2.
TEST(MeshImportPanel, PathsInsideTheContentFolderAreStoredRelative) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1, 2});
    PanelScene s;
    s.host.scene().setContentDirectory(folder.path().generic_string());
    ASSERT_EQ(s.panel->set("File Path", frames[0]), PanelAction::Applied);
    EXPECT_EQ(s.panel->stringValue("File Path"), "fluid0001.bin");
    EXPECT_EQ(s.panel->intValue("End frame"), 2);
    ASSERT_EQ(s.panel->set("Custom Surface", 1), PanelAction::Applied);
    ASSERT_EQ(s.panel->set("Surface File", folder.file("look.srf")), PanelAction::Applied);
    EXPECT_TRUE(s.savedHas("SurfacePath look.srf"));
    // The frame is still found, through the content folder.
    s.host.goToFrame(2);
    ASSERT_NE(s.host.objects().geometry(s.object), nullptr);
    EXPECT_EQ(s.host.objects().geometry(s.object)->file, frames[1]);
}

// The second visit to frame 1 sends nothing, which is the baseline: without it, the
// ReplaceWithObject after the new surface file could be mistaken for ordinary repetition.
TEST(MeshImportPanel, ANewSurfaceFileShowsTheFrameAgain) {
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1});
    PanelScene s;
    ASSERT_EQ(s.panel->set("File Path", frames[0]), PanelAction::Applied);
    s.host.goToFrame(1);
    s.host.commands().clearLog();
    s.host.goToFrame(1);
    EXPECT_TRUE(s.host.commands().texts().empty());
    ASSERT_EQ(s.panel->set("Custom Surface", 1), PanelAction::Applied);
    ASSERT_EQ(s.panel->set("Surface File", folder.file("look.srf")), PanelAction::Applied);
    s.host.goToFrame(1);
    const std::vector<std::string> sent = s.host.commands().texts();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "ReplaceWithObject " + frames[0]), sent.end());
    // An empty pick clears this path, unlike File Path and Object Folder, which keep their value.
    // The key is still written, with nothing after its blank.
    ASSERT_EQ(s.panel->set("Surface File", ""), PanelAction::Applied);
    EXPECT_TRUE(s.savedHas("SurfacePath "));
}

// Values go in as text and are checked in their saved form: "on" becomes 1 and "0.25" gets six
// decimals. Start frame takes a negative number, and End frame one past the last file.
TEST(MeshImportPanel, PlainFieldsTakeTheirValues) {
    PanelScene s;
    struct Row {
        const char *label;
        std::string value;
        const char *saved;
    } rows[] = {
        {"Blur Length", "0.25", "BlurLength 0.250000"},
        {"Start frame", "-4", "StartFrame -4"},
        {"End frame", "99", "EndFrame 99"},
        {"Offset", "7", "Offset 7"},
        {"Invert Sequence", "on", "InvertSeq 1"},
        {"Lock Current Frame", "on", "LockCurrent 1"},
        {"Custom Surface", "on", "CustomSurface 1"},
        {"Texture", "No", "TextureMode 2"},
    };
    TempFolder folder;
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {1});
    // Has to come before the rows. A block without a file is saved as just its tag and End, and a
    // later pick would overwrite the start and end frames.
    ASSERT_EQ(s.panel->set("File Path", frames[0]), PanelAction::Applied);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(s.panel->set(row.label, row.value), PanelAction::Applied);
        EXPECT_TRUE(s.savedHas(row.saved));
    }
}

}  // namespace
}  // namespace kestrano::headless

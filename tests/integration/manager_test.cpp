// RERevezuv through the headless host: the manager's panel and its tab
// switch, one particle import from its tab to frames in the host's particle
// system, the tab's list and buttons, and the manager's saved block.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/version.h"
#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "headless/script.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/particle_bin.h"
#include "tests/support/counted_meshes.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/scene_lines.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/working_directory.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

// openManager() compares the open panel's title with this, so a test that goes on from there holds
// the manager's panel and not an importer's.
constexpr const char *kManagerTitle = "Kestrano Plug-in Manager";

/// The Mesh Export tab's wrapper and block of a new manager in a scene
/// previewing frames 0 to 60 without a content folder.
const std::vector<std::string> kMeshExportDefaults = {
    "VX_MeshExport",    "VX_MeshExport",    "Item 0",      "Dir ",       "Name ",
    "Padding 5",        "StartFrame 0",     "EndFrame 60", "IncFrame 1", "TextureExport 0",
    "VelocityExport 0", "RecalcVelocity 0", "NumFluids 1", "End",        "End"};

// Particle i gets id i and x position i. Tests tell frames apart by their particle count, so
// callers give each frame of a sequence its own. A failed write ends this helper, not the test
// that called it.
void writeFrame(const fs::path &path, int count) {
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    frame->header.count = count;
    frame->particles.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        frame->particles[static_cast<std::size_t>(i)].id = i;
        frame->particles[static_cast<std::size_t>(i)].position[0] = static_cast<float>(i);
    }
    ASSERT_TRUE(sequence::writeParticleBin(path.generic_string(), *frame).ok());
}

using testing::readLines;
using testing::writeLines;

/// The manager's saved lines in a scene file, without their "| " prefix.
std::vector<std::string> managerBlock(const std::vector<std::string> &scene) {
    // Returns what stands between the manager's server line and its end, so that expected blocks
    // can be listed without the scene around them.
    return testing::serverBlock(scene, "Server MasterHandler RERevezuv");
}

/// A scene whose manager block is `block`.
std::vector<std::string> sceneWithManager(const std::vector<std::string> &block) {
    // The reverse of managerBlock(): it puts back the prefix and adds the few scene lines a load
    // needs. The preview of 0 to 60 is where the export tabs' default EndFrame 60 comes from.
    std::vector<std::string> scene = {"KestranoScene 1", "FramesPerSecond 30", "Preview 0 60", "Time 0",
                                      "Server MasterHandler RERevezuv"};
    for (const std::string &line : block)
        scene.push_back("| " + line);
    scene.push_back("EndServer");
    return scene;
}

// Holds a host with the module loaded, a fresh folder and, after openManager(), the manager's
// panel. A test that calls startHost() again must also open the manager again before it touches
// `panel`, which was fetched from the earlier host.
class Manager : public ::testing::Test {
public:
    void SetUp() override {
        folder = testing::freshTestFolder();
        startHost();
    }

    void startHost() {
        // Assigning alone would build the new host while the old one still lives; the reset ends
        // the old one first, so that two hosts with the module loaded do not overlap.
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
    }

    /// The manager added to the scene and its panel opened.
    void openManager(bool add = true) {
        // Pass false when the scene already has its manager, from an earlier command or a loaded
        // scene; adding here would apply the server a second time.
        if (add) {
            ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
        }
        ASSERT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
        panel = host->classicPanels().openPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->title(), kManagerTitle);
    }

    FormPanelModel &particleForm() {
        // Case matters in this lookup: the Particle Import form says "File path", the Mesh Import
        // form "File Path".
        FormPanelModel *form = panel->formWith("File path");
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // Asks the panel anew on each call, so a test sees the list as it stands after its last action
    // and not a copy from before.
    std::vector<std::vector<std::string>> particleRows() { return panel->rows(*panel->control("VX Particle Systems")); }

    std::vector<std::string> commandsSince(std::size_t first) const {
        std::vector<std::string> texts = host->commands().texts();
        // Takes a count noted before an action and returns what was sent after it: with 10
        // commands logged and `first` 8, the last two. The min() turns a count beyond the log into
        // an empty result instead of a range past its end.
        return {texts.begin() + static_cast<std::ptrdiff_t>(std::min(first, texts.size())), texts.end()};
    }

    // Keeps just the first line of each error; a test that needs the detail line reads the
    // messages themselves.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const Message &m : host->messages().ofKind(MessageKind::Error))
            out.push_back(m.first);
        return out;
    }

    /// A sequence fluid0001.bin .. fluid0003.bin with 5, 6 and 7 particles.
    fs::path writeSequence() {
        for (int frame = 1; frame <= 3; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "fluid%04d.bin", frame);
            // Frame 1 gets 5 particles, frame 3 gets 7, so the count found in the host tells which
            // file was read.
            writeFrame(folder / name, 4 + frame);
        }
        return folder / "fluid0001.bin";
    }

    fs::path folder;
    std::unique_ptr<Host> host;
    // Null until openManager() has run.
    ClassicPanelModel *panel = nullptr;
};

TEST_F(Manager, NewManagerShowsItsTitleAndTheParticleImportTabAtItsPlaces) {
    // Added by hand rather than through openManager(), so that the description is checked before a
    // panel has been opened.
    ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    EXPECT_EQ(host->masters().describe(),
              std::string("MasterHandler 1 RERevezuv: Kestrano Plug-in Manager v") + kVersion + "\n");
    openManager(false);
    EXPECT_EQ(panel->width(), 480);
    EXPECT_EQ(panel->height(), 495);
    const ClassicControl *tabs = panel->control("Plug-ins", "TabChoiceControl");
    ASSERT_NE(tabs, nullptr);
    // The order is part of the check, since it is the order in which the artist sees the tabs.
    EXPECT_EQ(tabs->choices, (std::vector<std::string>{"Particle Import", "Particle Export", "SD Import", "SD Export",
                                                       "Mesh Import", "Mesh Export"}));
    struct Place {
        const char *label, *kind;
        int x, y;
    };
    const Place places[] = {
        {"Import As", "PopupControl", 136, 104}, {"VX Particle Systems", "MultiListBoxControl", 12, 129},
        {"Add", "ButtonControl", 350, 36},       {"Edit", "ButtonControl", 350, 129},
        {"Delete", "ButtonControl", 350, 155},
    };
    // Each control is looked up by label and kind together, and must be drawn as well as stand at
    // its place.
    for (const Place &p : places) {
        const ClassicControl *control = panel->control(p.label, p.kind);
        ASSERT_NE(control, nullptr) << p.label;
        EXPECT_EQ(control->x, p.x) << p.label;
        EXPECT_EQ(control->y, p.y) << p.label;
        EXPECT_TRUE(control->drawn) << p.label;
    }
    const ClassicControl *list = panel->control("VX Particle Systems");
    EXPECT_EQ(list->width, 304);
    EXPECT_EQ(list->visibleRows, 5);
    // Two columns of 150 fill 300 of the list's 304.
    EXPECT_EQ(list->columnWidths, (std::vector<int>{150, 150}));
    EXPECT_EQ(panel->control("Import As")->choices, (std::vector<std::string>{"HyperVoxels", "Partigons"}));
    EXPECT_NE(panel->control("VX Particle File info", "XPanelControl"), nullptr);
    EXPECT_EQ(particleForm().title(), "Voluxa Particle Import");
    // With no file picked there is no number to count digits in, so the padding stands at its
    // starting value of 1, and Name cannot be edited.
    EXPECT_EQ(particleForm().intValue("Padding"), 1);
    EXPECT_FALSE(particleForm().enabled("Name"));
}

TEST_F(Manager, TabSwitchShowsOnlyTheChosenTabsControls) {
    openManager();
    ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    EXPECT_EQ(panel->tab(), "Mesh Import");
    for (const char *label : {"VX Particle File info", "Import As", "VX Particle Systems"})
        EXPECT_FALSE(panel->control(label)->drawn) << label;
    for (const char *label : {"VX Mesh File info", "VX Mesh Objects"})
        EXPECT_TRUE(panel->control(label)->drawn) << label;
    // Several tabs have an "Add" button, and the lookup by label gives the one in view. Its y
    // tells which one that is: 39 on Mesh Import, 36 on Particle Import and 173 on SD Export.
    EXPECT_EQ(panel->control("Add")->y, 39);  // the Mesh Import tab's, in view
    // Going back shows that a switch brings controls into view again as well as hiding them.
    ASSERT_EQ(panel->chooseTab("Particle Import"), ClickResult::Applied);
    for (const char *label : {"VX Particle File info", "Import As", "VX Particle Systems"})
        EXPECT_TRUE(panel->control(label)->drawn) << label;
    for (const char *label : {"VX Mesh File info", "VX Mesh Objects"})
        EXPECT_FALSE(panel->control(label)->drawn) << label;
    EXPECT_EQ(panel->control("Add")->y, 36);
    ASSERT_EQ(panel->chooseTab("SD Export"), ClickResult::Applied);
    for (const char *label : {"VX SD Exporter", "Objects", "Add All", "Add Selected", "Delete All", "Export"})
        EXPECT_TRUE(panel->control(label)->drawn) << label;
    for (const char *label : {"VX Particle File info", "VX Mesh File info", "VX SD Importer"})
        EXPECT_FALSE(panel->control(label)->drawn) << label;
    EXPECT_EQ(panel->control("Add")->y, 173);
    ASSERT_EQ(panel->chooseTab("Mesh Export"), ClickResult::Applied);
    EXPECT_TRUE(panel->control("VX Mesh Exporter")->drawn);
    for (const char *label : {"VX SD Exporter", "VX Mesh File info", "VX Particle File info", "Objects"})
        EXPECT_FALSE(panel->control(label)->drawn) << label;
    // The Particle Export tab shows its one form, and no other tab's control answers.
    ASSERT_EQ(panel->chooseTab("Particle Export"), ClickResult::Applied);
    // Compares the flag with the expected answer for every control of the panel, so one left drawn
    // by another tab fails as surely as a hidden form.
    for (const auto &control : panel->controls())
        EXPECT_EQ(control->drawn, control->label == "Plug-ins" || control->label == "VX Particle Exporter")
            << control->label;
    // Other tabs do have an "Add", so the answer is that the control is erased, not that there is
    // none.
    EXPECT_EQ(panel->press("Add"), ClickResult::Erased);
    EXPECT_TRUE(panel->control("Plug-ins")->drawn);
}

// A host whose panel table has no way to add controls shows no manager panel;
// one that cannot make lists shows the panel without them, and the tabs and
// buttons still work.
KhClassicControl *(*hostAddControl)(KhClassicPanel *, const char *, KhPanControlDesc *, const char *) = nullptr;
// The service table takes a plain function pointer, which cannot carry captured state, so the
// host's own function waits in a global. Lists get null and every other type goes on to the host.
// The string_view compares the text, not the pointers.
KhClassicControl *noLists(KhClassicPanel *panel, const char *type, KhPanControlDesc *desc, const char *label) {
    return std::string_view(type) == "MultiListBoxControl" ? nullptr : hostAddControl(panel, type, desc, label);
}

TEST_F(Manager, HostThatCannotMakeControlsShowsWhatItCan) {
    // A reference to the host's own table, so that changes made here are what the module meets
    // when it next builds its panel.
    KhClassicPanelService &service = *host->classicPanels().service();
    hostAddControl = service.addControl;
    service.addControl = nullptr;
    ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    ASSERT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
    EXPECT_EQ(host->classicPanels().openPanel(), nullptr) << "no panel without a way to add its controls";

    // The manager from the first half is still in the scene, so the panel is asked for again
    // without adding another one.
    service.addControl = noLists;
    openManager(false);
    for (const char *label : {"VX Particle Systems", "VX Mesh Objects", "Imported Objects", "Objects"})
        EXPECT_EQ(panel->control(label), nullptr) << label;
    ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    EXPECT_TRUE(panel->control("VX Mesh File info")->drawn);
    // Without a list nothing can be selected, so Edit must give its usual refusal instead of
    // reaching for the missing control.
    ASSERT_EQ(panel->press("Edit"), ClickResult::Applied);
    EXPECT_EQ(errors(), std::vector<std::string>{"Please select a mesh object to edit!"});
    ASSERT_EQ(panel->chooseTab("SD Export"), ClickResult::Applied);
    EXPECT_TRUE(panel->control("Add All")->drawn);
    EXPECT_NE(panel->json().find("\"label\": \"Export\""), std::string::npos);
    // Put back while the host still lives, so that its shutdown meets the table as it was.
    service.addControl = hostAddControl;
}

// A render node offers no panel service at all: asking for the manager's
// interface there shows nothing and the manager goes on.
TEST_F(Manager, RenderNodeWithoutPanelServicesShowsNoPanel) {
    // The layout host made by SetUp() is ended before the render node's host is built in its
    // place.
    host.reset();
    host = std::make_unique<Host>(HostKind::ScreamerNet);
    host->loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    // Asking for the interface still counts as a success, though no panel comes of it.
    EXPECT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
    EXPECT_EQ(host->classicPanels().openPanel(), nullptr);
    EXPECT_EQ(host->masters().describe(),
              std::string("MasterHandler 1 RERevezuv: Kestrano Plug-in Manager v") + kVersion + "\n");
}

// The road of one particle import, from the tab to frames in the host.
TEST_F(Manager, ParticleAddMakesTheItemAndTheImporterThatStepsFrames) {
    const fs::path picked = writeSequence();
    openManager();
    ASSERT_EQ(particleForm().set("File path", picked.generic_string()), PanelAction::Applied);
    // The picked fluid0001.bin is split into its base name and its frame digits: "fluid" and a
    // padding of 4.
    EXPECT_EQ(particleForm().stringValue("Name"), "fluid");
    EXPECT_EQ(particleForm().intValue("Padding"), 4);
    // This choice decides which kind of item Add makes; with Partigons the first command is
    // AddPartigon.
    ASSERT_EQ(panel->choose("Import As", "Partigons"), ClickResult::Applied);
    // Noted just before the press, so that commands from opening the panel and picking the file do
    // not count.
    const std::size_t before = host->commands().texts().size();
    ASSERT_EQ(panel->press("Add"), ClickResult::Applied);

    std::vector<std::string> sent = commandsSince(before);
    ASSERT_FALSE(sent.empty());
    // The item must come before the server that is applied to it, and the importer's panel opens
    // last. What is sent between the second command and the last is left open.
    EXPECT_EQ(sent.front(), "AddPartigon VX_fluid");
    EXPECT_EQ(sent.at(1), "ApplyServer DisplacementHandler VX_ParticleImport");
    EXPECT_EQ(sent.back(), "EditServer DisplacementHandler 1");
    EXPECT_TRUE(errors().empty());

    const SceneItem *item = host->scene().findByName("VX_fluid");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->partigon);
    FormPanelModel *importer = host->openPanel("Voluxa Particle Import");
    ASSERT_NE(importer, nullptr);
    // The tab's form and the importer's panel share the title "Voluxa Particle Import", so the
    // pointers show that a separate panel was opened.
    EXPECT_NE(importer, &particleForm());
    EXPECT_EQ(importer->stringValue("File Path"), picked.generic_string());
    // Add clears the tab's path but leaves the name standing.
    EXPECT_EQ(particleForm().stringValue("File path"), "");
    EXPECT_EQ(particleForm().stringValue("Name"), "fluid");

    // Frames 1 to 3 must bring 5, 6 and 7 particles, in a single system of the item, and the tab's
    // row must show the new count without the tab being chosen again.
    for (int frame = 1; frame <= 3; ++frame) {
        host->goToFrame(frame);
        const auto systems = host->particles().systemsOf(item->id);
        ASSERT_EQ(systems.size(), 1u);
        EXPECT_EQ(systems[0]->count, 4 + frame) << "frame " << frame;
        const auto rows = particleRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "VX_fluid (bin)");
        EXPECT_NE(rows[0][1].find(std::to_string(4 + frame)), std::string::npos) << rows[0][1];
    }
}

// Artists keep the working folder outside the content folder: the tabs store
// picks there relative to it, and every later opening of such a path (the
// importer taking it on Add, its panel on Edit, a scene load) must look in the
// content folder, not in the working one.
TEST_F(Manager, ContentRelativeSequencesAddEditAndLoadWithTheWorkingFolderElsewhere) {
    // The files exist under `content` alone, so a path looked up from the working folder finds
    // nothing and the test fails.
    const fs::path content = folder / "content";
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directories(content / "sim");
    fs::create_directories(elsewhere);
    for (int frame = 1; frame <= 3; ++frame) {
        char particles[32], meshes[32];
        std::snprintf(particles, sizeof particles, "fluid%04d.bin", frame);
        std::snprintf(meshes, sizeof meshes, "wave%04d.bin", frame);
        writeFrame(content / "sim" / particles, 4 + frame);
        ASSERT_TRUE(mesh::writeMeshBin(testing::meshSequenceFrame(frame), (content / "sim" / meshes).generic_string()));
    }
    // Lives to the end of the test, so that adding, editing and loading all happen with the
    // working folder elsewhere.
    testing::WorkingDirectory cwd(elsewhere);
    // Must be set before the picks, as it is what the stored paths are relative to.
    host->scene().setContentDirectory(content.generic_string());
    openManager();

    struct Case {
        const char *tab, *formLabel, *picked, *item, *importer, *list;
    };
    const Case cases[] = {
        {"Particle Import", "File path", "fluid0001.bin", "VX_fluid", "Voluxa Particle Import", "VX Particle Systems"},
        {"Mesh Import", "File Path", "wave0001.bin", "wave", "Voluxa Mesh Import", "VX Mesh Objects"},
    };
    for (const Case &c : cases) {
        // Picking content/sim/fluid0001.bin must store "sim/fluid0001.bin".
        const std::string stored = std::string("sim/") + c.picked;
        ASSERT_EQ(panel->chooseTab(c.tab), ClickResult::Applied) << c.tab;
        FormPanelModel *form = panel->formWith(c.formLabel);
        ASSERT_NE(form, nullptr) << c.tab;
        ASSERT_EQ(form->set(c.formLabel, (content / "sim" / c.picked).generic_string()), PanelAction::Applied);
        EXPECT_EQ(form->stringValue(c.formLabel), stored) << c.tab;
        ASSERT_EQ(panel->press("Add"), ClickResult::Applied) << c.tab;
        EXPECT_EQ(errors(), std::vector<std::string>{}) << c.tab << ": Add";
        FormPanelModel *importer = host->openPanel(c.importer);
        ASSERT_NE(importer, nullptr) << c.tab;
        // An end frame of 3 shows that the importer found the three files on disk and did not
        // merely keep the path's text.
        EXPECT_EQ(importer->intValue("End frame"), 3) << c.tab;
        // Closed so that the panel found after Edit is one that Edit has opened.
        importer->close();

        // Edit opens the importer's panel again, which takes the path back as it shows it.
        ASSERT_EQ(panel->clickList(c.list, 0, 0), ClickResult::Applied) << c.tab;
        ASSERT_EQ(panel->press("Edit"), ClickResult::Applied) << c.tab;
        importer = host->openPanel(c.importer);
        ASSERT_NE(importer, nullptr) << c.tab;
        EXPECT_EQ(importer->stringValue("File Path"), stored) << c.tab;
        ASSERT_EQ(importer->set("File Path", stored), PanelAction::Applied) << c.tab;
        EXPECT_EQ(errors(), std::vector<std::string>{}) << c.tab << ": Edit";
        EXPECT_EQ(importer->stringValue("File Path"), stored) << c.tab;
        EXPECT_EQ(importer->intValue("End frame"), 3) << c.tab;
        importer->close();
    }

    // Steps to a frame and checks both imports there: 4 + frame particles, and geometry read from
    // the wave file with that number. A failed ASSERT leaves this lambda, not the whole test.
    const auto playsFrame = [&](int frame) {
        host->goToFrame(frame);
        const SceneItem *particles = host->scene().findByName("VX_fluid");
        const SceneItem *meshes = host->scene().findByName("wave");
        ASSERT_TRUE(particles && meshes);
        const auto systems = host->particles().systemsOf(particles->id);
        ASSERT_EQ(systems.size(), 1u);
        EXPECT_EQ(systems[0]->count, 4 + frame) << "frame " << frame;
        const ObjectGeometry *geometry = host->objects().geometry(meshes->id);
        ASSERT_NE(geometry, nullptr) << "frame " << frame;
        char name[32];
        std::snprintf(name, sizeof name, "wave%04d.bin", frame);
        EXPECT_EQ(fs::path(geometry->file).filename(), name);
    };
    playsFrame(2);
    playsFrame(3);
    // The mesh object's surface goes beside the sequence, in its object folder "sim/".
    std::vector<std::string> surfaceSaves;
    for (const std::string &text : host->commands().texts())
        if (text.rfind("Surf_Save", 0) == 0)
            surfaceSaves.push_back(text);
    ASSERT_FALSE(surfaceSaves.empty());
    // The path in the command is the full one, under the content folder, though the tab stores a
    // relative path.
    for (const std::string &text : surfaceSaves)
        EXPECT_EQ(text, "Surf_Save \"" + (content / "sim" / "wave.srf").generic_string() + "\"");

    const fs::path scene = folder / "relative.kscene";
    host->saveScene(scene.generic_string());
    startHost();
    // A new host knows no content folder; it is set before the load so that the relative paths in
    // the scene can be found.
    host->scene().setContentDirectory(content.generic_string());
    host->loadScene(scene.generic_string());
    playsFrame(3);
    EXPECT_EQ(errors(), std::vector<std::string>{}) << "load";
}

// A pick the tab cannot read is told once, when it is picked, with the path
// and why; the importer that takes it on Add does not tell it again.
TEST_F(Manager, AnUnreadablePickIsToldOnceWithItsPathAndReason) {
    // A folder that bears the name of a sequence file, for the cases where the path exists but is
    // no file.
    fs::create_directories(folder / "folder0001.bin");
    struct Case {
        const char *tab, *formLabel, *file, *first, *reason;
    };
    const Case cases[] = {
        {"Particle Import", "File path", "absent0001.bin", "Invalid particle file.", "no such file or folder"},
        {"Particle Import", "File path", "folder0001.bin", "Invalid particle file.", "it is a folder"},
        {"Mesh Import", "File Path", "absent0001.bin", "Invalid mesh file.", "no such file or folder"},
        {"Mesh Import", "File Path", "folder0001.bin", "Invalid mesh file.", "it is a folder"},
    };
    for (const Case &c : cases) {
        // A new host for each case starts with an empty message log, so one error in it is the
        // error of this case.
        startHost();
        openManager();
        ASSERT_EQ(panel->chooseTab(c.tab), ClickResult::Applied);
        const std::string path = (folder / c.file).generic_string();
        // The pick itself is accepted by the form; that the file cannot be read shows in the
        // host's messages, not in this result.
        ASSERT_EQ(panel->formWith(c.formLabel)->set(c.formLabel, path), PanelAction::Applied);
        // Add hands the same bad path to the importer, which is where a second message would come
        // from.
        ASSERT_EQ(panel->press("Add"), ClickResult::Applied);
        const std::vector<Message> shown = host->messages().ofKind(MessageKind::Error);
        ASSERT_EQ(shown.size(), 1u) << c.tab << " " << c.file;
        EXPECT_EQ(shown[0].first, c.first);
        // The detail line is the picked path, a colon and a blank, then the reason, so it tells
        // which file failed and why.
        EXPECT_EQ(shown[0].second, path + ": " + c.reason);
    }
}

// Every list of the manager that names scene items follows the scene while
// its tab is shown: a removed item leaves it at once, a renamed one shows its
// new name.
TEST_F(Manager, EveryTabsListFollowsRemovalAndRenaming) {
    const fs::path sdFile = folder / "anim.sd";
    {
        // The file's two objects bear the names of the scene items made below, so that each item
        // has its object in the file.
        std::vector<testing::AnimObject> objects;
        for (const char *name : {"Keep", "Gone"})
            objects.push_back({name, false, 3, [](int) { return testing::scaledAt(1, 0, 0, 0); }, {}});
        ASSERT_TRUE(testing::writeAnimFile(sdFile.generic_string(), objects, 1, 2));
    }
    const auto apply = [&](const char *server) {
        // Makes a setup step for one server. The item is selected first, because ApplyServer works
        // on the selection; the server name is captured by value, since the step runs long after
        // apply() has returned.
        return [this, server](KhItemId item) {
            host->scene().select(item);
            ASSERT_EQ(host->runCommand(std::string("ApplyServer DisplacementHandler ") + server), KH_COMMAND_OK);
        };
    };
    // The SD export lists only objects with polygons.
    const auto triangle = [this](KhItemId item) {
        // Three points and one face are the least that makes an object with a polygon.
        ObjectGeometry g;
        g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const std::uint32_t corners[] = {0, 1, 2};
        g.polygons.add(fourccCode("FACE"), corners, 3);
        host->objects().setGeometry(item, std::move(g));
    };
    const auto rowsOf = [this](const char *list, std::size_t column) {
        std::vector<std::string> names;
        // The column differs by tab: the particle and mesh lists have the item's name in column 0,
        // the SD lists in column 1. A row too short throws from at() and fails the test.
        for (const std::vector<std::string> &row : panel->rows(*panel->control(list)))
            names.push_back(row.at(column));
        return names;
    };
    const auto choicesOf = [this](const char *label) {
        FormPanelModel *form = panel->formInViewWith(label);
        return form ? form->control(label)->choices : std::vector<std::string>{"(no form)"};
    };
    struct Case {
        const char *tab;
        // Run once for each of the two items, before the manager is opened.
        std::function<void(KhItemId)> setUp;
        // Called again after each change, and it reads the panel at that moment, so it sees the
        // list as the artist would.
        std::function<std::vector<std::string>()> names;
    };
    const Case cases[] = {
        {"Particle Import", apply("VX_ParticleImport"), [&] { return rowsOf("VX Particle Systems", 0); }},
        {"Particle Export", apply("VX_ParticleImport"), [&] { return choicesOf("Item"); }},
        {"SD Import",
         [&](KhItemId item) {
             // The server alone is not enough here: its panel is opened to give it the SD file.
             // The panel is closed afterwards, so that the second item's setup finds its own.
             apply("VX_SDAnim")(item);
             ASSERT_EQ(host->instances().edit(item, "DisplacementHandler", 1), KH_COMMAND_OK);
             FormPanelModel *anim = host->openPanel("Voluxa SD Anim");
             ASSERT_NE(anim, nullptr);
             ASSERT_EQ(anim->set("SD File...", sdFile.generic_string()), PanelAction::Applied);
             anim->close();
         },
         [&] { return rowsOf("Imported Objects", 1); }},
        {"SD Export", triangle, [&] { return rowsOf("Objects", 1); }},
        {"SD Export", triangle, [&] { return choicesOf("Object"); }},
        {"Mesh Import", apply("VX_MeshImport"), [&] { return rowsOf("VX Mesh Objects", 0); }},
        {"Mesh Export", [](KhItemId) {}, [&] { return choicesOf("Item"); }},
    };
    for (const Case &c : cases) {
        startHost();
        const KhItemId keep = host->scene().addObject("Keep");
        const KhItemId gone = host->scene().addObject("Gone");
        // Set up in this order, so the lists must read "Keep", "Gone".
        c.setUp(keep);
        c.setUp(gone);
        openManager();
        ASSERT_EQ(panel->chooseTab(c.tab), ClickResult::Applied) << c.tab;
        if (std::string_view(c.tab) == "SD Export") {
            // The SD Export list holds what has been added to it, so both objects are added before
            // the names are read.
            ASSERT_EQ(panel->press("Add All"), ClickResult::Applied);
        }
        ASSERT_EQ(c.names(), (std::vector<std::string>{"Keep", "Gone"})) << c.tab;
        // The tab is not chosen again after the removal, nor after the renaming below, so the list
        // has to follow the scene by itself.
        ASSERT_TRUE(host->removeItem(gone));
        EXPECT_EQ(c.names(), std::vector<std::string>{"Keep"}) << c.tab << " after the removal";
        ASSERT_TRUE(host->scene().rename(keep, "Kept"));
        EXPECT_EQ(c.names(), std::vector<std::string>{"Kept"}) << c.tab << " after the renaming";
    }
}

TEST_F(Manager, ParticleTabRefusesActionsWithoutWhatTheyNeed) {
    openManager();
    struct Case {
        const char *button, *error;
    };
    const Case cases[] = {
        {"Add", "Please select a particle file sequence to import!"},
        {"Edit", "Please select an item to edit!"},
        {"Delete", "Please select an item to remove!"},
    };
    for (const Case &c : cases) {
        // Cleared for each button, so that the error compared below belongs to this press alone.
        host->messages().clear();
        const std::size_t before = host->commands().texts().size();
        // The press counts as applied although the action is refused; the refusal shows as a
        // message, and as the absence of commands.
        ASSERT_EQ(panel->press(c.button), ClickResult::Applied) << c.button;
        EXPECT_EQ(errors(), std::vector<std::string>{c.error}) << c.button;
        EXPECT_TRUE(commandsSince(before).empty()) << c.button;
    }
}

TEST_F(Manager, ParticleListFollowsCreationOrderAndSelectionPicksTheRowsItem) {
    const KhItemId earlier = host->scene().addObject("Earlier");
    const KhItemId later = host->scene().addObject("Later");
    // The importers are applied in the reverse of the order in which the items were made, so the
    // expected rows show that the list follows the importers and not the items.
    for (KhItemId item : {later, earlier}) {
        host->scene().select(item);
        ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
    }
    openManager();
    auto rows = particleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "Later");
    EXPECT_EQ(rows[1][0], "Earlier");
    struct Case {
        int row;
        KhItemId item;
    };
    // Row 1 comes first, so that an Edit which kept to the top row would fail at once.
    for (const Case &c : {Case{1, earlier}, Case{0, later}}) {
        ASSERT_EQ(panel->clickList("VX Particle Systems", c.row, 0), ClickResult::Applied);
        // With the scene's selection emptied, the item found selected afterwards can come only
        // from the row that was clicked.
        host->scene().clearSelection();
        ASSERT_EQ(panel->press("Edit"), ClickResult::Applied);
        EXPECT_EQ(host->scene().selection(), std::vector<KhItemId>{c.item}) << c.row;
        EXPECT_EQ(host->commands().texts().back(), "EditServer DisplacementHandler 1");
    }

    // Delete takes the selected row's importer off its item.
    ASSERT_EQ(panel->clickList("VX Particle Systems", 0, 1), ClickResult::Applied);
    ASSERT_EQ(panel->press("Delete"), ClickResult::Applied);
    EXPECT_EQ(host->commands().texts().back(), "ClearSelected 1");
    rows = particleRows();
    // Deleting the top row leaves the other importer, which moves up to row 0.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Earlier");
}

TEST_F(Manager, DeleteOnAnItemWithoutTheImporterStopsAfterSelectingIt) {
    const KhItemId item = host->scene().addObject("Plain");
    host->scene().select(item);
    ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
    openManager();
    ASSERT_EQ(panel->clickList("VX Particle Systems", 0, 0), ClickResult::Applied);
    // The importer goes by another way; the tab still holds its item.
    ASSERT_EQ(host->runCommand("RemoveServer DisplacementHandler 1"), KH_COMMAND_OK);
    const std::size_t before = host->commands().texts().size();
    ASSERT_EQ(panel->press("Delete"), ClickResult::Applied);
    char select[32];
    // Item commands carry the item's number in hexadecimal; a number of 268435457 would be written
    // 0x10000001.
    std::snprintf(select, sizeof select, "SelectItem 0x%x", static_cast<unsigned>(itemNumber(item)));
    // Delete selects the item, finds no importer on it and stops there, so the command that would
    // clear a server is not sent.
    EXPECT_EQ(commandsSince(before), std::vector<std::string>{select});
    host->messages().clear();
    ASSERT_EQ(panel->press("Edit"), ClickResult::Applied);
    EXPECT_EQ(errors(), std::vector<std::string>{"The selected item does not have the particle importer plug-in!"});
}

// An item removed while another tab is shown must not stay the Particle Import
// tab's selection: Edit and Delete would hand the host an item that is gone.
TEST_F(Manager, ParticleTabForgetsARemovedItemWhicheverTabWasShown) {
    // The first round removes the item while its own tab is shown; the others remove it behind a
    // tab that has no particle list in view.
    for (const char *shownAtRemoval : {"Particle Import", "Particle Export", "SD Export", "Mesh Export"}) {
        startHost();
        const KhItemId item = host->scene().addObject("Gone");
        host->scene().select(item);
        ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
        openManager();
        ASSERT_EQ(panel->clickList("VX Particle Systems", 0, 0), ClickResult::Applied);
        ASSERT_EQ(panel->chooseTab(shownAtRemoval), ClickResult::Applied);
        ASSERT_TRUE(host->removeItem(item));
        // Coming back to the tab is the moment when a selection kept from before would be used
        // again.
        ASSERT_EQ(panel->chooseTab("Particle Import"), ClickResult::Applied);
        for (const char *button : {"Edit", "Delete"}) {
            host->messages().clear();
            const std::size_t before = host->commands().texts().size();
            ASSERT_EQ(panel->press(button), ClickResult::Applied) << shownAtRemoval << ", " << button;
            // No command may name the removed item. The one error expected is the refusal an empty
            // selection gets.
            EXPECT_TRUE(commandsSince(before).empty()) << shownAtRemoval << ", " << button;
            EXPECT_EQ(errors().size(), 1u) << shownAtRemoval << ", " << button;
        }
    }
}

TEST_F(Manager, SavedBlockNestsEveryTabAndLoadsBack) {
    const fs::path picked = writeSequence();
    openManager();
    ASSERT_EQ(particleForm().set("File path", picked.generic_string()), PanelAction::Applied);
    // The digits of 0001 that no longer belong to the number go to the name: with a padding of 3
    // the last three are the frame, and "fluid" becomes "fluid0".
    ASSERT_EQ(particleForm().set("Padding", 3), PanelAction::Applied);
    const fs::path scene = folder / "scene.lws";
    host->saveScene(scene.generic_string());
    const std::vector<std::string> block = managerBlock(readLines(scene));
    const std::string file = picked.generic_string();
    const std::string dir = folder.generic_string() + "/";
    // Particle Import and Mesh Import write one level each; the other four tabs have their name
    // twice, once for the wrapper and once for the block inside, and so close with two End lines.
    std::vector<std::string> expected = {
        "RERevezuv",
        "VX_ParticleImport",
        "File " + file,
        "Dir " + dir,
        "Name fluid0",
        "Padding 3",
        "End",
        "VX_ParticleExport",
        "VX_ParticleExport",
        "Dir ",
        "Name ",
        "Padding 5",
        "StartFrame 0",
        "EndFrame 60",
        "IncFrame 1",
        "VertexExport 0",
        "VertexItem 0",
        "SettingsNum 0",
        "End",
        "End",
        "VX_SDImport",
        "VX_SDImport",
        "CameraPath ",
        "SDPath ",
        "Dir ",
        "CreateObjects 1",
        "AddTexture 1",
        "InvertNormals 0",
        "AddKeys 0",
        "End",
        "End",
        "VX_SDExport",
        "VX_SDExport",
        "File ",
        "StartFrame 0",
        "EndFrame 60",
        "IncFrame 1",
        "Scale 1.000000",
        "AddCam 1",
        "Camera 0",
        "ObjNum 0",
        "End",
        "End",
        "VX_MeshImport",
        "File ",
        "Dir ",
        "Name ",
        "Padding 1",
        "ObjDir ",
        "End",
    };
    // The Mesh Export tab comes last, and one more End then closes the manager's own block.
    expected.insert(expected.end(), kMeshExportDefaults.begin(), kMeshExportDefaults.end());
    expected.push_back("End");
    EXPECT_EQ(block, expected);

    // A new host, so that the values read below come from the file and not from the manager that
    // wrote it.
    startHost();
    host->loadScene(scene.generic_string());
    openManager(false);
    EXPECT_EQ(particleForm().stringValue("File path"), file);
    EXPECT_EQ(particleForm().stringValue("Name"), "fluid0");
    EXPECT_EQ(particleForm().intValue("Padding"), 3);
}

// Tabs whose settings are kept line for line come back whole, whatever the
// order of the wrappers, and unknown lines are passed over; the SD Import
// tab's settings come back as loaded.
TEST_F(Manager, WrappersInAnotherOrderLoadEveryTabAndSaveThemBackWhole) {
    // Written without the wrapper line. The item numbers belong to no item of this scene, which
    // decides what is left of the list after loading.
    const std::vector<std::string> sdExport = {"VX_SDExport",
                                               "File /out/anim.sd",
                                               "ObjNum 2",
                                               "ObjId 10000001",
                                               "ObjMode 1",
                                               "End",
                                               "ObjId 10000002",
                                               "ObjMode 0",
                                               "End",
                                               "End"};
    // Gives two settings and leaves out the rest, which must come back in the saved block with
    // their default values.
    const std::vector<std::string> sdImport = {"VX_SDImport", "CameraPath /in/cam.sd", "CreateObjects 1", "End"};
    // Complete and in the order of saving, with one item entry to match SettingsNum 1, so that it
    // can be expected back line for line.
    const std::vector<std::string> particleExport = {"VX_ParticleExport",
                                                     "Dir /out/",
                                                     "Name parts",
                                                     "Padding 4",
                                                     "StartFrame 2",
                                                     "EndFrame 9",
                                                     "IncFrame 3",
                                                     "VertexExport 0",
                                                     "VertexItem 0",
                                                     "SettingsNum 1",
                                                     "Item 10000001",
                                                     "Name a",
                                                     "FluidName water",
                                                     "FluidType 8",
                                                     "Fps 25",
                                                     "Scale 2.000000",
                                                     "Radius 0.050000",
                                                     "EmitterPos 1.000000 2.000000 3.000000",
                                                     "EmitterRot 0.000000 90.000000 0.000000",
                                                     "EmitterScale 1.000000 1.000000 2.000000",
                                                     "End",
                                                     "End"};
    // Mesh Import stands first with its own lines out of order, and a keyword that no tab has
    // follows it; the loader must go by names and not by position.
    std::vector<std::string> block = {
        "RERevezuv", "VX_MeshImport", "ObjDir /objects/", "File /sim/mesh0001.bin", "Name mesh",
        "Padding 4", "End",           "SomethingNew 7"};
    for (const auto *inner : {&sdExport, &sdImport, &particleExport}) {
        // The name goes in twice: once here for the wrapper and once as the first line of the
        // inner block.
        block.push_back(inner->front());
        block.insert(block.end(), inner->begin(), inner->end());
        block.push_back("End");
    }
    // The first End closes the Particle Import lines, the second the manager's block.
    for (const char *line : {"VX_ParticleImport", "Padding 2", "Name drops", "File /sim/drops01.bin", "End", "End"})
        block.push_back(line);
    const fs::path scene = folder / "reordered.lws";
    writeLines(scene, sceneWithManager(block));
    host->loadScene(scene.generic_string());
    // The load must give one manager; lines out of order or unknown must not cost the scene its
    // server.
    ASSERT_EQ(host->masters().masters().size(), 1u);

    const fs::path again = folder / "again.lws";
    host->saveScene(again.generic_string());
    const std::vector<std::string> saved = managerBlock(readLines(again));
    // Adds the outer name and the closing End around an inner block, as saving does for the tabs
    // with two levels.
    const auto wrapped = [](const std::vector<std::string> &inner) {
        std::vector<std::string> out{inner.front()};
        out.insert(out.end(), inner.begin(), inner.end());
        out.push_back("End");
        return out;
    };
    // Saving has a fixed order, so Particle Import comes first although it was last in the file,
    // and the Dir it lacked is written with an empty value.
    std::vector<std::string> expected = {
        "RERevezuv", "VX_ParticleImport", "File /sim/drops01.bin", "Dir ", "Name drops", "Padding 2", "End"};
    for (const auto *inner : {&particleExport}) {
        const auto lines = wrapped(*inner);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    // The SD tabs' settings are read and written in full.
    const auto sdImportBack = wrapped({"VX_SDImport", "CameraPath /in/cam.sd", "SDPath ", "Dir ", "CreateObjects 1",
                                       "AddTexture 1", "InvertNormals 0", "AddKeys 0", "End"});
    expected.insert(expected.end(), sdImportBack.begin(), sdImportBack.end());
    // The SD Export tab's objects name no item of this scene, so they are
    // dropped once it has loaded.
    const auto sdExportBack = wrapped({"VX_SDExport", "File /out/anim.sd", "StartFrame 0", "EndFrame 60", "IncFrame 1",
                                       "Scale 1.000000", "AddCam 1", "Camera 0", "ObjNum 0", "End"});
    expected.insert(expected.end(), sdExportBack.begin(), sdExportBack.end());
    for (const char *line :
         {"VX_MeshImport", "File /sim/mesh0001.bin", "Dir ", "Name mesh", "Padding 4", "ObjDir /objects/", "End"})
        expected.push_back(line);
    // The file had no Mesh Export block at all, so that tab saves what a new manager would.
    expected.insert(expected.end(), kMeshExportDefaults.begin(), kMeshExportDefaults.end());
    expected.push_back("End");
    EXPECT_EQ(saved, expected);
}

TEST_F(Manager, OlderPositionalBlockLoadsBothImportTabs) {
    // The older form has no keywords: a line's meaning lies in its position alone, so one line too
    // many or too few in a tab would shift the tabs after it.
    const std::vector<std::string> block = {
        "older",  // passed over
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
        "1",
        "100",
        "1",
        "1",
        "Camera",
        "2",
        "Cube",
        "1",
        "Ball",
        "0",  // SD Export
        "/sim/mesh0001.bin",
        "/sim/",
        "mesh",
        "4",
        "/objects/",  // Mesh Import
    };
    const fs::path scene = folder / "older.lws";
    // Saved again after loading because the new form names each value, which shows where every
    // older line ended up.
    writeLines(scene, sceneWithManager(block));
    host->loadScene(scene.generic_string());
    const fs::path again = folder / "again.lws";
    host->saveScene(again.generic_string());
    const std::vector<std::string> saved = managerBlock(readLines(again));
    const std::vector<std::string> particle = {
        "VX_ParticleImport", "File /sim/drops0001.bin", "Dir /sim/", "Name drops", "Padding 4", "End"};
    const std::vector<std::string> mesh = {"VX_MeshImport", "File /sim/mesh0001.bin", "Dir /sim/", "Name mesh",
                                           "Padding 4",     "ObjDir /objects/",       "End"};
    ASSERT_GT(saved.size(), particle.size() + 1);
    EXPECT_EQ(
        std::vector<std::string>(saved.begin() + 1, saved.begin() + 1 + static_cast<std::ptrdiff_t>(particle.size())),
        particle);
    // The older lines "/out/", "parts", 4, 1, 50, 1 come back under these names. Just the first
    // eight lines are compared, which leaves the rest of the tab's block open.
    const std::vector<std::string> particleExport = {"VX_ParticleExport", "VX_ParticleExport", "Dir /out/",
                                                     "Name parts",        "Padding 4",         "StartFrame 1",
                                                     "EndFrame 50",       "IncFrame 1"};
    auto exportAt = std::find(saved.begin(), saved.end(), "VX_ParticleExport");
    ASSERT_LE(static_cast<std::size_t>(saved.end() - exportAt), saved.size());
    // Had the name not been found, the distance to the end would be 0 and the test would stop here
    // instead of reading past the end.
    ASSERT_GE(saved.end() - exportAt, static_cast<std::ptrdiff_t>(particleExport.size()));
    EXPECT_EQ(std::vector<std::string>(exportAt, exportAt + static_cast<std::ptrdiff_t>(particleExport.size())),
              particleExport);
    // Mesh Import stands last in the older block, so its values come out right only if the SD
    // Export lines before it, with their count of 2 and two name and number pairs, were passed in
    // full.
    auto meshAt = std::find(saved.begin(), saved.end(), "VX_MeshImport");
    ASSERT_NE(meshAt, saved.end());
    EXPECT_EQ(std::vector<std::string>(meshAt, meshAt + static_cast<std::ptrdiff_t>(mesh.size())), mesh);
    const std::vector<std::string> sdImport = {"VX_SDImport",
                                               "CameraPath /in/cam.sd",
                                               "SDPath /in/objects.sd",
                                               "Dir /in/obj/",
                                               "CreateObjects 1",
                                               "AddTexture 0",
                                               "InvertNormals 1",
                                               "AddKeys 1",
                                               "End"};
    // Looks for the lines as one unbroken run, so a missing, changed or extra line between them
    // fails the test.
    auto sdAt = std::search(saved.begin(), saved.end(), sdImport.begin(), sdImport.end());
    EXPECT_NE(sdAt, saved.end());
}

// ---- Mesh Import tab

class MeshTab : public Manager {
public:
    // Goes through the whole base setup, with a fresh folder and host, and ends with the Mesh
    // Import tab in view; a test may call it again to start over.
    void SetUp() override {
        Manager::SetUp();
        openManager();
        ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    }
    FormPanelModel &meshForm() {
        // "Object Folder" is on the SD Import tab's form too.
        FormPanelModel *form = panel->formWith("File Path");
        EXPECT_NE(form, nullptr);
        return *form;
    }
    std::vector<std::vector<std::string>> meshRows() { return panel->rows(*panel->control("VX Mesh Objects")); }
    /// An object listed as carrying the mesh importer (and the replacement).
    KhItemId meshObject(const std::string &name, bool replaced) {
        // Puts the servers on the item directly in the scene, without a selection or an
        // ApplyServer command. The tab does not list the object until it is chosen again.
        const KhItemId item = host->scene().addObject(name);
        host->scene().applyServer(item, "DisplacementHandler", "VX_MeshImport");
        if (replaced)
            host->scene().applyServer(item, "ObjReplacementHandler", "VX_MeshReplacement");
        return item;
    }
    std::string selectCommand(KhItemId item) {
        char text[32];
        // Writes the command as the manager sends it, with the item's number in hexadecimal.
        std::snprintf(text, sizeof text, "SelectItem 0x%x", static_cast<unsigned>(itemNumber(item)));
        return text;
    }
};

TEST_F(MeshTab, ControlsStandAtTheirPlacesAndOnlyOnTheirTab) {
    struct Place {
        const char *label, *kind;
        int x, y;
    };
    const Place places[] = {
        {"VX Mesh File info", "XPanelControl", 5, 33},
        {"VX Mesh Objects", "MultiListBoxControl", 13, 132},
        {"Add", "ButtonControl", 350, 39},
        {"Edit", "ButtonControl", 350, 132},
        {"Delete", "ButtonControl", 350, 158},
    };
    for (const Place &p : places) {
        // The button labels repeat on other tabs, so the drawn control of that label and kind is
        // searched for and has to be found before its place is compared.
        const ClassicControl *drawn = nullptr;
        for (const auto &control : panel->controls())
            if (control->label == p.label && control->kind == p.kind && control->drawn)
                drawn = control.get();
        ASSERT_NE(drawn, nullptr) << p.label;
        EXPECT_EQ(drawn->x, p.x) << p.label;
        EXPECT_EQ(drawn->y, p.y) << p.label;
    }
    EXPECT_EQ(panel->control("VX Mesh Objects")->columnWidths, (std::vector<int>{100, 200}));
    EXPECT_FALSE(panel->control("VX Particle Systems")->drawn);
    EXPECT_EQ(meshForm().title(), "Voluxa Mesh Import");
    // The folder cannot be edited before a file has been picked, which is why the next test picks
    // one before setting it.
    EXPECT_FALSE(meshForm().enabled("Object Folder"));
}

TEST_F(MeshTab, PickingFillsNamePaddingAndAnEmptyObjectFolder) {
    struct Case {
        const char *folderBefore;  // set after a first pick; "" for none
        const char *picked;
        const char *name;
        int padding;
        const char *folder;
    };
    // Both kinds of separator are covered, and the padding follows the digits: wave12 gives 2,
    // fluid0001 gives 4. In the last case the folder is filled already and must stay.
    const Case cases[] = {
        {"", "C:\\sim\\fluid0001.bin", "fluid", 4, "C:\\sim\\"},
        {"", "/sim/wave12.lwo", "wave", 2, "/sim/"},
        {"/kept/", "/sim/fluid0001.lwo", "fluid", 4, "/kept/"},
    };
    for (const Case &c : cases) {
        startHost();
        SetUp();
        if (*c.folderBefore) {
            // The first pick makes the folder editable, and it also fills it with "/first/", which
            // the next line replaces by the value to be kept.
            ASSERT_EQ(meshForm().set("File Path", "/first/a0001.lwo"), PanelAction::Applied);
            ASSERT_EQ(meshForm().set("Object Folder", c.folderBefore), PanelAction::Applied);
        }
        ASSERT_EQ(meshForm().set("File Path", c.picked), PanelAction::Applied) << c.picked;
        EXPECT_EQ(meshForm().stringValue("File Path"), c.picked);
        EXPECT_EQ(meshForm().stringValue("Name"), c.name) << c.picked;
        EXPECT_EQ(meshForm().intValue("Padding"), c.padding) << c.picked;
        EXPECT_EQ(meshForm().stringValue("Object Folder"), c.folder) << c.picked;
    }
    // A particle sequence is no mesh: the pick is refused and nothing changes.
    const fs::path particles = writeSequence();
    ASSERT_EQ(meshForm().set("File Path", particles.generic_string()), PanelAction::Applied);
    // The form takes the text, but the tab puts back the path picked in the last case above.
    EXPECT_EQ(meshForm().stringValue("File Path"), "/sim/fluid0001.lwo");
}

TEST_F(MeshTab, ListShowsEveryMeshObjectWithCountsAndItsReplacementMark) {
    std::vector<KhItemId> items;
    testing::CountedMeshes meshes(host->objects());
    for (int i = 0; i < 200; ++i) {
        // Every twentieth object carries the replacement too, so ten of the 200 rows end in the
        // mark, starting with Mesh0.
        items.push_back(meshObject("Mesh" + std::to_string(i), i % 20 == 0));
        // Object i has 3 * i points and i faces, so a row shows whose counts it holds: Mesh199
        // must read 597 and 199.
        meshes.set(items.back(), 3 * i, i);
    }
    // An object without the importer, which must stay out of the list.
    host->scene().addObject("Plain");
    const std::string longName(70, 'n');
    meshObject(longName, true);
    EXPECT_TRUE(meshRows().empty());  // listed when the tab is shown
    ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    const auto rows = meshRows();
    // The 200 numbered objects and the one with the long name. That name is cut to 59 letters, as
    // 59, the four of " (R)" and the closing zero make 64.
    ASSERT_EQ(rows.size(), 201u);
    // A 64-byte name buffer: the name is cut so that the mark still shows.
    EXPECT_EQ(rows[200][0], longName.substr(0, 59) + " (R)");
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Mesh0 (R)", "Vertices: 0; Faces: 0"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Mesh1", "Vertices: 3; Faces: 1"}));
    EXPECT_EQ(rows[199], (std::vector<std::string>{"Mesh199", "Vertices: 597; Faces: 199"}));

    // A row far down the list checks that the click leads to the right item, not just to one near
    // the top.
    ASSERT_EQ(panel->clickList("VX Mesh Objects", 150, 0), ClickResult::Applied);
    ASSERT_EQ(panel->press("Edit"), ClickResult::Applied);
    const auto sent = host->commands().texts();
    ASSERT_GE(sent.size(), 2u);
    // The item is selected before the importer is opened, because EditServer works on the
    // selection.
    EXPECT_EQ(sent[sent.size() - 2], selectCommand(items[150]));
    EXPECT_EQ(sent.back(), "EditServer DisplacementHandler 1");

    // Edit has left the row selected, so Delete needs no second click.
    ASSERT_EQ(panel->press("Delete"), ClickResult::Applied);
    EXPECT_EQ(host->commands().texts().back(), "ClearSelected 1");
    const auto after = meshRows();
    ASSERT_EQ(after.size(), 200u);
    // The rows below the deleted one move up, so Mesh151 now stands at 150.
    EXPECT_EQ(after[150][0], "Mesh151");
}

TEST_F(MeshTab, ButtonsRefuseWithoutWhatTheyNeed) {
    struct Case {
        const char *button, *error;
    };
    const Case cases[] = {
        {"Add", "Please select a mesh sequence to import!"},
        {"Edit", "Please select a mesh object to edit!"},
        {"Delete", "Please select a mesh object to remove!"},
    };
    for (const Case &c : cases) {
        host->messages().clear();
        const std::size_t before = host->commands().texts().size();
        ASSERT_EQ(panel->press(c.button), ClickResult::Applied) << c.button;
        EXPECT_EQ(errors(), std::vector<std::string>{c.error}) << c.button;
        EXPECT_TRUE(commandsSince(before).empty()) << c.button;
    }
    // An object that lost its importer is no longer one to edit.
    const KhItemId item = meshObject("Gone", false);
    // Choosing the tab again fills the list with the new object, so that there is a row to click.
    ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    ASSERT_EQ(panel->clickList("VX Mesh Objects", 0, 0), ClickResult::Applied);
    // Taken away behind the manager's back, so the tab still holds the item and must look at its
    // servers when Edit is pressed.
    host->scene().find(item)->servers.clear();
    host->messages().clear();
    ASSERT_EQ(panel->press("Edit"), ClickResult::Applied);
    EXPECT_EQ(errors(), std::vector<std::string>{"The selected item does not have the mesh importer plug-in!"});
}

TEST_F(MeshTab, AddMakesTheItemWithBothMeshServersAndListsIt) {
    ASSERT_EQ(meshForm().set("File Path", "/sim/fluid0001.lwo"), PanelAction::Applied);
    ASSERT_EQ(meshForm().set("Object Folder", "/objects/"), PanelAction::Applied);
    const std::size_t before = host->commands().texts().size();
    ASSERT_EQ(panel->press("Add"), ClickResult::Applied);
    std::vector<std::string> sent;
    // Keeps the three verbs whose order matters here; other commands that Add may send are left
    // out of the comparison.
    for (const std::string &text : commandsSince(before))
        if (text.rfind("AddNull", 0) == 0 || text.rfind("ApplyServer", 0) == 0 || text.rfind("EditServer", 0) == 0)
            sent.push_back(text);
    ASSERT_GE(sent.size(), 4u);
    // The null object takes the sequence's base name, without a prefix such as the particle tab's
    // "VX_".
    EXPECT_EQ(sent[0], "AddNull fluid");
    // The importer goes on before the replacement, and the panel that opens at the end is the
    // importer's.
    EXPECT_EQ(sent[1], "ApplyServer DisplacementHandler VX_MeshImport");
    EXPECT_EQ(sent[2], "ApplyServer ObjReplacementHandler VX_MeshReplacement");
    EXPECT_EQ(sent.back(), "EditServer DisplacementHandler 1");
    EXPECT_EQ(meshForm().stringValue("File Path"), "");
    EXPECT_EQ(meshForm().stringValue("Object Folder"), "");
    // The name goes back to a single blank, not to an empty text; on the particle tab it stays as
    // it was.
    EXPECT_EQ(meshForm().stringValue("Name"), " ");
    const auto rows = meshRows();
    ASSERT_EQ(rows.size(), 1u);
    // The mark shows that the list has seen the replacement server as well as the importer.
    EXPECT_EQ(rows[0][0], "fluid (R)");
}

TEST_F(MeshTab, SceneSaveSavesObjectsShownFromObjectFilesUnderTheirBaseName) {
    struct Case {
        const char *objectFile;
        const char *saved;  // "" for none
    };
    // The frame digits are cut from the name, so fluid0012.lwo is saved as fluid.lwo. The ending
    // is matched in either case and written in small letters, and an object shown from a .bin file
    // is not saved.
    const Case cases[] = {
        {"C:\\sim\\fluid0012.lwo", "SaveObject C:\\sim\\fluid.lwo"},
        {"/sim/WAVE0003.LWO", "SaveObject /sim/WAVE.lwo"},
        {"/sim/fluid0012.bin", ""},
    };
    std::vector<std::string> expected;
    for (const Case &c : cases) {
        const KhItemId item = meshObject(std::string("Object ") + c.objectFile, false);
        host->surfaces().setObjectFile(item, c.objectFile);
        if (*c.saved) {
            // Each save needs its item selected first, so a saved object adds two commands.
            expected.push_back(selectCommand(item));
            expected.push_back(c.saved);
        }
    }
    host->scene().addObject("Other");
    // Shown from an object file too, but without the mesh importer, so saving the scene must leave
    // it alone.
    host->surfaces().setObjectFile(host->scene().findByName("Other")->id, "/sim/other0001.lwo");
    const std::size_t before = host->commands().texts().size();
    host->saveScene((folder / "meshes.lws").generic_string());
    // Compares everything sent during the save, so an extra command fails as well as a missing
    // one.
    EXPECT_EQ(commandsSince(before), expected);
}

TEST_F(MeshTab, TabValuesSaveAndLoadBack) {
    ASSERT_EQ(meshForm().set("File Path", "/sim/fluid0001.lwo"), PanelAction::Applied);
    ASSERT_EQ(meshForm().set("Object Folder", "/objects/"), PanelAction::Applied);
    // A padding of 3 leaves the first 0 of 0001 to the name, which is why "fluid0" is expected
    // after loading.
    ASSERT_EQ(meshForm().set("Padding", 3), PanelAction::Applied);
    const fs::path scene = folder / "mesh.lws";
    host->saveScene(scene.generic_string());
    startHost();
    host->loadScene(scene.generic_string());
    openManager(false);
    // The SD Import tab has an "Object Folder" too: the mesh tab's is the one in view.
    ASSERT_EQ(panel->chooseTab("Mesh Import"), ClickResult::Applied);
    struct Case {
        const char *label, *value;
    };
    // Compared as shown text, so that the number in Padding can stand in the same table as the
    // paths.
    for (const Case &c : {Case{"File Path", "/sim/fluid0001.lwo"}, Case{"Name", "fluid0"}, Case{"Padding", "3"},
                          Case{"Object Folder", "/objects/"}})
        EXPECT_EQ(meshForm().displayed(c.label), c.value) << c.label;
}

// ---- Script verbs in their published forms

std::string runScript(const std::string &text) {
    // Each call has its own runner and output, so nothing carries over between scripts. A
    // HostError from a refused line goes on to the caller.
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    std::istringstream in(text);
    runner.run(in, "manager.script");
    return out.str();
}

TEST(ManagerScript, VerbsReachTheClassicPanelItsFormsAndItsLists) {
    const fs::path folder = testing::freshTestFolder();
    for (int frame = 1; frame <= 2; ++frame)
        writeFrame(folder / ("fluid000" + std::to_string(frame) + ".bin"), 3);
    // The lines each script here starts with: they load the module, add the manager and open its
    // panel.
    const std::string opened = std::string("module ") + KESTRANO_MODULE_PATH +
                               "\ncommand ApplyServer MasterHandler RERevezuv\ncommand EditServer MasterHandler 1\n";
    // Add brings the importer's panel to the front, so the next press names the manager by its
    // title before the colon. The two panel-json lines take the panel before and after the switch
    // to Mesh Import.
    const std::string out = runScript(opened + "set File path = " + (folder / "fluid0001.bin").generic_string() +
                                      "\nset Import As = Partigons\npress Add\ngoto 2\n"
                                      "press Kestrano Plug-in Manager: Edit\n"
                                      "list-click VX Particle Systems 0\npanel-json\ntab Mesh Import\npanel-json\n");
    const std::size_t first = out.find("{\"schema\": \"kestrano.panel/1\", \"title\": \"Kestrano Plug-in Manager\"");
    ASSERT_NE(first, std::string::npos) << out;
    // Cut at the end of its line, so that the checks below cannot be met by text from the second
    // picture of the panel.
    const std::string particleTab = out.substr(first, out.find('\n', first) - first);
    EXPECT_NE(particleTab.find("\"tab\": \"Particle Import\""), std::string::npos) << particleTab;
    EXPECT_NE(particleTab.find("\"value\": \"Partigons\""), std::string::npos) << particleTab;
    // The 0 is the row that list-click selected, and the rows follow it in the same entry.
    EXPECT_NE(particleTab.find("\"value\": 0, \"drawn\": true, \"rows\": [[\"VX_fluid (bin)\""), std::string::npos)
        << particleTab;
    // Searching from one past the first match keeps that match from being found again.
    const std::size_t second = out.find("{\"schema\": \"kestrano.panel/1\"", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.find("\"tab\": \"Mesh Import\"", second), std::string::npos);

    struct Case {
        const char *line, *complaint;
    };
    // The complaint is a part of the message, enough to show that the line failed for its own
    // reason: an unknown tab, a row left out, or a label that does not exist.
    const Case refused[] = {
        {"tab Nowhere", "no such choice"},
        {"list-click VX Particle Systems", "LABEL ROW"},
        {"list-click Missing List 0", "no such control"},
        {"press Kestrano Plug-in Manager: Missing", "no such control"},
        // Without a title, a wrong label on the manager is still about the manager's controls.
        {"press Missing", "\"Missing\": no such control"},
        {"set Missing = 3", "\"Missing\": no such control"},
        {"track Missing = 3", "\"Missing\": no such control"},
    };
    for (const Case &c : refused) {
        try {
            runScript(opened + c.line + "\n");
            // Reached only when the script ran to its end; it marks the case as failed and lets
            // the remaining ones run.
            ADD_FAILURE() << c.line << " was not refused";
        } catch (const HostError &error) {
            EXPECT_NE(std::string(error.what()).find(c.complaint), std::string::npos) << c.line << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace kestrano::headless

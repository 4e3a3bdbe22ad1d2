// The manager's Mesh Export tab through the headless host and the built
// module: its form and saved block, the run's checks, frame files and
// sections, frames that cannot be written, a cancelled run, and a mesh
// sequence imported, exported and imported again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "headless/fifo.h"
#include "headless/host.h"
#include "headless/item_numbers.h"
#include "headless/states.h"
#include "headless/textures.h"
#include "mesh_format/mesh_bin.h"
#include "tests/support/item_names_with_separators.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using testing::meshFramePath;
using testing::TempFolder;

constexpr const char *kExportTitle = "Voluxa Mesh Export";

/// A row of `quads` quads: points (i, 0, 0) and (i, 1, 0).
ObjectGeometry quadStrip(int quads) {
    // Point 2*i lies at the bottom of column i and point 2*i + 1 above it, so n quads need 2*(n +
    // 1) points: 4 for one quad, 10 for four. Tests below rely on these counts and on point 1
    // lying at (0, 1, 0).
    ObjectGeometry g;
    for (int i = 0; i <= quads; ++i) {
        g.points.push_back({static_cast<float>(i), 0.0f, 0.0f});
        g.points.push_back({static_cast<float>(i), 1.0f, 0.0f});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(quads); ++i) {
        PolygonModel p;
        // The corners go round the quad rather than zigzag: bottom left, bottom right, top right,
        // top left. Quad 0 is {0, 2, 3, 1}, so a fan from its first corner gives {0, 2, 3} and {0,
        // 3, 1}, the faces expected from the exporter further down.
        p.points = {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
        g.polygons.push_back(p);
    }
    return g;
}

// Names of the entries directly in the folder, subfolders included. A directory iterator gives no
// fixed order, so they are sorted to be compared with literal lists; the order is by character,
// which puts "p12.bin" before "p9.bin".
std::vector<std::string> filesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture giving each test a fresh host with the module loaded and an empty output folder. Tests
// fill the scene first and then open the tab, since the form takes its starting values from the
// scene, and they judge a run by its messages, its logged commands and the files in `out`.
class MeshExport : public ::testing::Test {
public:
    // Two tests also call this by hand to start a case with a new host. They must then clear
    // `panel`, which would still point into the old host; the output folder may already exist,
    // which create_directories accepts.
    void SetUp() override {
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
        out = fs::path(folder.dir()) / "out";
        fs::create_directories(out);
    }

    KhItemId addObject(const std::string &name, ObjectGeometry geometry) {
        const KhItemId id = host->scene().addObject(name);
        host->objects().setGeometry(id, std::move(geometry));
        return id;
    }

    /// The manager applied, its panel open on the Mesh Export tab.
    FormPanelModel &openTab() {
        // The server is applied and its panel opened once per host. Later calls choose the tab
        // again, which tests do after loading a block and before reading the form.
        if (!panel) {
            EXPECT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
            EXPECT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
            panel = host->classicPanels().openPanel();
        }
        // EXPECT is used because ASSERT returns from the function without a value and so does not
        // compile in one that returns a reference.
        EXPECT_NE(panel, nullptr);
        EXPECT_EQ(panel->chooseTab("Mesh Export"), ClickResult::Applied);
        return form();
    }

    // The export form is recognised by its "Recalculate" control. The result is a reference into
    // the panel's model, so it must not be kept once the host is replaced.
    FormPanelModel &form() {
        FormPanelModel *found = panel ? panel->formWith("Recalculate") : nullptr;
        EXPECT_NE(found, nullptr);
        return *found;
    }

    /// Folder, name and frames of a run, set on the form.
    void setRun(const std::string &name, int start, int end, int inc = 1) {
        // The directory is set to `out` each time, so a test that wants another folder has to set
        // "Directory" after this call. The chosen item, the padding and the section flags are left
        // as they are.
        FormPanelModel &f = form();
        EXPECT_EQ(f.set("Directory", out.generic_string()), PanelAction::Applied);
        EXPECT_EQ(f.set("Name", name), PanelAction::Applied);
        EXPECT_EQ(f.set("Start Frame", start), PanelAction::Applied);
        EXPECT_EQ(f.set("End Frame", end), PanelAction::Applied);
        EXPECT_EQ(f.set("Inc Frame", inc), PanelAction::Applied);
    }

    // Applied means that the button took the press, not that anything was exported: runs that end
    // in an error message give the same result. Callers look at the messages and files for the
    // outcome.
    void press() { EXPECT_EQ(form().press("Export"), PanelAction::Applied); }

    /// The manager's block handed to its load, as a scene would.
    void loadManagerBlock(const std::vector<std::string> &meshExport) {
        // Two levels are wrapped around the caller's lines: the manager's name and the outer
        // "VX_MeshExport". The caller passes the inner block whole, with its own "VX_MeshExport"
        // header and "End", and the two lines added last close the outer levels.
        std::vector<std::string> lines = {"RERevezuv", "VX_MeshExport"};
        lines.insert(lines.end(), meshExport.begin(), meshExport.end());
        lines.push_back("End");
        lines.push_back("End");
        LineLoadState state(lines);
        // The exporter's settings are loaded through the first master in the scene, which is the
        // manager applied by openTab, so the tab must have been opened before.
        const MasterServer &manager = host->masters().masters().front();
        manager.funcs.inst->load(manager.instance, state.state());
    }

    mesh::MeshFrame readBack(const std::string &leaf) {
        auto read = mesh::readMeshBin((out / leaf).generic_string(), 100);
        EXPECT_TRUE(read.ok()) << leaf;
        // A failed read is recorded above and then gives an empty frame, so the caller's size
        // checks fail in an orderly way instead of value() being called on an error.
        return read.ok() ? std::move(read).value() : mesh::MeshFrame{};
    }

    std::vector<Message> messagesOf(MessageKind kind) const { return host->messages().ofKind(kind); }

    /// The run's closing count when it says a frame failed.
    std::vector<Message> runWarnings() const {
        // Picked out by the start of the text, since rfind with position 0 matches at the
        // beginning alone. Other warnings, such as remarks about the geometry, are thus left out.
        std::vector<Message> found;
        for (const Message &m : messagesOf(MessageKind::Warning))
            if (m.first.rfind("Mesh export", 0) == 0)
                found.push_back(m);
        return found;
    }

    /// The first line of every message shown, in order.
    std::vector<std::string> firstLines() const {
        std::vector<std::string> lines;
        for (const Message &m : host->messages().entries())
            lines.push_back(m.first);
        return lines;
    }

    std::vector<std::string> goToFrames() const {
        // This local list hides the fixture's `out` folder inside the function. It keeps the
        // logged order, which shows both the frames visited and the return to the starting frame.
        std::vector<std::string> out;
        for (const std::string &text : host->commands().texts())
            if (text.rfind("GoToFrame", 0) == 0)
                out.push_back(text);
        return out;
    }

    // Members are destroyed in reverse order, so the host goes before the folder it writes into.
    TempFolder folder;
    fs::path out;
    std::unique_ptr<Host> host;
    // Not owned: it points into the host's panels and is null until openTab sets it.
    ClassicPanelModel *panel = nullptr;
};

TEST_F(MeshExport, TabFormStandsAtItsPlaceAndFollowsTheItemAndItsEdits) {
    host->scene().setContentDirectory("/content/");
    // Content folder and preview range are set before the tab opens because the form's directory
    // and its first and last frame are expected to come from them.
    host->scene().setPreviewRange(4, 40);
    ObjectGeometry weighted = quadStrip(1);
    // Three names carry the fluid prefix and "Other" does not, so the count expected below is 3
    // and not 4.
    for (const char *name : {"VX_Mesh_Weight_1", "VX_Mesh_Weight_2", "VX_Mesh_Weight_3", "Other"})
        weighted.vmaps.push_back({"WGHT", name, 1, {}});
    addObject("drops:main", weighted);
    addObject("second", quadStrip(2));
    FormPanelModel &f = openTab();
    EXPECT_EQ(f.title(), kExportTitle);
    const ClassicControl *embedded = panel->control("VX Mesh Exporter");
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->x, 5);
    EXPECT_EQ(embedded->y, 33);
    // The first object is chosen, its name made safe for a file name, and the
    // fluids counted from the scene's weight maps.
    EXPECT_EQ(f.displayed("Item"), "0 (drops:main)");
    // The colon in "drops:main" cannot stand in a file name everywhere and becomes an underscore,
    // while the item list still shows the object's real name.
    EXPECT_EQ(f.stringValue("Name"), "drops_main");
    EXPECT_EQ(f.intValue("Number of Fluids"), 3);
    EXPECT_EQ(f.stringValue("Directory"), "/content/");
    EXPECT_EQ(f.intValue("Padding"), 5);
    EXPECT_EQ(f.intValue("Start Frame"), 4);
    EXPECT_EQ(f.intValue("End Frame"), 40);

    struct Edit {
        const char *label;
        const char *typed;
        const char *shown;
    } edits[] = {
        {"Name", "a:b", "a_b"},
        {"Inc Frame", "0", "1"},
        {"Inc Frame", "3", "3"},
        {"Item", "second", "1 (second)"},
    };
    // The edits run in order on one form. An increment of 0 is raised to 1, as a step of 0 would
    // not move through the frames, and an item typed by name is shown with its index. The item
    // comes last because choosing it replaces the name edited first.
    for (const Edit &edit : edits) {
        SCOPED_TRACE(std::string(edit.label) + " " + edit.typed);
        EXPECT_EQ(f.set(edit.label, edit.typed), PanelAction::Applied);
        EXPECT_EQ(f.displayed(edit.label), edit.shown);
    }
    // Choosing another object names the export after it; it has no weight maps of its own,
    // but the scene's still count.
    EXPECT_EQ(f.stringValue("Name"), "second");
    EXPECT_EQ(f.intValue("Number of Fluids"), 3);

    // The options that depend on a section are enabled with it only.
    struct Rule {
        const char *flag;
        const char *option;
    } rules[] = {{"Export Texture", "Number of Fluids"}, {"Export Velocity", "Recalculate"}};
    for (const Rule &rule : rules) {
        SCOPED_TRACE(rule.option);
        EXPECT_FALSE(f.enabled(rule.option));
        // A disabled option refuses the value and reports Disabled. Once its flag is on, the
        // option must be open without the tab being chosen again.
        EXPECT_EQ(f.set(rule.option, 1), PanelAction::Disabled);
        EXPECT_EQ(f.set(rule.flag, 1), PanelAction::Applied);
        EXPECT_TRUE(f.enabled(rule.option));
    }
}

TEST_F(MeshExport, SavedBlockHoldsEverySettingAndLoadsBack) {
    const KhItemId object = addObject("drops", quadStrip(1));
    FormPanelModel &f = openTab();
    setRun("fluid", 2, 9, 2);
    // The flags come first: "Number of Fluids" and "Recalculate" are disabled until their section
    // is on, so the list order matters too, with "Export Velocity" ahead of "Recalculate".
    for (const char *flag : {"Export Texture", "Export Velocity", "Recalculate"})
        EXPECT_EQ(f.set(flag, 1), PanelAction::Applied);
    EXPECT_EQ(f.set("Number of Fluids", 4), PanelAction::Applied);
    EXPECT_EQ(f.set("Padding", 3), PanelAction::Applied);

    LineSaveState saved;
    const MasterServer &manager = host->masters().masters().front();
    // Saving goes through the manager's own function table, the counterpart of the load in
    // loadManagerBlock, so the block is tested as part of the manager's data.
    manager.funcs.inst->save(manager.instance, saved.state());
    const std::vector<std::string> &lines = saved.lines();
    const auto at = std::find(lines.begin(), lines.end(), "VX_MeshExport");
    ASSERT_NE(at, lines.end());
    char item[32];
    // The item is saved as its number in hexadecimal, not by name or by position in the pick list.
    std::snprintf(item, sizeof item, "Item %x", static_cast<unsigned>(itemNumber(object)));
    // The title stands twice, once for the outer level and once for the exporter's own block, and
    // two "End" lines close them. std::find stops at the outer one, so the comparison starts
    // there.
    const std::vector<std::string> expected = {"VX_MeshExport",
                                               "VX_MeshExport",
                                               item,
                                               "Dir " + out.generic_string(),
                                               "Name fluid",
                                               "Padding 3",
                                               "StartFrame 2",
                                               "EndFrame 9",
                                               "IncFrame 2",
                                               "TextureExport 1",
                                               "VelocityExport 1",
                                               "RecalcVelocity 1",
                                               "NumFluids 4",
                                               "End",
                                               "End"};
    EXPECT_EQ(std::vector<std::string>(at, std::min(at + static_cast<std::ptrdiff_t>(expected.size()), lines.end())),
              expected);

    // Keys in another order, and one this version does not know, load the same.
    loadManagerBlock({"VX_MeshExport", "NumFluids 2", "Name other", "Unknown 5", "EndFrame 7", "Padding 6", "End"});
    openTab();
    EXPECT_EQ(f.stringValue("Name"), "other");
    EXPECT_EQ(f.intValue("Padding"), 6);
    EXPECT_EQ(f.intValue("End Frame"), 7);
    EXPECT_EQ(f.intValue("Start Frame"), 2);
    EXPECT_EQ(f.stringValue("Directory"), out.generic_string());
}

// Each check ends the run before any frame is visited or written. The
// settings come from a saved block, as from a scene written elsewhere.
TEST_F(MeshExport, ChecksEndTheRunBeforeAnythingIsWritten) {
    const std::string dir = "Dir " + out.generic_string();
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        const char *error;
    } cases[] = {
        {"no folder", {"Name fluid"}, "Please select a folder to export!"},
        {"no name", {dir}, "Please give the object name to export!"},
        {"negative start", {dir, "Name a", "StartFrame -1"}, "Start frame must be at least 0!"},
        {"names longer than a path", {dir, "Name a", "Padding 600"}, "The frame file names would be too long."},
        {"negative fluids",
         {dir, "Name a", "TextureExport 1", "NumFluids -1"},
         "Number of fluids can not be lower than 0"},
    };
    addObject("drops", quadStrip(1));
    FormPanelModel &f = openTab();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied on the form, then the block's values.
        EXPECT_EQ(f.set("Directory", ""), PanelAction::Applied);
        EXPECT_EQ(f.set("Name", ""), PanelAction::Applied);
        // The case's keys follow these defaults and a later key replaces an earlier one:
        // "StartFrame -1" wins over "StartFrame 0". TextureExport is not reset here, so the case
        // that turns it on is best kept last.
        std::vector<std::string> block = {"VX_MeshExport", "StartFrame 0", "IncFrame 1", "Padding 5", "NumFluids 1"};
        block.insert(block.end(), c.keys.begin(), c.keys.end());
        block.push_back("End");
        loadManagerBlock(block);
        panel->chooseTab("Mesh Export");
        // Both logs are emptied right before the press, so the single error and the absence of
        // GoToFrame commands belong to this case alone.
        host->messages().clear();
        host->commands().clearLog();
        press();
        const std::vector<Message> errors = messagesOf(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, c.error);
        EXPECT_TRUE(goToFrames().empty());
        EXPECT_TRUE(filesIn(out).empty());
    }
}

// Paddings the panel would not give: no digits added below 1, and the
// frame number whole whatever the padding.
TEST_F(MeshExport, PaddingFromASavedBlockNamesFramesWithoutCuttingThem) {
    addObject("drops", quadStrip(1));
    openTab();
    struct Case {
        const char *padding;
        std::vector<std::string> files;
    } cases[] = {
        {"Padding -3", {"p12.bin", "p9.bin"}},
        {"Padding 0", {"p12.bin", "p9.bin"}},
        {"Padding 1", {"p12.bin", "p9.bin"}},
        {"Padding 3", {"p009.bin", "p012.bin"}},
        {"Padding 24", {"p000000000000000000000009.bin", "p000000000000000000000012.bin"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.padding);
        // All cases share the name "p", so files of the previous case would show up in the listing
        // unless the folder is made anew.
        fs::remove_all(out);
        fs::create_directories(out);
        // Frames 9 to 12 in steps of 3 are 9 and 12, one number with one digit and one with two.
        // Padding 1 therefore shows that 12 is not cut, and padding 3 gives 009 and 012.
        loadManagerBlock({"VX_MeshExport", "Dir " + out.generic_string(), "Name p", "StartFrame 9", "EndFrame 12",
                          "IncFrame 3", c.padding, "End"});
        press();
        EXPECT_EQ(filesIn(out), c.files);
    }
}

// The pick list holds the first 4,096 objects; the run exports whichever
// object is chosen.
TEST_F(MeshExport, PickListHoldsAtMostItsShareOfAManyObjectScene) {
    // With objects o0 to o4099 and "last" there are 4,101, five more than the list takes. Its
    // final entry is the one with index 4095, "o4095", and that entry must still be selectable.
    for (int i = 0; i < 4100; ++i)
        host->scene().addObject("o" + std::to_string(i));
    addObject("last", quadStrip(1));
    FormPanelModel &f = openTab();
    const FormControl *item = f.control("Item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->choices.size(), 4096u);
    EXPECT_EQ(item->choices.back(), "o4095");
    EXPECT_EQ(f.set("Item", "o4095"), PanelAction::Applied);
    EXPECT_EQ(f.stringValue("Name"), "o4095");
}

TEST_F(MeshExport, ItemNamesWithSeparatorsKeepEveryFrameInTheChosenFolder) {
    // The objects are added in table order, so the running index used below to choose an item
    // matches its row in the table.
    for (const testing::ItemNameCase &c : testing::kItemNamesWithSeparators)
        addObject(c.item, quadStrip(1));
    FormPanelModel &f = openTab();
    const fs::path root = folder.dir();
    // The chosen folder lies three levels below the temporary root. A name that climbed up to
    // three levels would still land under the root, where the recursive listing finds it.
    const fs::path chosen = root / "deep" / "er" / "out";
    fs::create_directories(chosen);
    std::vector<std::string> expected;
    int index = 0;
    for (const testing::ItemNameCase &c : testing::kItemNamesWithSeparators) {
        SCOPED_TRACE(c.item);
        // Choosing the item sets the export's name, which is left untouched here so that the name
        // made from the item is the one used for the file.
        ASSERT_EQ(f.set("Item", index++), PanelAction::Applied);
        EXPECT_EQ(f.stringValue("Name"), c.base);
        ASSERT_EQ(f.set("Directory", chosen.generic_string()), PanelAction::Applied);
        ASSERT_EQ(f.set("Start Frame", 0), PanelAction::Applied);
        ASSERT_EQ(f.set("End Frame", 0), PanelAction::Applied);
        press();
        expected.push_back((chosen / (std::string(c.base) + "00000.bin")).generic_string());
    }
    // The whole tree is compared, not just the chosen folder, so a stray file elsewhere under the
    // root fails the test as much as a missing one. Folders are left out, which also passes over
    // the fixture's empty `out`.
    std::vector<std::string> written;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            written.push_back(entry.path().generic_string());
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
}

TEST_F(MeshExport, NoItemIsTheFirstCheck) {
    openTab();  // an empty scene: nothing to choose
    press();
    // Exactly one error shows that the run stops at this check and does not go on to report
    // further settings.
    const std::vector<Message> errors = messagesOf(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Please select an item to export!");
}

// A FIFO or link planted at a frame's pending name is passed over, never
// waited on or written through; a FIFO at the frame's own name is refused.
TEST_F(MeshExport, PlantedPendingNamesNeitherHangTheRunNorAreWrittenThrough) {
#if !defined(_WIN32)
    addObject("drops", quadStrip(4));
    openTab();
    setRun("fluid", 1, 1);
    const fs::path frame = out / "fluid00001.bin";
    const fs::path pending = out / "fluid00001.bin.part";
    // The link's target lies beside the output folder, not in it. Its content is read back after
    // each case to show that nothing was written through the link.
    const fs::path outside = out.parent_path() / "library.bin";
    std::ofstream(outside) << "library";
    struct Case {
        const char *what;
        bool fifo;
        bool atPending;
    } cases[] = {
        {"a FIFO at the pending name", true, true},
        {"a link at the pending name", false, true},
        {"a FIFO at the frame's name", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both names are cleared because what stood at the pending name survives the run, as
        // checked below. Removing a link removes the link itself and leaves its target alone.
        for (const fs::path &p : {frame, pending})
            fs::remove(p);
        const fs::path at = c.atPending ? pending : frame;
        // Opening a FIFO for writing waits until someone reads from it, and nobody does here, so
        // an exporter that simply opened the name would hang the test.
        if (c.fifo)
            ASSERT_TRUE(makeFifo(at.string()));
        else
            fs::create_symlink(outside, at);
        host->messages().clear();
        press();
        if (c.atPending) {
            EXPECT_TRUE(runWarnings().empty());
            // The frame must arrive complete under its own name although the usual pending name
            // was taken: four quads have 10 points.
            EXPECT_EQ(readBack("fluid00001.bin").vertices.size(), 10u);
            // symlink_status looks at the entry itself and does not follow a link, so this checks
            // that the planted entry is still in place.
            EXPECT_TRUE(fs::exists(fs::symlink_status(pending)));
        } else {
            const std::vector<Message> warnings = runWarnings();
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].second, "Could not write " + frame.generic_string() + ": not a regular file");
            EXPECT_EQ(fs::status(frame).type(), fs::file_type::fifo);
        }
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "library");
    }
#endif
}

TEST_F(MeshExport, FramesGoToTheirPathsAndTheSceneReturnsToItsFrame) {
    addObject("drops", quadStrip(4));
    // The scene stands on frame 3, which is not among the frames 0, 5 and 10 of the run, so a
    // return to it cannot be mistaken for the last frame visited.
    host->scene().goToFrame(3);
    openTab();
    setRun("fluid", 0, 10, 5);
    host->commands().clearLog();
    press();
    EXPECT_EQ(goToFrames(), (std::vector<std::string>{"GoToFrame 0", "GoToFrame 5", "GoToFrame 10", "GoToFrame 3"}));
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"fluid00000.bin", "fluid00005.bin", "fluid00010.bin"}));
    EXPECT_EQ(host->scene().frame(), 3);
    // The analysis's remark, once for the run rather than once a frame, and
    // the run's count.
    EXPECT_EQ(firstLines(),
              (std::vector<std::string>{"Non-triangulated polygons will be triangulated for export to Voluxa.",
                                        "Mesh export: 3 of 3 frames were written."}));
    const std::vector<Message> infos = messagesOf(MessageKind::Info);
    // One Info message although two messages were shown: the remark on polygons is of another
    // kind, and the closing count carries the folder as its second line.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].second, out.generic_string());
    // Four quads give eight triangles, fans from each quad's first corner.
    const mesh::MeshFrame frame = readBack("fluid00005.bin");
    EXPECT_EQ(frame.vertices.size(), 10u);
    ASSERT_EQ(frame.faces.size(), 8u);
    EXPECT_EQ(std::vector<std::int32_t>(frame.faces[0].corner, frame.faces[0].corner + 3),
              (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(std::vector<std::int32_t>(frame.faces[1].corner, frame.faces[1].corner + 3),
              (std::vector<std::int32_t>{0, 3, 1}));
    EXPECT_FALSE(frame.hasTexture());
    EXPECT_FALSE(frame.hasVelocity());
    // One progress step a frame.
    EXPECT_EQ(host->progress().lines().size(), 3u);
}

TEST_F(MeshExport, FacePolygonsGiveTrianglesAndAPatchGoesAsTheFrozenMeshGivesIt) {
    // The nine points lie on the x axis with x equal to their index, so a vertex's x value tells
    // which point it came from.
    ObjectGeometry g;
    for (int i = 0; i < 9; ++i)
        g.points.push_back({static_cast<float>(i), 0.0f, 0.0f});
    const auto polygon = [](const char *type, std::initializer_list<std::uint32_t> points) {
        PolygonModel p;
        p.type = type;
        p.points = CornerList(points);
        return p;
    };
    g.polygons = {
        polygon("FACE", {0, 1, 2, 3, 4}),  // a pentagon: three triangles
        polygon("CURV", {0, 1, 2}),        // a curve: nothing
        polygon("FACE", {5, 6}),           // two corners: nothing
        polygon("PTCH", {6, 7, 8}),        // frozen: three triangles around a new centre point
        polygon("FACE", {4, 5, 7}),
    };
    addObject("mixed", g);
    openTab();
    setRun("m", 1, 1);
    press();
    const mesh::MeshFrame frame = readBack("m00001.bin");
    std::vector<float> xs;
    for (const mesh::MeshVertex &v : frame.vertices)
        xs.push_back(v.position[0]);
    // The nine points keep their order, including those used by polygons that give no triangles.
    // The patch's centre is appended as vertex 9, at x = (6 + 7 + 8) / 3 = 7.
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 7}));
    std::vector<std::vector<std::int32_t>> faces;
    for (const mesh::MeshFace &face : frame.faces)
        faces.push_back({face.corner[0], face.corner[1], face.corner[2]});
    // The faces follow the order of the polygons. The pentagon is a fan from corner 0, the patch
    // joins each of its edges to vertex 9, and the curve and the two-cornered face leave no gap
    // between them.
    EXPECT_EQ(faces, (std::vector<std::vector<std::int32_t>>{
                         {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {6, 7, 9}, {7, 8, 9}, {8, 6, 9}, {4, 5, 7}}));
    // The remarks of the analysis, once for the run.
    EXPECT_EQ(firstLines(),
              (std::vector<std::string>{"Non-triangulated polygons will be triangulated for export to Voluxa.",
                                        "The object mixed contains curve polygons.",
                                        "Mesh export: 1 of 1 frames were written."}));
}

TEST_F(MeshExport, TextureWeightsAndVelocitiesComeFromTheObjectsMaps) {
    struct Case {
        const char *what;
        std::vector<std::string> weightMaps;
        std::vector<float> weights;  // the two stored weights of point 1
    } cases[] = {
        // Maps counted from 0: weights 0 and 1 from _0 and _1.
        {"from zero", {"VX_Mesh_Weight_0", "VX_Mesh_Weight_1", "VX_Mesh_Weight_2"}, {0.5f, 1.0f}},
        // The mesh loader's names count fluids from 1.
        {"from one", {"VX_Mesh_Weight_2", "VX_Mesh_Weight_1", "VX_Mesh_Weight_3"}, {1.0f, 0.5f}},
        // A missing map gives 0.
        {"one missing", {"VX_Mesh_Weight_0"}, {0.5f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The old host is destroyed before SetUp makes the next one, so two hosts do not exist at
        // once. The panel pointer is cleared after it, which makes openTab apply the manager to
        // the new host.
        host.reset();
        SetUp();
        panel = nullptr;
        ObjectGeometry g = quadStrip(1);
        // In these maps a value belongs to point 1 alone, which leaves the other points to show
        // what is exported where a map has nothing.
        g.vmaps.push_back({"TXUV", "VX_Mesh_UV", 2, {{1, {0.25f, 0.75f}}}});
        g.vmaps.push_back({"MORF", "VX_Mesh_Speed", 3, {{1, {1.0f, 2.0f, 3.0f}}}});
        float base = 0.5f;
        // The values follow the order of the list, not the number in the name: 0.5, then 1.0, then
        // 1.5. In "from one" map _2 gets 0.5 and _1 gets 1.0, so weights 1.0 and 0.5 prove that
        // the maps are found by name.
        for (const std::string &name : c.weightMaps) {
            g.vmaps.push_back({"WGHT", name, 1, {{1, {base}}}});
            base += 0.5f;
        }
        addObject("drops", g);
        FormPanelModel &f = openTab();
        setRun("t", 0, 0);
        for (const char *flag : {"Export Texture", "Export Velocity"})
            EXPECT_EQ(f.set(flag, 1), PanelAction::Applied);
        EXPECT_EQ(f.set("Number of Fluids", 3), PanelAction::Applied);
        press();
        // The raw bytes are read as well, because the reader rearranges the texture slots and
        // would hide how they are stored. A file that cannot be opened gives an empty vector,
        // which the size check below catches.
        const std::vector<unsigned char> bytes = [&] {
            std::vector<unsigned char> all;
            std::FILE *file = std::fopen((out / "t00000.bin").generic_string().c_str(), "rb");
            for (int ch; file && (ch = std::fgetc(file)) != EOF;)
                all.push_back(static_cast<unsigned char>(ch));
            if (file)
                std::fclose(file);
            return all;
        }();
        const mesh::MeshFrame frame = readBack("t00000.bin");
        ASSERT_EQ(frame.vertices.size(), 4u);
        EXPECT_TRUE(frame.hasTexture());
        EXPECT_EQ(frame.fluidCount, 3);
        const mesh::MeshVertex &v = frame.vertices[1];
        // The reader gives u, v, 0 here, while the file holds u, 0, v, as the raw check below
        // shows.
        EXPECT_EQ(std::vector<float>(v.texture, v.texture + 3), (std::vector<float>{0.25f, 0.75f, 0.0f}));
        EXPECT_EQ(std::vector<float>(v.velocity, v.velocity + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
        const std::span<const float> weights = frame.weightsOf(1);
        ASSERT_EQ(weights.size(), 3u);
        // Two weights are compared because the file stores two for three fluids, though the frame
        // hands out three.
        EXPECT_EQ(std::vector<float>(weights.begin(), weights.begin() + 2), c.weights);
        // Point 0 has no values in any map.
        EXPECT_EQ(std::vector<float>(frame.vertices[0].velocity, frame.vertices[0].velocity + 3),
                  (std::vector<float>{0, 0, 0}));
        // In the file the texture of point 1 stands as u, 0, v after its two weights.
        const std::size_t texture = 12 + 4 + 12 * 4 + 4 + 12 * 2 + 4 + 4 + (8 + 12) + 8;
        ASSERT_GE(bytes.size(), texture + 12);
        float stored[3];
        std::memcpy(stored, bytes.data() + texture, sizeof stored);
        EXPECT_EQ(std::vector<float>(stored, stored + 3), (std::vector<float>{0.25f, 0.0f, 0.75f}));
    }
}

// The texture layer is the first image layer of the surfaces' "BaseColor"
// textures: its UV map, or its projection of each corner's point; without
// one, the mesh loader's UV map.
TEST_F(MeshExport, TextureCoordinatesComeFromTheFirstImageLayer) {
    struct Layer {
        int type;
        int projection;
        int axis;
        const char *uvMap;
    };
    // Having an image layer is what decides. If it exists but gives nothing, as with a front
    // projection or a missing UV map, the result is 0, 0; the loader's map with 0.75, 0.875 is
    // used when there is no image layer at all.
    struct Case {
        const char *what;
        std::vector<Layer> layers;
        std::vector<float> uv;  // point 1 at (0, 1, 0)
    } cases[] = {
        {"its own UV map", {{KH_LAYER_IMAGE, KH_PROJECTION_UV, KH_AXIS_X, "Paint"}}, {0.125f, 0.25f}},
        {"planar along z", {{KH_LAYER_IMAGE, KH_PROJECTION_PLANAR, KH_AXIS_Z, ""}}, {0.5f, 1.5f}},
        {"above a procedural",
         {{KH_LAYER_PROCEDURAL, KH_PROJECTION_UV, KH_AXIS_X, "Paint"},
          {KH_LAYER_IMAGE, KH_PROJECTION_PLANAR, KH_AXIS_Z, ""}},
         {0.5f, 1.5f}},
        {"front projection gives nothing", {{KH_LAYER_IMAGE, KH_PROJECTION_FRONT, KH_AXIS_X, ""}}, {0.0f, 0.0f}},
        {"a UV map the mesh lacks", {{KH_LAYER_IMAGE, KH_PROJECTION_UV, KH_AXIS_X, "Gone"}}, {0.0f, 0.0f}},
        {"no image layer", {{KH_LAYER_PROCEDURAL, KH_PROJECTION_UV, KH_AXIS_X, "Paint"}}, {0.75f, 0.875f}},
        {"no layer at all", {}, {0.75f, 0.875f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        SetUp();
        panel = nullptr;
        ObjectGeometry g = quadStrip(1);
        // The surface is looked up below by this file name together with "Default", so the
        // geometry needs a file before the object is added.
        g.file = folder.file("painted.lwo");
        // The two maps hold different values, so the exported pair tells which map was read. The
        // values are exact in binary, which allows comparing floats for equality.
        g.vmaps.push_back({"TXUV", "Paint", 2, {{1, {0.125f, 0.25f}}}});
        g.vmaps.push_back({"TXUV", "VX_Mesh_UV", 2, {{1, {0.75f, 0.875f}}}});
        addObject("painted", g);
        SurfaceModel *surface = host->surfaces().find(g.file, "Default");
        ASSERT_NE(surface, nullptr);
        TextureModel *texture = host->textures().texture(*surface, "BaseColor");
        ASSERT_NE(texture, nullptr);
        // Layers are added in the order listed. In "above a procedural" the procedural layer comes
        // first and names "Paint", so choosing it by mistake would give 0.125, 0.25 instead of the
        // planar 0.5, 1.5.
        for (const Layer &layer : c.layers) {
            TextureLayerModel &added = host->textures().addLayer(*texture, layer.type);
            added.projection = layer.projection;
            added.axis = layer.axis;
            added.uvMap = layer.uvMap;
        }
        FormPanelModel &f = openTab();
        setRun("uv", 0, 0);
        EXPECT_EQ(f.set("Export Texture", 1), PanelAction::Applied);
        press();
        const mesh::MeshFrame frame = readBack("uv00000.bin");
        ASSERT_EQ(frame.vertices.size(), 4u);
        EXPECT_EQ(std::vector<float>(frame.vertices[1].texture, frame.vertices[1].texture + 3),
                  (std::vector<float>{c.uv[0], c.uv[1], 0.0f}));
    }
}

// A folder that cannot take files is refused before the first frame; a frame
// that still fails is named, with why, in the run's one closing message.
TEST_F(MeshExport, FrameFilesThatCannotBeWrittenAreReportedOnceAfterTheRun) {
    std::ofstream((out / "plain").string()) << "a file, not a folder";
    struct Case {
        const char *what;
        std::string dir;
        std::vector<std::string> written;
        MessageKind kind;
        std::string first, second;  // `second` starts the second line
    } cases[] = {
        {"missing folder",
         (out / "missing").generic_string(),
         {},
         MessageKind::Error,
         "Nothing was exported: the folder cannot take files.",
         (out / "missing").generic_string() + ": no such folder"},
        {"a file for a folder",
         (out / "plain").generic_string(),
         {},
         MessageKind::Error,
         "Nothing was exported: the folder cannot take files.",
         (out / "plain").generic_string() + ": it is not a folder"},
        // A folder standing where a frame file would go: that frame only.
        {"frame name taken",
         out.generic_string(),
         {"f00001.bin", "f00003.bin"},
         MessageKind::Warning,
         "Mesh export: 2 of 3 frames were written.",
         "Could not write " + out.generic_string() + "/f00002.bin: "},
    };
    addObject("drops", quadStrip(1));
    // A folder with the frame's file name cannot be replaced by a file, so frame 2 fails while 1
    // and 3 go through.
    fs::create_directories(out / "f00002.bin");
    openTab();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host->messages().clear();
        setRun("f", 1, 3);
        // This comes after setRun, which would otherwise put the directory back to `out`.
        EXPECT_EQ(form().set("Directory", c.dir), PanelAction::Applied);
        press();
        // The strip's quads give the analysis's remark too; the run's own message is the rest.
        std::vector<Message> shown = host->messages().entries();
        std::erase_if(shown, [](const Message &m) { return m.first.rfind("Non-triangulated", 0) == 0; });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, c.kind);
        EXPECT_EQ(shown[0].first, c.first);
        // Just the beginning is compared, since for the taken name the reason after the path is
        // left open.
        EXPECT_EQ(shown[0].second.substr(0, c.second.size()), c.second);
        std::vector<std::string> files = filesIn(out);
        // The blocking folder and the plain file were put there by the test itself, so they are
        // taken out of the listing before it is compared with the frames.
        files.erase(std::remove(files.begin(), files.end(), "f00002.bin"), files.end());
        files.erase(std::remove(files.begin(), files.end(), "plain"), files.end());
        std::vector<std::string> expected = c.written;
        expected.erase(std::remove(expected.begin(), expected.end(), "f00002.bin"), expected.end());
        EXPECT_EQ(files, expected);
        EXPECT_EQ(host->scene().frame(), 0);
    }
}

#if !defined(_WIN32)
TEST_F(MeshExport, UnwritableFolderWritesNothing) {
    // Permission bits do not hold the superuser back, so the folder would accept the files and the
    // test would fail for no fault of the exporter.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    addObject("drops", quadStrip(1));
    const fs::path locked = out / "locked";
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    openTab();
    setRun("f", 0, 1);
    EXPECT_EQ(form().set("Directory", locked.generic_string()), PanelAction::Applied);
    // Mode 0500 lets the owner list and enter the folder but not create files in it. The mode is
    // restored straight after the run, before the first ASSERT that could leave the test early.
    press();
    ::chmod(locked.c_str(), 0700);
    const std::vector<Message> errors = messagesOf(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Nothing was exported: the folder cannot take files.");
    EXPECT_EQ(errors[0].second, locked.generic_string() + ": permission denied");
    EXPECT_TRUE(filesIn(locked).empty());
}

// A file size limit stands for a disk that fills: a frame too large for it
// leaves nothing under its name, and the frames that fit are whole.
TEST_F(MeshExport, DiskThatFillsLeavesNoPartialFrameAndIsReportedOnce) {
    const TempFolder sequence;
    // The middle frame has 202 points, whose positions alone take 202 * 12 = 2424 bytes, more than
    // the 2048 allowed below. The one-quad frames have 4 points and fit.
    const std::vector<int> sizes = {1, 100, 1};  // quads of frames 1, 2, 3
    for (int frame = 1; frame <= 3; ++frame) {
        mesh::MeshFrame f;
        const ObjectGeometry g = quadStrip(sizes[static_cast<std::size_t>(frame - 1)]);
        for (const auto &p : g.points) {
            mesh::MeshVertex v;
            std::copy(p.begin(), p.end(), v.position);
            f.vertices.push_back(v);
        }
        // A sliding strip over the points: 4 points give {0, 1, 2} and {1, 2, 3}. As the faces are
        // triangles already, the run adds no remark about polygons to the report compared below.
        for (std::int32_t i = 0; i + 2 < static_cast<std::int32_t>(g.points.size()); ++i)
            f.faces.push_back(mesh::MeshFace{{i, i + 1, i + 2}});
        ASSERT_TRUE(mesh::writeMeshBin(f, meshFramePath(sequence, "grow", frame)));
    }
    // Geometry set directly on an object would be the same in each frame. The importer replaces
    // the object with a different mesh per frame, which lets one frame in the middle be too large.
    const KhItemId object = host->scene().addObject("grow");
    host->scene().select(object);
    ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_MeshImport"), KH_COMMAND_OK);
    AppliedServer *importer = host->scene().server(object, "DisplacementHandler", 1);
    ASSERT_NE(importer, nullptr);
    LineLoadState block({"VX_MeshImport", "File " + meshFramePath(sequence, "grow", 1), "Dir " + sequence.dir(),
                         "Name grow", "Padding 4", "StartFrame 1", "EndFrame 3", "ObjDir " + sequence.dir(), "End"});
    importer->funcs.inst->load(importer->instance, block.state());
    openTab();
    setRun("g", 1, 3);

    // A file size limit holds for the whole process and, once its hard value is lowered, cannot be
    // raised again without privilege. The run is therefore done in a forked child, which sends its
    // messages back through this pipe.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on a copy of the host, so its messages are invisible to the parent except
    // through the pipe. It ends with _exit, so no destructors or exit handlers of the copied test
    // process run in it.
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // Going over the limit raises SIGXFSZ, which would end the process. With the signal
        // ignored, the write fails with EFBIG instead, the error expected in the message. The
        // limit does not apply to the pipe.
        const rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        form().press("Export");
        std::string report;
        for (const Message &m : host->messages().entries())
            report += m.first + "|" + m.second + "\n";
        (void)!::write(pipeEnds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    // Reading ends when no write end of the pipe is open. The parent has closed its own copy
    // above; had it not, this loop would wait forever after the child was gone.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    // The child is waited for after the pipe is drained, so it cannot be stuck writing a long
    // report while the parent waits for its exit.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(report, "Mesh export: 2 of 3 frames were written.|Could not write " + out.generic_string() +
                          "/g00002.bin: " + std::strerror(EFBIG) + "\n");
    // Neither the large frame nor a pending file of it remains, and the run went on to frame 3
    // after the failure.
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"g00001.bin", "g00003.bin"}));
    for (const char *leaf : {"g00001.bin", "g00003.bin"}) {
        SCOPED_TRACE(leaf);
        EXPECT_EQ(readBack(leaf).vertices.size(), 4u);
    }
}
#endif

TEST_F(MeshExport, CancelledRunLeavesCompleteFilesAndSaysHowManyWereWritten) {
    addObject("drops", quadStrip(2));
    host->scene().goToFrame(7);
    openTab();
    setRun("c", 1, 5);
    // The third step answers "cancel". Frames 1 and 2 are complete by then, and frame 3 is neither
    // visited nor written.
    host->progress().cancelAt(3);
    host->commands().clearLog();
    press();
    // The step that answered "cancel" came before its frame.
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"c00001.bin", "c00002.bin"}));
    EXPECT_EQ(goToFrames(), (std::vector<std::string>{"GoToFrame 1", "GoToFrame 2", "GoToFrame 7"}));
    // A cancelled run closes with an Info message rather than a warning, and still takes the scene
    // back to frame 7, where it stood before.
    const std::vector<Message> infos = messagesOf(MessageKind::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, "Mesh export cancelled: 2 of 5 frames were written.");
    // The progress display must be closed on this early way out as well.
    EXPECT_EQ(host->progress().openCount(), 0u);
}

// The round trip: a mesh sequence shown by the mesh importer, exported from
// the object it replaces, reads back as the frames it came from.
TEST_F(MeshExport, ImportedSequenceExportsAsTheSameMeshes) {
    const TempFolder sequence;
    constexpr int kFluids = 3;
    std::vector<mesh::MeshFrame> frames;
    for (int frame = 1; frame <= 3; ++frame) {
        mesh::MeshFrame f = testing::meshSequenceFrame(frame, kFluids);
        for (std::size_t i = 0; i < f.vertices.size(); ++i) {
            // Weights lie vertex by vertex, kFluids to each. The first varies with the vertex, the
            // second with the frame, and the third fills up to 1: vertex 1 in frame 2 has 0.2, 0.1
            // and 0.7. Mixed-up vertices, fluids or frames would thus show.
            f.weights[i * kFluids + 0] = 0.1f * static_cast<float>(i + 1);
            f.weights[i * kFluids + 1] = 0.05f * static_cast<float>(frame);
            f.weights[i * kFluids + 2] = 1.0f - f.weights[i * kFluids] - f.weights[i * kFluids + 1];
            f.vertices[i].velocity[2] = 0.5f * static_cast<float>(frame);
        }
        ASSERT_TRUE(mesh::writeMeshBin(f, meshFramePath(sequence, "fluid", frame)));
        // The reference is the frame as read from its file, not `f`, so whatever storing a frame
        // changes is present on both sides and the floats can be compared exactly.
        frames.push_back(mesh::readMeshBin(meshFramePath(sequence, "fluid", frame), 100).value());
    }
    // The rate matters for the recalculated velocity at the end of the test, which divides by the
    // time of one frame.
    host->scene().setFramesPerSecond(24);
    const KhItemId object = host->scene().addObject("fluid");
    host->scene().select(object);
    ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_MeshImport"), KH_COMMAND_OK);
    AppliedServer *importer = host->scene().server(object, "DisplacementHandler", 1);
    ASSERT_NE(importer, nullptr);
    LineLoadState block({"VX_MeshImport", "File " + meshFramePath(sequence, "fluid", 1), "Dir " + sequence.dir(),
                         "Name fluid", "Padding 4", "StartFrame 1", "EndFrame 3", "ObjDir " + sequence.dir(), "End"});
    importer->funcs.inst->load(importer->instance, block.state());
    // The importer must show a frame before the tab opens, because the form takes its name and
    // fluid count from what the object holds then.
    host->runCommand("GoToFrame 1");

    FormPanelModel &f = openTab();
    // The object shows fluid0001.bin: the export takes the sequence's name
    // and the loader's weight maps.
    EXPECT_EQ(f.stringValue("Name"), "fluid");
    EXPECT_EQ(f.intValue("Number of Fluids"), kFluids);
    EXPECT_EQ(f.set("Directory", out.generic_string()), PanelAction::Applied);
    // Four digits instead of the form's usual five give the same leaf names as the source files.
    // They go to `out`, apart from the sequence's folder, so the sources stay as they were.
    EXPECT_EQ(f.set("Padding", 4), PanelAction::Applied);
    EXPECT_EQ(f.set("Start Frame", 1), PanelAction::Applied);
    EXPECT_EQ(f.set("End Frame", 3), PanelAction::Applied);
    for (const char *flag : {"Export Texture", "Export Velocity"})
        EXPECT_EQ(f.set(flag, 1), PanelAction::Applied);
    press();
    // No remark about polygons comes first here, as the imported meshes consist of triangles.
    EXPECT_EQ(firstLines(), std::vector<std::string>{"Mesh export: 3 of 3 frames were written."});

    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        // Frames are numbered from 1 and the vector from 0.
        const mesh::MeshFrame &want = frames[static_cast<std::size_t>(frame - 1)];
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "fluid%04d.bin", frame);
        const mesh::MeshFrame got = readBack(leaf);
        ASSERT_EQ(got.vertices.size(), want.vertices.size());
        ASSERT_EQ(got.faces.size(), want.faces.size());
        EXPECT_EQ(got.fluidCount, kFluids);
        for (std::size_t i = 0; i < want.vertices.size(); ++i) {
            const mesh::MeshVertex &a = got.vertices[i];
            const mesh::MeshVertex &b = want.vertices[i];
            EXPECT_EQ(std::vector<float>(a.position, a.position + 3), std::vector<float>(b.position, b.position + 3));
            EXPECT_EQ(std::vector<float>(a.velocity, a.velocity + 3), std::vector<float>(b.velocity, b.velocity + 3));
            // The host keeps texture coordinates as a UV map: two of the three slots.
            EXPECT_EQ(std::vector<float>(a.texture, a.texture + 2), std::vector<float>(b.texture, b.texture + 2));
            const std::span<const float> wa = got.weightsOf(i);
            const std::span<const float> wb = want.weightsOf(i);
            EXPECT_EQ(std::vector<float>(wa.begin(), wa.end()), std::vector<float>(wb.begin(), wb.end()));
        }
        for (std::size_t k = 0; k < want.faces.size(); ++k)
            EXPECT_EQ(std::vector<std::int32_t>(got.faces[k].corner, got.faces[k].corner + 3),
                      std::vector<std::int32_t>(want.faces[k].corner, want.faces[k].corner + 3));
    }

    // Recalculated, the velocity is the move to the next frame's positions
    // over one frame's time: one unit along x in 1/24 s.
    EXPECT_EQ(f.set("Recalculate", 1), PanelAction::Applied);
    // Frame 2 becomes the last one exported, so the frame it is measured against, 3, still exists
    // in the sequence though it lies outside the run.
    EXPECT_EQ(f.set("End Frame", 2), PanelAction::Applied);
    press();
    // This second run has replaced the earlier file. The velocity stored in the sequence had z =
    // 1.0 for frame 2, so the 0 expected in z shows that it was computed from the positions and
    // not copied.
    const mesh::MeshFrame recalculated = readBack("fluid0002.bin");
    for (const mesh::MeshVertex &v : recalculated.vertices)
        EXPECT_EQ(std::vector<float>(v.velocity, v.velocity + 3), (std::vector<float>{24.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace kestrano::headless

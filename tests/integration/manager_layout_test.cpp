// The manager's panel as the artist sees it: on every tab the drawn controls
// stand apart inside the panel, and `panel-snapshot` pictures the panel in front (or, in a
// build without pictures, says that it cannot).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/panel_metrics.h"
#include "headless/panel_picture.h"
#include "headless/script.h"
#include "sequence/particle_bin.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

// The text is compared letter for letter with the title `panel-snapshot` prints, and it also tells
// the steps that picture the manager, whose size is fixed, from the one that pictures a form.
constexpr const char *kManagerTitle = "Kestrano Plug-in Manager";

// The comparisons are strict, so controls that merely touch do not overlap: one at y 33 with
// height 20 ends at 53, and a neighbour starting at y 53 is still apart from it.
bool overlap(const ClassicControl &a, const ClassicControl &b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Gives label, position and size, as in "Add" (350, 36, 80 x 20), so that a failure can be read
// without opening the panel.
std::string placeOf(const ClassicControl &c) {
    return "\"" + c.label + "\" (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.width) +
           " x " + std::to_string(c.height) + ")";
}

// Controls that the module's own positions put over each other; they stay where it puts them.
struct PlacedOver {
    // The tab is part of the key because labels repeat between tabs; a pair excused on one tab
    // still fails on another.
    const char *tab, *first, *second;
};
const PlacedOver kPlacedOver[] = {
    // An eight-row form at y 33 reaches below y 197, where the object list starts.
    {"SD Export", "VX SD Exporter", "Objects"},
};

bool placedOver(const std::string &tab, const ClassicControl &a, const ClassicControl &b) {
    // Both orders of the labels are tried, since the caller passes pairs in the panel's control
    // order, which need not be the table's.
    for (const PlacedOver &known : kPlacedOver)
        if (tab == known.tab && ((a.label == known.first && b.label == known.second) ||
                                 (a.label == known.second && b.label == known.first)))
            return true;
    return false;
}

TEST(ManagerLayout, DrawnControlsOfEveryTabStandApartInsideThePanelButWhereTheModulePlacesThemOver) {
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
    ClassicPanelModel *panel = host.classicPanels().openPanel();
    ASSERT_NE(panel, nullptr);
    const ClassicControl *tabs = panel->control("Plug-ins", "TabChoiceControl");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->choices.size(), 6u);
    // A copy, so that the loop does not walk a vector held by the very control that chooseTab()
    // works on.
    const std::vector<std::string> names = tabs->choices;
    for (const std::string &tab : names) {
        // The tab is chosen before the controls are gathered, because the switch is what changes
        // their `drawn` flags.
        ASSERT_EQ(panel->chooseTab(tab), ClickResult::Applied) << tab;
        std::vector<const ClassicControl *> drawn;
        for (const auto &control : panel->controls())
            if (control->drawn)
                drawn.push_back(control.get());
        // The tab choice belongs to no single tab; if a switch hid it, the artist could not get to
        // another tab.
        EXPECT_TRUE(tabs->drawn) << tab;
        // A host that keeps the panel's size cannot show, nor click, what lies past its edges.
        for (const ClassicControl *control : drawn)
            EXPECT_TRUE(control->x >= 0 && control->y >= 0 && control->x + control->width <= panel->width() &&
                        control->y + control->height <= panel->height())
                << tab << ": " << placeOf(*control) << " is not inside the " << panel->width() << " x "
                << panel->height() << " panel";
        // Starting j after i visits each pair once and leaves out a control paired with itself:
        // four drawn controls give six pairs.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                if (overlap(*drawn[i], *drawn[j])) {
                    EXPECT_TRUE(placedOver(tab, *drawn[i], *drawn[j]))
                        << tab << ": " << placeOf(*drawn[i]) << " overlaps " << placeOf(*drawn[j]);
                }
        // A known pair that no longer overlaps is a stale entry: the table must say what is true.
        for (const PlacedOver &known : kPlacedOver) {
            if (tab != known.tab)
                continue;
            // Either lookup may give null, or a control that is not drawn; the stale-entry check
            // applies just where both stand in view.
            const ClassicControl *first = panel->control(known.first), *second = panel->control(known.second);
            if (first && second && first->drawn && second->drawn) {
                EXPECT_TRUE(overlap(*first, *second)) << tab << ": " << placeOf(*first) << " and " << placeOf(*second);
            }
        }
    }
}

// A PNG file's size from its header, read without a PNG library so that every tree can look.
struct PngSize {
    // Width and height mean something only when `png` is true; otherwise they stay 0.
    bool png = false;
    int width = 0, height = 0;
};

// A missing, short or foreign file gives the default result instead of an error. The 24 bytes
// needed are the 8-byte signature, the chunk's length and type at 8 and 12, and the two sizes at
// 16 and 20.
PngSize pngSize(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    PngSize size;
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return size;
    // PNG numbers have their high byte first: 00 00 01 E0 gives 1 * 256 + 224 = 480. The cast
    // matters where char is signed, as E0 would otherwise count as -32.
    auto word = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    size.png = true;
    size.width = word(16);
    size.height = word(20);
    return size;
}

// One runner serves the whole test, so the module, the manager and the open panels carry over from
// one run() to the next.
class PanelSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::freshTestFolder();
        auto frame = std::make_unique<sequence::ParticleBinFrame>();
        frame->header.identifier = sequence::kParticleBinMagic;
        frame->header.version = 12;
        // The header's count and the vector's length are separate values and are set alike here.
        frame->header.count = 3;
        frame->particles.resize(3);
        ASSERT_TRUE(sequence::writeParticleBin((folder / "fluid0001.bin").generic_string(), *frame).ok());
        runner = std::make_unique<ScriptRunner>(HostKind::Layout, out);
    }

    /// Runs the lines; the error's text when one stops them, else "".
    std::string run(const std::string &lines) {
        std::istringstream in(lines);
        // A HostError becomes text that a test can compare; another kind of exception passes
        // through and fails the test.
        try {
            runner->run(in, "snapshot.khs");
        } catch (const HostError &error) {
            return error.what();
        }
        return "";
    }

    std::string picture(const char *name) const { return (folder / name).generic_string(); }

    fs::path folder;
    // Declared before the runner that writes to it, so that it is destroyed after the runner.
    std::ostringstream out;
    std::unique_ptr<ScriptRunner> runner;
};

TEST_F(PanelSnapshot, PicturesThePanelInFrontOrSaysThisBuildCannot) {
    // The module line succeeds and stays in force for the later calls; the snapshot line after it
    // is the one refused, since no panel has been opened yet.
    EXPECT_NE(run(std::string("module ") + KESTRANO_MODULE_PATH + "\npanel-snapshot " + picture("none.png") + "\n")
                  .find("no panel is open"),
              std::string::npos);
    // The verb takes exactly one path: none is refused here, two on the next line.
    EXPECT_NE(run("panel-snapshot\n"), "");
    EXPECT_NE(run("panel-snapshot a.png b.png\n"), "");
    ASSERT_EQ(run("command ApplyServer MasterHandler RERevezuv\ncommand EditServer MasterHandler 1\n"), "");

    struct Step {
        const char *before;  // lines run first
        const char *file;
        const char *title;
    };
    // The order counts, as each step starts from the panels the last one left: the manager alone,
    // then the importer that Add brings to the front, then the manager again once the importer is
    // closed.
    const Step steps[] = {
        {"", "manager.png", kManagerTitle},
        {"set File path = FOLDER/fluid0001.bin\npress Add\n", "importer.png", "Voluxa Particle Import"},
        {"close-panel Voluxa Particle Import\ntab Mesh Import\n", "mesh-tab.png", kManagerTitle},
    };
    for (const Step &step : steps) {
        std::string before = step.before;
        // Replaces the six letters of the placeholder until none is left; a step without it passes
        // through unchanged.
        for (std::size_t at; (at = before.find("FOLDER")) != std::string::npos;)
            before.replace(at, 6, folder.generic_string());
        ASSERT_EQ(run(before), "") << step.file;
        // Emptied after the preparing lines, so that the later comparison sees the snapshot's own
        // line and nothing before it.
        out.str("");
        std::string error = run("panel-snapshot " + picture(step.file) + "\n");
        if (!panelPicturesAvailable()) {
            // A build without pictures must refuse and leave no file; going on with the loop still
            // runs the later steps' preparing lines.
            EXPECT_NE(error.find("not available"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(picture(step.file)));
            continue;
        }
        ASSERT_EQ(error, "") << step.file;
        EXPECT_EQ(out.str(), "panel-snapshot " + picture(step.file) + ": " + step.title + "\n");
        PngSize size = pngSize(picture(step.file));
        ASSERT_TRUE(size.png) << step.file;
        if (std::string(step.title) == kManagerTitle) {
            EXPECT_EQ(size.width, 480) << step.file;
            // The picture holds the panel's 480 x 495 area with a title strip above it.
            EXPECT_EQ(size.height, 495 + kPictureTitleHeight) << step.file;
        } else {
            // A form's picture grows with its controls: a title strip, a margin above and below,
            // and one row height for each control.
            FormPanelModel *form = runner->host().panels().openPanel(step.title);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(size.width, kFormPictureWidth);
            EXPECT_EQ(size.height, kPictureTitleHeight + 2 * panel_metrics::kMargin +
                                       static_cast<int>(form->controls().size()) * panel_metrics::kFormRowHeight);
        }
    }
}

// Tabs share labels: "Export" is the SD Export tab's own button and a control of
// the Particle Export tab's form; a script reaches the one in view.
TEST_F(PanelSnapshot, AScriptReachesTheControlInViewWhereTabsShareALabel) {
    // The import comes first so that the scene has particles to export; closing the importer puts
    // the manager back in front for the next script.
    ASSERT_EQ(run(std::string("module ") + KESTRANO_MODULE_PATH +
                  "\ncommand ApplyServer MasterHandler RERevezuv\ncommand EditServer MasterHandler 1\n"
                  "tab Particle Import\nset File path = " +
                  folder.generic_string() + "/fluid0001.bin\npress Add\nclose-panel Voluxa Particle Import\n"),
              "");
    const fs::path exported = folder / "export";
    fs::create_directories(exported);
    ASSERT_EQ(run("tab Particle Export\nset Directory = " + exported.generic_string() +
                  "\nset Name = again\nset Start Frame = 1\nset End Frame = 2\npress Export\n"),
              "");
    // Frames 1 to 2 give two files, each named by the Name value and a five-digit frame number, as
    // the tab's Padding starts at 5.
    EXPECT_TRUE(fs::exists(exported / "again00001.bin"));
    EXPECT_TRUE(fs::exists(exported / "again00002.bin"));
    EXPECT_NE(out.str().find("progress Particle Export: 2/2"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kestrano::headless

/*
 * Checks that the manager works from a table of tab rows, by adding a seventh row with a tab
 * written for the test. The rows go to ManagerInstance::create, and the manager builds the tab,
 * saves and loads its block, draws its controls and passes it clicks and events. Since the manager
 * owns the tab, what reaches it is recorded in the file-level variable seen, and the text it saves
 * comes from notesText. Both are shared by the tests and are reset before each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/string_setting.h"
#include "headless/classic_panels.h"
#include "headless/host.h"
#include "host/server_activation.h"
#include "manager/manager_instance.h"
#include "manager/manager_server.h"
#include "manager/manager_tab.h"
#include "tests/support/line_states.h"

namespace kestrano::manager {
namespace {

/// What the test's own tab saw, kept outside it: the manager owns the tab.
struct NotesSeen {
    std::string loadedText;
    int loads = 0;
    int shown = 0;
    int clicks = 0;
    int heard = 0;
    int currentEvents = 0;
};
NotesSeen seen;
// Saving writes this text, but loading puts what it read into seen.loadedText and leaves this
// alone, so a test can tell the two directions apart.
std::string notesText = "hello";

/// A seventh tab of the test's own: one key, a button and a two-row list.
class NotesTab final : public ManagerTab {
public:
    const char *title() const override { return "Notes"; }
    const char *blockTag() const override { return "VX_Notes"; }
    void saveBlock(host::BlockWriter &writer) const override { writer.string("Text", notesText); }
    // The call is counted before anything is read, so loads tells whether the tab was asked at
    // all, even if its block held no Text key. The value is copied into a string that outlasts the
    // callback's view.
    void loadBlock(host::BlockReader &reader) override {
        ++seen.loads;
        reader.readSettings([](std::string_view key, std::string_view value) {
            if (key == "Text")
                seen.loadedText = std::string(value);
        });
    }
    // Both controls go into the set as well as into the members: the set is how the manager learns
    // which controls to draw or erase with this tab, the members are how the tab recognises its
    // own.
    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override {
        button_ = panel.button("Notes Button");
        static constexpr int kWidths[] = {120};
        list_ = panel.list("Notes List", 200, 4, kWidths);
        set.push_back(button_);
        set.push_back(list_);
    }
    // Cleared so that no later control is compared with one from a panel that has gone.
    void releasePanel() override { button_ = list_ = nullptr; }
    void becameCurrent() override { ++seen.shown; }
    bool clicked(KhClassicControl *control) override {
        // Before build and after releasePanel the button is null, so without the first test a null
        // control would match it and count as a click.
        if (control == nullptr || control != button_)
            return false;
        ++seen.clicks;
        return true;
    }
    bool ownsList(KhClassicControl *control) const override { return control != nullptr && control == list_; }
    int listRowCount() const override { return 2; }
    const char *listCellText(int row, int) override { return row == 0 ? "first note" : row == 1 ? "second note" : ""; }
    bool heard(const TabEvent &) override {
        ++seen.heard;
        return false;
    }
    bool currentEvent(const TabEvent &) override {
        ++seen.currentEvents;
        return false;
    }

private:
    KhClassicControl *button_ = nullptr;
    KhClassicControl *list_ = nullptr;
};

std::unique_ptr<ManagerTab> makeNotesTab() { return std::make_unique<NotesTab>(); }

// Notes is appended after the built-in six, which gives it index 6. The row holds a factory, not a
// tab, so each manager created from these rows gets a NotesTab of its own.
std::vector<ManagerTabRow> rowsWithNotes() {
    std::vector<ManagerTabRow> rows(managerTabRows().begin(), managerTabRows().end());
    rows.push_back({makeNotesTab});
    return rows;
}

std::vector<std::string> savedLines(const ManagerInstance &manager) {
    testing::LineSaveState save;
    manager.save(save.state);
    return save.lines;
}

// The lines are taken by value and moved on, so callers can pass a braced list or a saved vector
// that they go on using.
void loadLines(ManagerInstance &manager, std::vector<std::string> lines) {
    testing::LineLoadState load(std::move(lines));
    manager.load(load.state);
}

/// One host for the suite: the module's service table is acquired once.
class ManagerTabRows : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        host = new headless::Host();
        KhMasterHandler &local = headless::newHandlerRecord<KhMasterHandler>(host->servers().records());
        using Activation = host::ServerActivation<host::MasterHandlerClass, ManagerServer>;
        ASSERT_EQ(Activation::activate(4, headless::Host::globalFunction(), &local, nullptr), KH_ACTIVATE_OK);
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    // The seen counters and the text are file-level and would otherwise carry over; the tests
    // compare exact counts such as one load or two events heard.
    void SetUp() override {
        host->unloadModules();
        host->scene().clear();
        seen = {};
        notesText = "hello";
    }

    static headless::Host *host;
};

headless::Host *ManagerTabRows::host = nullptr;

TEST_F(ManagerTabRows, ASeventhRowIsSavedAfterTheSixWhoseBlocksStayAsTheyWere) {
    const std::vector<std::string> six = savedLines(*ManagerInstance::create());
    const std::vector<ManagerTabRow> rows = rowsWithNotes();
    const std::vector<std::string> seven = savedLines(*ManagerInstance::create(rows));
    std::vector<std::string> expected = six;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.front(), "RERevezuv");
    // The new block belongs before the last line, which closes the whole save, hence end() - 1.
    // The ASSERT above makes sure there is such a line. The block is the tab's tag, one line per
    // key and an End.
    expected.insert(expected.end() - 1, {"VX_Notes", "Text hello", "End"});
    EXPECT_EQ(seven, expected);
}

TEST_F(ManagerTabRows, ASeventhRowLoadsItsBlockAndAnOlderSceneLeavesItAsItIs) {
    const std::vector<ManagerTabRow> rows = rowsWithNotes();
    std::unique_ptr<ManagerInstance> writer = ManagerInstance::create(rows);
    // The other tabs' settings travel too: the Particle Import tab's file.
    loadLines(*writer, {"older", "/sim/drops0001.bin", "/sim/", "drops", "4"});
    const std::vector<std::string> saved = savedLines(*writer);
    EXPECT_EQ(seen.loads, 0) << "the older positional block has no part for a newer tab";

    // Blanked so that the "hello" found after loading can only have come from the saved lines.
    notesText = "";
    std::unique_ptr<ManagerInstance> reader = ManagerInstance::create(rows);
    loadLines(*reader, saved);
    EXPECT_EQ(seen.loads, 1);
    EXPECT_EQ(seen.loadedText, "hello");
    // Put back before saving again, because the tab writes this variable and not what it loaded.
    notesText = "hello";
    EXPECT_EQ(savedLines(*reader), saved) << "every tab reads back what it saved";

    // A scene saved before the seventh tab existed: the six load, the seventh is not asked.
    seen = {};
    std::unique_ptr<ManagerInstance> six = ManagerInstance::create();
    loadLines(*six, {"older", "/sim/drops0001.bin", "/sim/", "drops", "4"});
    std::unique_ptr<ManagerInstance> later = ManagerInstance::create(rows);
    loadLines(*later, savedLines(*six));
    EXPECT_EQ(seen.loads, 0);
    // The missing block leaves the tab at its own text, still "hello", so the save matches the one
    // made with seven tabs from the start.
    EXPECT_EQ(savedLines(*later), saved);
}

TEST_F(ManagerTabRows, ASeventhRowIsDrawnOnItsTabAndTakesItsClicksAndEvents) {
    const std::vector<ManagerTabRow> rows = rowsWithNotes();
    std::unique_ptr<ManagerInstance> manager = ManagerInstance::create(rows);
    manager->event(host::MasterEvent{KH_MASTER_EVENT_TIME_CHANGED, KH_NO_ITEM, nullptr, nullptr, 0});
    EXPECT_EQ(seen.heard, 1) << "every tab hears an event, panel or not";
    EXPECT_EQ(seen.currentEvents, 0);

    manager->openInterface();
    headless::ClassicPanelModel *panel = host->classicPanels().openPanel();
    ASSERT_NE(panel, nullptr);
    const headless::ClassicControl *tabs = panel->control("Plug-ins", "TabChoiceControl");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->choices, (std::vector<std::string>{"Particle Import", "Particle Export", "SD Import", "SD Export",
                                                       "Mesh Import", "Mesh Export", "Notes"}));
    // The pointer is kept and its drawn flag read again after each change of tab, which shows the
    // button appearing and disappearing.
    const headless::ClassicControl *button = panel->control("Notes Button");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->drawn) << "the first tab is shown at first";
    EXPECT_EQ(panel->press("Notes Button"), headless::ClickResult::Erased);

    ASSERT_EQ(panel->chooseTab("Notes"), headless::ClickResult::Applied);
    // Counted from 0, so the seventh choice is 6.
    EXPECT_EQ(manager->currentTab, 6);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_TRUE(button->drawn);
    const headless::ClassicControl *add = panel->control("Add");
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->drawn) << "another tab's controls are erased";
    EXPECT_EQ(panel->press("Notes Button"), headless::ClickResult::Applied);
    EXPECT_EQ(seen.clicks, 1);
    const headless::ClassicControl *list = panel->control("Notes List");
    ASSERT_NE(list, nullptr);
    // The list was built with a single column width, so each of the two rows has one cell.
    EXPECT_EQ(panel->rows(*list), (std::vector<std::vector<std::string>>{{"first note"}, {"second note"}}));

    manager->event(host::MasterEvent{KH_MASTER_EVENT_TIME_CHANGED, KH_NO_ITEM, nullptr, nullptr, 0});
    EXPECT_EQ(seen.heard, 2);
    EXPECT_EQ(seen.currentEvents, 1) << "the tab shown is handed the event";

    ASSERT_EQ(panel->chooseTab("Particle Import"), headless::ClickResult::Applied);
    EXPECT_FALSE(button->drawn);
    // The count of events for the current tab stays at 1 because Notes is no longer shown.
    manager->event(host::MasterEvent{KH_MASTER_EVENT_TIME_CHANGED, KH_NO_ITEM, nullptr, nullptr, 0});
    EXPECT_EQ(seen.currentEvents, 1);
}

}  // namespace
}  // namespace kestrano::manager

/*
 * Drives a panel from both sides: the service table stands for the module that declares it, and
 * the panel model stands for the artist who uses it. The fixture opens one panel with ten controls
 * and registers itself as the callbacks' user data, so notifications and closings are recorded in
 * its members. An artist action passes the enable rule and the read-only and value checks before
 * it notifies, while a module's setter changes the value without notifying. The tests compare the
 * recorded events, the message log and the printed panel with what each action should cause.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless/form_panels.h"
#include "headless/message_log.h"

using namespace kestrano::headless;

namespace {

// Ids start at 1 and follow this order, so kCount is 4, which the "#4" lookup below depends on.
enum : unsigned int { kFile = 1, kName, kPadding, kCount, kScale, kColor, kMode, kRun, kFlag, kShown };

// Plays the module: declares a panel and records what the host tells it.
class FormPanelTest : public ::testing::Test {
protected:
    // Declared before the panels, which are constructed with it and report refused actions to it.
    MessageLog messages;
    FormPanels panels{messages};
    KhFormPanelService *service = panels.service();
    KhPanel *handle = nullptr;
    std::vector<std::pair<unsigned int, int>> events;
    int closedCalls = 0;
    // Counts notifications in progress. A value above 1 means one began inside another, and
    // reentered then stays set for the test to check.
    int depth = 0;
    bool reentered = false;
    // What the module's notification does besides recording, if anything.
    std::function<void(unsigned int, int)> onNotify;

    void SetUp() override {
        static const KhControlDef controls[] = {
            {kFile, "File Path", "sFileName", 0},    {kName, "Name", "sInfo", KH_CONTROL_READ_ONLY},
            {kPadding, "Padding", "iSliderText", 0}, {kCount, "Count", "integer", 0},
            {kScale, "Scale", "float", 0},           {kColor, "Color", "color", 0},
            {kMode, "Mode", "iPopChoice", 0},        {kRun, "Run", "vButton", 0},
            {kFlag, "Flag", "iBoolean", 0},          {kShown, "Shown", "float", KH_CONTROL_READ_ONLY},
        };
        // The length is taken from the array, so a control added to the table is passed along
        // without a second edit.
        handle = service->create(service->host, "Test", controls, static_cast<int>(std::size(controls)));
        ASSERT_NE(handle, nullptr);
        service->setCallbacks(service->host, handle, this, notify, enable, closed);
        // Padding accepts 1 to 10, the limits that the clamping cases rely on.
        service->setIntRange(service->host, handle, kPadding, 1, 10, 1);
        static const char *const modes[] = {"Points", "Spheres"};
        service->setChoices(service->host, handle, kMode, modes, 2);
        // The text given here is what the log receives when the artist tries the control while its
        // rule says no.
        service->setEnableRule(service->host, handle, kName, "Select a file first!");
        service->setEnableRule(service->host, handle, kPadding, "Select a file first!");
        ASSERT_EQ(service->open(service->host, handle), 1);
    }

    // Dereferences the lookup, so it may be used only while the panel is open. Tests that close or
    // destroy it ask panels.openPanel() instead.
    FormPanelModel &panel() { return *panels.openPanel("Test"); }

    static int notify(void *userData, unsigned int id, int event) {
        auto &self = *static_cast<FormPanelTest *>(userData);
        if (++self.depth > 1)
            self.reentered = true;
        // Recorded before the extra action runs, so the event is kept even if that action destroys
        // the panel.
        self.events.emplace_back(id, event);
        if (self.onNotify)
            self.onNotify(id, event);
        --self.depth;
        return KH_PANEL_REDRAW_ALL;
    }
    static int enable(void *userData, unsigned int id) {
        auto &self = *static_cast<FormPanelTest *>(userData);
        // Four bytes are enough because only the length matters: getString returns the full length
        // even when the text is cut.
        char text[4];
        int length = self.service->getString(self.service->host, self.handle, kFile, text, sizeof text);
        // Name and Padding need a file path that is not empty; the other controls are always
        // enabled.
        return id == kName || id == kPadding ? length > 0 : 1;
    }
    static void closed(void *userData) { ++static_cast<FormPanelTest *>(userData)->closedCalls; }
};

}  // namespace

TEST_F(FormPanelTest, ArtistActionsNotifyWithTheirEventCodes) {
    EXPECT_EQ(panel().set("File Path", "/tmp/fluid_0001.bin"), PanelAction::Applied);
    EXPECT_EQ(panel().track("Padding", "3"), PanelAction::Applied);
    EXPECT_EQ(panel().press("Run"), PanelAction::Applied);
    EXPECT_EQ(panel().set("#4", 12), PanelAction::Applied);  // by id
    using Event = std::pair<unsigned int, int>;
    EXPECT_EQ(events, (std::vector<Event>{{kFile, KH_PANEL_EVENT_VALUE},
                                          {kPadding, KH_PANEL_EVENT_TRACK},
                                          {kRun, KH_PANEL_EVENT_HIT},
                                          {kCount, KH_PANEL_EVENT_VALUE}}));
    // The module reads what the artist set.
    char buffer[64];
    // The result is the length without the terminator: 5 for "/tmp/", 10 for "fluid_0001" and 4
    // for ".bin".
    EXPECT_EQ(service->getString(service->host, handle, kFile, buffer, sizeof buffer), 19);
    EXPECT_STREQ(buffer, "/tmp/fluid_0001.bin");
    EXPECT_EQ(service->getInt(service->host, handle, kPadding), 3);
    EXPECT_EQ(service->getInt(service->host, handle, kCount), 12);
}

TEST_F(FormPanelTest, ADisabledControlOnlyRecordsItsRuleMessage) {
    EXPECT_FALSE(panel().enabled("Padding"));
    EXPECT_EQ(panel().set("Padding", 4), PanelAction::Disabled);
    // The value is still the initial 0, below the slider's minimum of 1. The range is applied when
    // a value is set, not when it is declared.
    EXPECT_EQ(panel().intValue("Padding"), 0);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageKind::Panel);
    EXPECT_EQ(messages.entries()[0].first, "Select a file first!");
    EXPECT_EQ(messages.entries()[0].second, "Padding");
    EXPECT_NE(panel().print().find("Padding [iSliderText] = 0 (disabled)"), std::string::npos);

    // Nothing tells the panel to refresh its states; giving the file a value is enough for the
    // rule to answer differently.
    panel().set("File Path", "/tmp/a.bin");
    EXPECT_TRUE(panel().enabled("Padding"));
    EXPECT_EQ(panel().set("Padding", 4), PanelAction::Applied);
    // Name depends on the same rule, so no control may be printed as disabled any more.
    EXPECT_EQ(panel().print().find("(disabled)"), std::string::npos);
}

TEST_F(FormPanelTest, AReadOnlyControlRefusesTheArtistButNotTheModule) {
    EXPECT_EQ(panel().set("Shown", 2.0), PanelAction::ReadOnly);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(messages.ofKind(MessageKind::Panel).size(), 1u);
    EXPECT_EQ(messages.ofKind(MessageKind::Panel)[0].second, "Shown");
    // The flag limits the artist alone: the module still needs to show its own results in such a
    // field.
    service->setFloat(service->host, handle, kShown, 7.25);
    EXPECT_DOUBLE_EQ(panel().floatValue("Shown"), 7.25);
}

TEST_F(FormPanelTest, ValuesParseAndClampByControlType) {
    // Without a file Padding is disabled, and its cases would return Disabled before their text
    // was parsed.
    panel().set("File Path", "x");
    // The cases run in order on one panel, and a refused text keeps the previous value. "2.5"
    // therefore still shows the 1 left by "-5", and "abc" the 0.125 set before it.
    struct Case {
        const char *label;
        const char *text;
        PanelAction result;
        std::string shown;
    } cases[] = {
        {"Padding", "99", PanelAction::Applied, "10"},  // a slider stops at its range
        {"Padding", "-5", PanelAction::Applied, "1"},
        {"Padding", "2.5", PanelAction::BadValue, "1"},
        {"Count", "-40000", PanelAction::Applied, "-40000"},  // a plain integer field is not clamped
        {"Scale", "0.125", PanelAction::Applied, "0.125"},
        {"Scale", "abc", PanelAction::BadValue, "0.125"},
        {"Color", "1, 0.5 0.25", PanelAction::Applied, "1 0.5 0.25"},
        {"Color", "1 2", PanelAction::BadValue, "1 0.5 0.25"},
        {"Mode", "Spheres", PanelAction::Applied, "1 (Spheres)"},
        {"Mode", "0", PanelAction::Applied, "0 (Points)"},
        {"Mode", "2", PanelAction::BadValue, "0 (Points)"},
        {"Flag", "on", PanelAction::Applied, "1"},
        {"Flag", "7", PanelAction::Applied, "1"},
        {"Flag", "false", PanelAction::Applied, "0"},
        {"Run", "1", PanelAction::NoValue, ""},
        {"Missing", "1", PanelAction::NoSuchControl, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = " + c.text);
        size_t before = events.size();
        EXPECT_EQ(panel().set(c.label, c.text), c.result);
        EXPECT_EQ(panel().displayed(c.label), c.shown);
        // An applied value notifies exactly once, even when it was clamped or equals the old one.
        // A refused value does not notify.
        EXPECT_EQ(events.size(), before + (c.result == PanelAction::Applied ? 1 : 0));
    }
    EXPECT_EQ(panel().press("Scale"), PanelAction::NotAButton);
}

TEST_F(FormPanelTest, SettersCalledFromTheNotificationDoNotNotifyAgain) {
    onNotify = [this](unsigned int id, int) {
        if (id == kFile) {
            // Name is read-only, yet this setter works because it is the module's call.
            service->setString(service->host, handle, kName, "fluid");
            service->setInt(service->host, handle, kPadding, 4);
            // Even an artist action reaching the host from inside must not re-enter.
            panel().set("Count", 3);
        }
    };
    panel().set("File Path", "/tmp/fluid_0001.bin");
    EXPECT_FALSE(reentered);
    // The single event is the file path. The two setters and the nested action on Count added
    // none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(panel().stringValue("Name"), "fluid");
    EXPECT_EQ(panel().intValue("Padding"), 4);
}

TEST_F(FormPanelTest, ClosingCallsTheClosedCallbackOnceAndDestroys) {
    // Taken before closing, because panel() would dereference a null pointer afterwards.
    FormPanelModel *model = &panel();
    model->close();
    EXPECT_EQ(closedCalls, 1);
    EXPECT_EQ(panels.openPanel(), nullptr);
    EXPECT_TRUE(panels.panels().empty());
    // With no panels left this must do nothing, so the count stays at 1.
    panels.closeAll();
    EXPECT_EQ(closedCalls, 1);
    // The stale handle is ignored, not followed.
    service->setInt(service->host, handle, kCount, 1);
    service->destroy(service->host, handle);
    EXPECT_EQ(closedCalls, 1);
}

// The closed callback tells the module of a closing it did not start. When the module destroys the
// panel itself, neither that call nor a later closeAll may trigger it.
TEST_F(FormPanelTest, APanelTheModuleDestroysGetsNoClosedCallback) {
    service->destroy(service->host, handle);
    EXPECT_EQ(panels.openPanel(), nullptr);
    panels.closeAll();
    EXPECT_EQ(closedCalls, 0);
}

TEST_F(FormPanelTest, DestroyingFromInsideTheNotificationIsSafe) {
    onNotify = [this](unsigned int id, int) {
        if (id == kRun)
            service->destroy(service->host, handle);
    };
    // The panel is destroyed while press is still running, and the action must nevertheless finish
    // and report Applied. By the time it returns, the panel is gone from the list.
    EXPECT_EQ(panel().press("Run"), PanelAction::Applied);
    EXPECT_EQ(panels.openPanel(), nullptr);
    EXPECT_TRUE(panels.panels().empty());
    EXPECT_EQ(closedCalls, 0);
}

TEST_F(FormPanelTest, GetStringNeverWritesPastTheBuffer) {
    panel().set("File Path", "abcdefghij");
    char buffer[8];
    // Filled with a marker so that a write beyond the stated size can be seen.
    std::memset(buffer, '#', sizeof buffer);
    // Told of 4 bytes, the call stores three characters and a terminator but returns the full
    // length of 10. Index 4 is the first byte it may not touch.
    EXPECT_EQ(service->getString(service->host, handle, kFile, buffer, 4), 10);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');
    // A null buffer with size 0 just asks for the length.
    EXPECT_EQ(service->getString(service->host, handle, kFile, nullptr, 0), 10);
}

TEST_F(FormPanelTest, BadModuleCallsAreNotedNotFollowed) {
    service->setInt(service->host, handle, 99, 1);
    service->setString(service->host, handle, kCount, "text");
    EXPECT_EQ(service->getInt(service->host, handle, 99), 0);
    auto notes = messages.ofKind(MessageKind::Panel);
    // One note for each call above: setting an unknown id, giving text to an integer control, and
    // reading an unknown id, which returns 0.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].first, "Unknown control id 99");

    static const KhControlDef unknownType[] = {{1, "X", "fancyWidget", 0}};
    EXPECT_EQ(service->create(service->host, "Bad", unknownType, 1), nullptr);
    static const KhControlDef duplicate[] = {{1, "A", "integer", 0}, {1, "B", "float", 0}};
    EXPECT_EQ(service->create(service->host, "Bad", duplicate, 2), nullptr);
    // Both refused declarations leave nothing behind, so the fixture's panel is the only one.
    EXPECT_EQ(panels.panels().size(), 1u);
}

TEST_F(FormPanelTest, SeveralPanelsStayOpenAndTheLatestIsCurrent) {
    static const KhControlDef controls[] = {{1, "Only", "integer", 0}};
    KhPanel *second = service->create(service->host, "Second", controls, 1);
    service->open(service->host, second);
    // Without a title the lookup returns the panel opened last; a title finds an older one that is
    // still open.
    EXPECT_EQ(panels.openPanel()->title(), "Second");
    EXPECT_EQ(panels.openPanel("Test")->title(), "Test");
    EXPECT_EQ(panels.openPanels().size(), 2u);
    panels.closeAll();
    // Two panels close, but only the fixture's has callbacks, so one call is counted.
    EXPECT_EQ(closedCalls, 1);
    EXPECT_TRUE(panels.panels().empty());
}

TEST_F(FormPanelTest, PrintShowsValuesTabsAndStates) {
    const unsigned int page[] = {kCount, kScale};
    service->addTab(service->host, handle, "Numbers", page, 2);
    // Set by the module while no file is chosen, so the line below shows a value together with
    // both state marks.
    service->setString(service->host, handle, kName, "fluid");
    std::string text = panel().print();
    EXPECT_NE(text.find("panel \"Test\"\n"), std::string::npos);
    EXPECT_NE(text.find("  Name [sInfo] = fluid (disabled) (read-only)\n"), std::string::npos);
    // A button holds no value, so its line has no equals sign.
    EXPECT_NE(text.find("  Run [vButton]\n"), std::string::npos);
    EXPECT_NE(text.find("  tab Numbers: Count, Scale\n"), std::string::npos);
    const FormControl *count = panel().control("Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->tab, "Numbers");
}

TEST_F(FormPanelTest, AnInfoFieldIsReadOnlyEvenWithoutTheFlag) {
    // The flags are 0 here, so the refusal can come only from the control type.
    static const KhControlDef controls[] = {{1, "Info", "sInfo", 0}};
    KhPanel *info = service->create(service->host, "Info", controls, 1);
    service->open(service->host, info);
    EXPECT_EQ(panels.openPanel("Info")->set("Info", "typed"), PanelAction::ReadOnly);
    service->setString(service->host, info, 1, "shown");
    EXPECT_EQ(panels.openPanel("Info")->stringValue("Info"), "shown");
}

/*
 * Exercises the headless form panels from both sides. The fixture plays the module, describing
 * controls, values and hints through the C service, while the tests play the artist through the
 * panel model. An artist action that is applied changes the value and calls notify(), which
 * records the event and then runs onNotify if a test has set it; the module's own setters do not
 * come back that way. Refusals and bad calls end up in the shared message log, where the tests
 * look for them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "headless/form_panels.h"
#include "headless/message_log.h"

using namespace kestrano::headless;

namespace {

// Control ids start at 1 because 0 ends the control tables and, in service calls, stands for the
// panel itself. kCount is the id of the "Count" control, not the number of ids.
enum : unsigned int { kFile = 1, kName, kPadding, kCount, kScale, kColor, kMode, kRun, kFlag, kShown };
// Pages, tab sets and groups share one id space with the controls, since a group may list both.
// Starting at 0x9000 keeps them apart.
enum : unsigned int { kNumbersPage = 0x9000, kTabs, kInnerTabs, kInnerPage, kPlainGroup };

// Hint words as a module writes them.
KhPanelHint word(std::uintptr_t value) { return reinterpret_cast<KhPanelHint>(value); }
// Hint words are not const, so the cast is needed even for literals.
KhPanelHint text(const char *value) { return const_cast<char *>(value); }
template <typename F>
KhPanelHint callback(F *f) {
    return reinterpret_cast<KhPanelHint>(f);
}
// Zero ends a list inside one hint, while KH_XP_END ends the whole array. A zero in an argument's
// place, such as the panel id after KH_XP_LABEL, ends nothing.
constexpr std::uintptr_t kEnd = 0;

// Plays the module: describes a panel in the host's arrays and records what
// the host tells it.
class FormPanelTest : public ::testing::Test {
protected:
    // Must stay above panels, which refers to it: it is built first and destroyed last.
    MessageLog messages;
    FormPanels panels{messages};
    KhFormPanelService *service = panels.service();
    KhPanel *handle = nullptr;
    std::vector<std::pair<unsigned int, int>> events;
    std::vector<unsigned int> valueIds;
    int closedCalls = 0;
    void *closedData = nullptr;
    // Counts the notify calls in progress. A second one starting inside the first sets reentered,
    // which then stays set for the test to check.
    int depth = 0;
    bool reentered = false;
    // What the module's notification does besides recording, if anything.
    std::function<void(unsigned int, int)> onNotify;

    // Gives the static callbacks their way back to the fixture. GoogleTest builds a new fixture
    // for each test, so SetUp has to set it again every time.
    static FormPanelTest *current;

    void SetUp() override {
        current = this;
        // Static tables keep their pointers valid after SetUp, whether or not the host copies
        // them. An entry with id 0 ends each table.
        static KhXPanelControl controls[] = {
            {kFile, "File Path", "sFileName"}, {kName, "Name", "sInfo"},   {kPadding, "Padding", "iSliderText"},
            {kCount, "Count", "integer"},      {kScale, "Scale", "float"}, {kColor, "Color", "color"},
            {kMode, "Mode", "iPopChoice"},     {kRun, "Run", "vButton"},   {kFlag, "Flag", "iBoolean"},
            {kShown, "Shown", "float"},        {0, nullptr, nullptr},
        };
        // Values are tied to controls by id. The button kRun has no entry, so it has no value to
        // read or write.
        static KhXPanelDataDesc values[] = {
            {kFile, "File Path", "string"}, {kName, "Name", "string"},  {kPadding, "Padding", "integer"},
            {kCount, "Count", "integer"},   {kScale, "Scale", "float"}, {kColor, "Color", "color"},
            {kMode, "Mode", "integer"},     {kFlag, "Flag", "integer"}, {kShown, "Shown", "float"},
            {0, nullptr, nullptr},
        };
        handle = service->create(KH_XPANEL_FORM, controls);
        ASSERT_NE(handle, nullptr);
        service->describe(handle, values, nullptr, nullptr);
        // Slot 0 holds the data of the panel as a whole: self_of() reads it back, and the destroy
        // notification receives it.
        service->setData(handle, 0, this);
        static const char *const modes[] = {"Points", "Spheres", nullptr};
        // The second zero after the KH_XP_ENABLE message is an absent map, not the end of a list.
        // The controls after it, Name and Padding, are enabled while File Path has a value.
        // Padding's range is 1 to 10 in steps of 1.
        KhPanelHint hints[] = {
            word(KH_XP_LABEL),
            word(0),
            text("Test"),
            word(kEnd),
            word(KH_XP_CHANGE_NOTIFY),
            callback(notify),
            word(KH_XP_DESTROY_NOTIFY),
            callback(destroyed),
            word(kEnd),
            word(KH_XP_RANGE),
            word(kPadding),
            word(1),
            word(10),
            word(1),
            word(KH_XP_STRING_LIST),
            word(kMode),
            const_cast<const char **>(modes),
            word(kEnd),
            word(KH_XP_ENABLE),
            word(kFile),
            text("Select a file first!"),
            word(kEnd),
            word(kEnd),
            word(kName),
            word(kPadding),
            word(kEnd),
            word(KH_XP_END),
        };
        service->hint(handle, 0, hints);
        ASSERT_EQ(service->open(handle), 1);
    }

    // Looks the panel up by title at each call and follows the result unchecked. Once the panel is
    // closed or destroyed, tests have to ask panels.openPanel() instead.
    FormPanelModel &panel() { return *panels.openPanel("Test"); }

    // Adds the end mark, so callers list just the hints. The array lives only until this returns;
    // anything the host needs later must be taken during the call.
    void hint(std::vector<KhPanelHint> hints) {
        hints.push_back(word(KH_XP_END));
        service->hint(handle, 0, hints.data());
    }

    // Null and an empty string look the same here; tests that care call formGet directly.
    std::string getText(unsigned int id) {
        const char *value = static_cast<const char *>(service->formGet(handle, id));
        return value ? value : "";
    }
    // The odd fallback marks a missing value, so it cannot be mistaken for the 0 of a cleared one.
    int getInteger(unsigned int id) {
        const int *value = static_cast<const int *>(service->formGet(handle, id));
        return value ? *value : -12345;
    }
    void setText(unsigned int id, const char *value) { service->formSet(handle, id, const_cast<char *>(value)); }
    // The host gets the address of the parameter, which is valid only during the call. The
    // pointed-to type has to match the value's data type, hence a separate setter for doubles.
    void setInteger(unsigned int id, int value) { service->formSet(handle, id, &value); }
    void setNumber(unsigned int id, double value) { service->formSet(handle, id, &value); }

    static int notify(KhPanel *panel, unsigned int id, unsigned int valueId, int event) {
        auto &self = *static_cast<FormPanelTest *>(self_of(panel));
        if (++self.depth > 1)
            self.reentered = true;
        // The event is recorded before onNotify runs, since that may destroy the panel. After it,
        // only the fixture is touched, not the panel handle.
        self.events.emplace_back(id, event);
        self.valueIds.push_back(valueId);
        if (self.onNotify)
            self.onNotify(id, event);
        --self.depth;
        return KH_PANEL_REDRAW_ALL;
    }
    static void *self_of(KhPanel *panel) { return current->service->getData(panel, 0); }
    // Receives the panel's data but no handle, so it cannot use self_of() and goes through
    // current.
    static void destroyed(void *data) {
        ++current->closedCalls;
        current->closedData = data;
    }
};

FormPanelTest *FormPanelTest::current = nullptr;

}  // namespace

TEST_F(FormPanelTest, ArtistActionsNotifyWithTheirEventCodes) {
    EXPECT_EQ(panel().set("File Path", "/tmp/fluid_0001.bin"), PanelAction::Applied);
    // Works only because File Path was set just before; without it Padding is disabled. A drag
    // reports a TRACK event where set() reports VALUE.
    EXPECT_EQ(panel().track("Padding", "3"), PanelAction::Applied);
    EXPECT_EQ(panel().press("Run"), PanelAction::Applied);
    // "#4" is kCount, the fourth id.
    EXPECT_EQ(panel().set("#4", 12), PanelAction::Applied);  // by id
    using Event = std::pair<unsigned int, int>;
    EXPECT_EQ(events, (std::vector<Event>{{kFile, KH_PANEL_EVENT_VALUE},
                                          {kPadding, KH_PANEL_EVENT_TRACK},
                                          {kRun, KH_PANEL_EVENT_HIT},
                                          {kCount, KH_PANEL_EVENT_VALUE}}));
    // A control's value has the control's id; a button has none.
    EXPECT_EQ(valueIds, (std::vector<unsigned int>{kFile, kPadding, 0, kCount}));
    // The module reads what the artist set.
    EXPECT_EQ(getText(kFile), "/tmp/fluid_0001.bin");
    EXPECT_EQ(getInteger(kPadding), 3);
    EXPECT_EQ(getInteger(kCount), 12);
}

TEST_F(FormPanelTest, ADisabledControlOnlyRecordsItsRuleMessage) {
    EXPECT_FALSE(panel().enabled("Padding"));
    EXPECT_EQ(panel().set("Padding", 4), PanelAction::Disabled);
    // The refused 4 leaves the initial 0, which lies outside the range of 1 to 10: the range
    // limits what is entered, not the starting value.
    EXPECT_EQ(panel().intValue("Padding"), 0);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageKind::Panel);
    EXPECT_EQ(messages.entries()[0].first, "Select a file first!");
    EXPECT_EQ(messages.entries()[0].second, "Padding");
    EXPECT_NE(panel().print().find("Padding [iSliderText] = 0 (disabled)"), std::string::npos);

    // Giving the source a value is enough to enable its dependants; no new hint is sent.
    panel().set("File Path", "/tmp/a.bin");
    EXPECT_TRUE(panel().enabled("Padding"));
    EXPECT_EQ(panel().set("Padding", 4), PanelAction::Applied);
    EXPECT_EQ(panel().print().find("(disabled)"), std::string::npos);
}

TEST_F(FormPanelTest, AnEnableMapIsReadOnlyWithinTheSourcesValues) {
    // Count follows Mode through a map (Points off, Spheres on); Scale follows Flag.
    static const int map[] = {0, 1};
    // With a map, the source's value is an index into it: Mode 0 reads 0 and disables Count, Mode
    // 1 reads 1 and enables it. The second hint has a zero in the map's place, so any nonzero Flag
    // enables Scale.
    hint({word(KH_XP_ENABLE), word(kMode), text("Spheres only"), word(kEnd), const_cast<int *>(map), word(kCount),
          word(kEnd), word(KH_XP_ENABLE), word(kFlag), text("Flag first"), word(kEnd), word(kEnd), word(kScale),
          word(kEnd)});
    // Modes 2 and -1 lie outside the two-entry map and must disable Count without reading it. Flag
    // 7 enables Scale like 1 does.
    struct Case {
        int mode, flag;
        bool count, scale;
    } cases[] = {{0, 0, false, false}, {1, 1, true, true}, {2, 7, false, true}, {-1, 0, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // Set from the module's side because the artist could not enter these: Mode has two
        // choices, so 2 would be refused as a bad value.
        setInteger(kMode, c.mode);
        setInteger(kFlag, c.flag);
        EXPECT_EQ(panel().enabled("Count"), c.count);
        EXPECT_EQ(panel().enabled("Scale"), c.scale);
    }
    // The last case left Mode at -1, so Count is still disabled here.
    EXPECT_EQ(panel().set("Count", 3), PanelAction::Disabled);
    EXPECT_EQ(messages.ofKind(MessageKind::Panel).back().first, "Spheres only");
}

TEST_F(FormPanelTest, AnInfoControlRefusesTheArtistButNotTheModule) {
    // Name is also under the enable rule. Without a file the next line would get Disabled instead
    // of ReadOnly.
    EXPECT_EQ(panel().set("File Path", "x"), PanelAction::Applied);
    EXPECT_EQ(panel().set("Name", "typed"), PanelAction::ReadOnly);
    // The one event is File Path's; the refused edit sent none.
    EXPECT_EQ(events.size(), 1u);
    ASSERT_EQ(messages.ofKind(MessageKind::Panel).size(), 1u);
    EXPECT_EQ(messages.ofKind(MessageKind::Panel)[0].second, "Name");
    setText(kName, "shown");
    EXPECT_EQ(panel().stringValue("Name"), "shown");
}

TEST_F(FormPanelTest, ValuesParseAndClampByControlType) {
    // Enables Padding, whose rows below would otherwise be refused as disabled.
    panel().set("File Path", "x");
    // The rows run in order on one panel, so a refused row expects the value left by the row
    // before: "2.5" for Padding still shows the 1 that -5 was clamped to. Mode takes a choice by
    // name or by index.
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
        // An applied action sends exactly one event and a refused one sends none. A clamped value
        // counts as applied.
        EXPECT_EQ(events.size(), before + (c.result == PanelAction::Applied ? 1 : 0));
    }
    EXPECT_EQ(panel().press("Scale"), PanelAction::NotAButton);
}

TEST_F(FormPanelTest, TheModuleReadsAndWritesValuesOfTheirDataTypes) {
    // Each value travels as a pointer to its own data type: a double, three doubles for a colour,
    // an int.
    setNumber(kScale, 2.5);
    const double color[3] = {0.25, 0.5, 1.0};
    service->formSet(handle, kColor, const_cast<double *>(color));
    setInteger(kCount, -7);
    EXPECT_DOUBLE_EQ(panel().floatValue("Scale"), 2.5);
    EXPECT_EQ(panel().vectorValue("Color"), (std::array<double, 3>{0.25, 0.5, 1.0}));
    EXPECT_EQ(getInteger(kCount), -7);
    EXPECT_DOUBLE_EQ(*static_cast<const double *>(service->formGet(handle, kScale)), 2.5);
    // A NULL value clears the slot.
    service->formSet(handle, kCount, nullptr);
    // The 0 shows a cleared value that still exists; a missing one would give the helper's -12345.
    EXPECT_EQ(getInteger(kCount), 0);
    // A button has no value to read.
    EXPECT_EQ(service->formGet(handle, kRun), nullptr);
}

TEST_F(FormPanelTest, SettersCalledFromTheNotificationDoNotNotifyAgain) {
    // Both kinds of nested change are tried: the module's setters, and an artist action arriving
    // while a notification is still running.
    onNotify = [this](unsigned int id, int) {
        if (id == kFile) {
            setText(kName, "fluid");
            setInteger(kPadding, 4);
            // Even an artist action reaching the host from inside must not re-enter.
            panel().set("Count", 3);
        }
    };
    panel().set("File Path", "/tmp/fluid_0001.bin");
    EXPECT_FALSE(reentered);
    // The single event is File Path's own. The nested Count action is neither delivered at once
    // nor queued for later.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(panel().stringValue("Name"), "fluid");
    EXPECT_EQ(panel().intValue("Padding"), 4);
}

TEST_F(FormPanelTest, ClosingDestroysAndThenNotifiesOnceWithThePanelData) {
    // Fetched while the panel is open and not used after close(), when the model it points to is
    // gone.
    FormPanelModel *model = &panel();
    onNotify = nullptr;
    model->close();
    EXPECT_EQ(closedCalls, 1);
    EXPECT_EQ(closedData, this);
    EXPECT_EQ(panels.openPanel(), nullptr);
    EXPECT_TRUE(panels.panels().empty());
    panels.closeAll();
    // closeAll() finds nothing left to close, so the count stays at one.
    EXPECT_EQ(closedCalls, 1);
    // The stale handle is ignored, not followed.
    setInteger(kCount, 1);
    EXPECT_EQ(service->formGet(handle, kCount), nullptr);
    EXPECT_EQ(service->getData(handle, 0), nullptr);
    service->destroy(handle);
    EXPECT_EQ(closedCalls, 1);
}

// The notification tells the module of a close it did not ask for. When the module calls destroy
// itself, nothing is reported, and closing the rest later does not make up for it.
TEST_F(FormPanelTest, APanelTheModuleDestroysGetsNoDestroyNotification) {
    service->destroy(handle);
    EXPECT_EQ(panels.openPanel(), nullptr);
    panels.closeAll();
    EXPECT_EQ(closedCalls, 0);
}

TEST_F(FormPanelTest, DestroyingFromInsideTheNotificationIsSafe) {
    // The panel is destroyed while press() is still working on it. The host has to finish that
    // action without using freed state, and press() still reports Applied.
    onNotify = [this](unsigned int id, int) {
        if (id == kRun)
            service->destroy(handle);
    };
    EXPECT_EQ(panel().press("Run"), PanelAction::Applied);
    EXPECT_EQ(panels.openPanel(), nullptr);
    EXPECT_TRUE(panels.panels().empty());
    EXPECT_EQ(closedCalls, 0);
}

TEST_F(FormPanelTest, BadModuleCallsAreNotedNotFollowed) {
    setInteger(99, 1);
    EXPECT_EQ(service->formGet(handle, 99), nullptr);
    service->formSet(handle, kRun, nullptr);
    auto notes = messages.ofKind(MessageKind::Panel);
    // One note each for the write and the read of id 99, and one for writing to the button, which
    // exists as a control but has no value.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].first, "Unknown value id 99");
    EXPECT_EQ(notes[2].first, "Unknown value id " + std::to_string(kRun));
    // Hints naming controls the panel does not have.
    hint({word(KH_XP_RANGE), word(77), word(0), word(1), word(1), word(KH_XP_GROUP), word(kPlainGroup), word(kCount),
          word(78), word(kEnd)});
    // The earlier result is a snapshot, so it has to be fetched again. The hint reader must step
    // over all the arguments of the range for 77, or it would misread the group after it. Count,
    // listed beside 78, causes no note.
    notes = messages.ofKind(MessageKind::Panel);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[3].first, "Unknown control id 77");
    EXPECT_EQ(notes[4].first, "Unknown control id 78");

    static KhXPanelControl unknownType[] = {{1, "X", "fancyWidget"}, {0, nullptr, nullptr}};
    EXPECT_EQ(service->create(KH_XPANEL_FORM, unknownType), nullptr);
    static KhXPanelControl duplicate[] = {{1, "A", "integer"}, {1, "B", "float"}, {0, nullptr, nullptr}};
    EXPECT_EQ(service->create(KH_XPANEL_FORM, duplicate), nullptr);
    static KhXPanelControl fine[] = {{1, "A", "integer"}, {0, nullptr, nullptr}};
    EXPECT_EQ(service->create(KH_XPANEL_VIEW, fine), nullptr);  // views are not offered
    EXPECT_EQ(service->create(KH_XPANEL_FORM, nullptr), nullptr);
    // The refused creations leave no half-built panel behind; the fixture's own is the only one.
    EXPECT_EQ(panels.panels().size(), 1u);
}

TEST_F(FormPanelTest, AValueIsKeptOnlyWhenItsDataTypeFitsTheControl) {
    static KhXPanelControl controls[] = {{1, "Count", "integer"}, {2, "Text", "string"}, {0, nullptr, nullptr}};
    // The first entry disagrees with its control, an integer described as a float. That value is
    // dropped with a message, while the matching second one goes on working.
    static KhXPanelDataDesc values[] = {{1, "Count", "float"}, {2, "Text", "string"}, {0, nullptr, nullptr}};
    KhPanel *other = service->create(KH_XPANEL_FORM, controls);
    ASSERT_NE(other, nullptr);
    service->describe(other, values, nullptr, nullptr);
    double wide = 2.0;
    service->formSet(other, 1, &wide);  // would be read as an int: refused
    service->formSet(other, 2, const_cast<char *>("kept"));
    EXPECT_EQ(service->formGet(other, 1), nullptr);
    EXPECT_STREQ(static_cast<const char *>(service->formGet(other, 2)), "kept");
    EXPECT_EQ(messages.ofKind(MessageKind::Panel).front().first, "Data type \"float\" does not fit the control");
}

TEST_F(FormPanelTest, SeveralPanelsStayOpenAndTheLatestIsCurrent) {
    static KhXPanelControl controls[] = {{1, "Only", "integer"}, {0, nullptr, nullptr}};
    KhPanel *second = service->create(KH_XPANEL_FORM, controls);
    KhPanelHint title[] = {word(KH_XP_LABEL), word(0), text("Second"), word(kEnd), word(KH_XP_END)};
    service->hint(second, 0, title);
    service->open(second);
    // Without a title, openPanel() gives the panel opened last; a title still finds the older one.
    EXPECT_EQ(panels.openPanel()->title(), "Second");
    EXPECT_EQ(panels.openPanel("Test")->title(), "Test");
    EXPECT_EQ(panels.openPanels().size(), 2u);
    panels.closeAll();
    // Two panels close but one call is counted, since the second panel gave no destroy callback.
    EXPECT_EQ(closedCalls, 1);
    EXPECT_TRUE(panels.panels().empty());
}

TEST_F(FormPanelTest, PrintShowsValuesTabsAndStates) {
    // A page is built in three steps: a group collects the controls, a label names it, and a tab
    // set lists the group as a page.
    hint({word(KH_XP_GROUP), word(kNumbersPage), word(kCount), word(kScale), word(kEnd), word(KH_XP_LABEL),
          word(kNumbersPage), text("Numbers"), word(kEnd), word(KH_XP_TABS), word(kTabs), word(kNumbersPage),
          word(kEnd)});
    setText(kName, "fluid");
    std::string text = panel().print();
    EXPECT_NE(text.find("panel \"Test\"\n"), std::string::npos);
    // Both marks appear because they have separate causes: no file is set, and the control's type
    // is read-only to the artist. The module's text is shown all the same.
    EXPECT_NE(text.find("  Name [sInfo] = fluid (disabled) (read-only)\n"), std::string::npos);
    EXPECT_NE(text.find("  Run [vButton]\n"), std::string::npos);
    EXPECT_NE(text.find("  tab Numbers: Count, Scale\n"), std::string::npos);
    const FormControl *count = panel().control("Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->tab, "Numbers");
}

TEST_F(FormPanelTest, TabsInsideAPageAreListedAfterIt) {
    // Page "Numbers" holds Count and a tab set with one page "Inner" (Scale, Color);
    // a plain group holds Flag.
    hint({word(KH_XP_GROUP), word(kInnerPage),  word(kScale),      word(kColor),      word(kEnd),
          word(KH_XP_LABEL), word(kInnerPage),  text("Inner"),     word(kEnd),        word(KH_XP_TABS),
          word(kInnerTabs),  word(kInnerPage),  word(kEnd),        word(KH_XP_GROUP), word(kNumbersPage),
          word(kCount),      word(kInnerTabs),  word(kEnd),        word(KH_XP_LABEL), word(kNumbersPage),
          text("Numbers"),   word(kEnd),        word(KH_XP_TABS),  word(kTabs),       word(kNumbersPage),
          word(kEnd),        word(KH_XP_GROUP), word(kPlainGroup), word(kFlag),       word(kEnd),
          word(KH_XP_LABEL), word(kPlainGroup), text("Options"),   word(kEnd)});
    // The outer page also lists what its nested tab set holds, so Scale and Color appear under
    // both pages. A control's own tab is the innermost one: "Inner" for Color. The plain group is
    // in no tab set, so it is found under groups() instead.
    EXPECT_EQ(panel().tabs(), (std::vector<std::pair<std::string, std::vector<unsigned int>>>{
                                  {"Numbers", {kCount, kScale, kColor}}, {"Inner", {kScale, kColor}}}));
    EXPECT_EQ(panel().groups(), (std::vector<std::pair<std::string, std::vector<unsigned int>>>{{"Options", {kFlag}}}));
    EXPECT_EQ(panel().control("Count")->tab, "Numbers");
    EXPECT_EQ(panel().control("Color")->tab, "Inner");
    EXPECT_EQ(panel().control("Flag")->group, "Options");
}

TEST_F(FormPanelTest, PopupChoicesAreAskedFromTheModuleWhenShown) {
    static std::vector<std::string> names{"Cube", "Ball"};
    struct Names {
        // Both callbacks cast data to the vector unchecked, so it has to be attached to kMode
        // before the choices are asked for.
        static int count(void *data) { return static_cast<int>(static_cast<std::vector<std::string> *>(data)->size()); }
        static const char *name(void *data, int index) {
            return (*static_cast<std::vector<std::string> *>(data))[static_cast<std::size_t>(index)].c_str();
        }
    };
    service->setData(handle, kMode, &names);
    hint({word(KH_XP_POPUP_FUNCS), word(kMode), callback(Names::count), callback(Names::name)});
    EXPECT_EQ(service->getData(handle, kMode), &names);
    EXPECT_EQ(panel().control("Mode")->choices, (std::vector<std::string>{"Cube", "Ball"}));
    // The list grows without a new hint. "Cone" is accepted as index 2 only if the host asks the
    // callbacks again instead of keeping its first answer.
    names.push_back("Cone");
    EXPECT_EQ(panel().set("Mode", "Cone"), PanelAction::Applied);
    EXPECT_EQ(panel().displayed("Mode"), "2 (Cone)");
}

TEST_F(FormPanelTest, HintsConfigureRequestersRangesAndLabels) {
    static const char *const labels[] = {"X", "Y", "Z", nullptr};
    // Some hints run to a zero while others, such as the range, vector labels and minimum, take a
    // fixed number of words. The host has to know the length of each kind to find the next one.
    hint({word(KH_XP_REQUESTER_CONFIG), word(kFile), word(KH_REQUESTER_SAVE), text("Pick"), text("*.sd"), word(kEnd),
          word(KH_XP_RANGE), word(kScale), word(0), word(100), word(10), word(KH_XP_VECTOR_LABELS), word(kColor),
          const_cast<const char **>(labels), word(KH_XP_LABEL), word(kCount), text("Total"), word(kEnd),
          // A layout hint this host does not draw is stepped over whole.
          word(KH_XP_DIVIDER_ADD), word(kCount), word(kEnd), word(KH_XP_MIN), word(kPadding), word(2)});
    const FormControl *file = panel().control("File Path");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->hasRequester);
    EXPECT_EQ(file->requesterKind, KH_REQUESTER_SAVE);
    EXPECT_EQ(file->requesterTitle, "Pick");
    EXPECT_EQ(file->requesterFilter, "*.sd");
    const FormControl *scale = panel().control("Scale");
    EXPECT_TRUE(scale->hasFloatRange);
    EXPECT_DOUBLE_EQ(scale->floatMax, 100.0);
    EXPECT_DOUBLE_EQ(scale->floatStep, 10.0);
    EXPECT_EQ(panel().control("Color")->componentLabels, (std::vector<std::string>{"X", "Y", "Z"}));
    // A new label changes the name a control is found by: Count now answers to "Total".
    EXPECT_NE(panel().control("Total"), nullptr);
    // The minimum hint changes just the lower bound; the 10 is still there from the range in
    // SetUp.
    EXPECT_EQ(panel().control("Padding")->intMin, 2);
    EXPECT_EQ(panel().control("Padding")->intMax, 10);
    // Stepping over the divider hint must not log anything, as it is a valid hint and not a bad
    // call.
    EXPECT_TRUE(messages.ofKind(MessageKind::Panel).empty());
}

TEST(FormPanels, TheServiceAnswersNothingOnceItsHostIsGone) {
    KhFormPanelService service{};
    KhPanel *handle = nullptr;
    {
        MessageLog messages;
        FormPanels panels(messages);
        // Copies the function table, so the calls can still be made after the block ends and
        // destroys the panels and their log.
        service = *panels.service();
        static KhXPanelControl controls[] = {{1, "Only", "integer"}, {0, nullptr, nullptr}};
        handle = service.create(KH_XPANEL_FORM, controls);
        ASSERT_NE(handle, nullptr);
    }
    static KhXPanelControl controls[] = {{1, "Only", "integer"}, {0, nullptr, nullptr}};
    // From here the handle and the state behind the functions are gone. Each call has to notice
    // this and give its empty answer: null, 0, or simply a return.
    EXPECT_EQ(service.create(KH_XPANEL_FORM, controls), nullptr);
    int value = 3;
    service.formSet(handle, 1, &value);
    EXPECT_EQ(service.formGet(handle, 1), nullptr);
    EXPECT_EQ(service.getData(handle, 0), nullptr);
    EXPECT_EQ(service.open(handle), 0);
    service.destroy(handle);
}

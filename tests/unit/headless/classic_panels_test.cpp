/*
 * Drives ClassicPanels from both sides: as a module that builds a panel through the C service
 * table, and as a user who clicks in the resulting ClassicPanelModel. The fixture builds and opens
 * one panel with tabs, a popup, a list, a button and an embedded form, and its callbacks write
 * what they are told into `events`. Tests click or set attributes and then compare the events, the
 * model and its JSON. The later tests cover refused controls and calls that come after a form, a
 * panel or the whole host is gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "headless/classic_panels.h"
#include "headless/form_panels.h"
#include "headless/message_log.h"
#include "tests/support/classic_panel_calls.h"

using namespace kestrano::headless;
using kestrano::test::ClassicPanelCalls;

namespace {

// Plays the module: builds a classic panel and records what the host tells it.
class ClassicPanelTest : public ::testing::Test {
protected:
    // The order of these members matters: each of the host objects is built on the one before,
    // `service` refers to the table of `classic`, and destruction runs in reverse.
    MessageLog messages;
    FormPanels forms{messages};
    ClassicPanels classic{forms};
    const KhClassicPanelService &service = *classic.service();
    ClassicPanelCalls calls{service};
    // Handles made by the services in SetUp(). The fixture only passes them back and does not
    // delete them.
    KhClassicPanel *handle = nullptr;
    KhClassicControl *tabs = nullptr, *popup = nullptr, *list = nullptr, *add = nullptr, *embedded = nullptr;
    KhPanel *form = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> names{"alpha", "beta", "gamma"};
    // Holds the last answer of text(), whose returned pointer is good only until the next call
    // changes this string.
    std::string cell;
    static constexpr int kWidths[] = {150, 150};

    // The order in which controls are added here is the order nextControl() must give back. `this`
    // goes along as user data, which is how the static callbacks find the fixture.
    void SetUp() override {
        handle = calls.create("Manager", 450, 440, this);
        ASSERT_NE(handle, nullptr);
        // The list ends with nullptr, as there is no count to go with it. It is static so that the
        // strings and the array outlast SetUp().
        static const char *tabNames[] = {"One", "Two Words", nullptr};
        tabs = calls.choice(handle, "TabChoiceControl", "Tabs", tabNames);
        static const char *choices[] = {"Nulls", "Partigons", nullptr};
        popup = calls.choice(handle, "PopupControl", "Import As", choices);
        list = calls.list(handle, "Systems", 304, 5, count, text, columnWidth);
        add = calls.button(handle, "Add");
        for (KhClassicControl *control : {tabs, popup, list, add}) {
            ASSERT_NE(control, nullptr);
            // The list gets its own callback because its click also has a column to work out. The
            // embedded form is added after this loop and has no callback.
            ClassicPanelCalls::listen(control, control == list ? selected : event, this);
        }
        // The entry of zeros ends the table.
        static KhXPanelControl controls[] = {{1, "File path", "sFileName"}, {2, "Padding", "iSliderText"}, {0, 0, 0}};
        form = forms.service()->create(KH_XPANEL_FORM, controls);
        embedded = calls.form(handle, "File info", form);
        ASSERT_NE(embedded, nullptr);
        // Puts the popup at a place the tests know, instead of the one the host chose.
        // HostPlacedControlsDoNotOverlap leaves it out for that reason.
        ClassicPanelCalls::move(popup, 136, 104);
        ASSERT_EQ(service.open(handle, KH_PAN_OPEN_NO_BUTTONS), 1);
    }

    // Needs an open panel, since it dereferences openPanel() unchecked. A test that closes the
    // panel must take its reference first.
    ClassicPanelModel &panel() { return *classic.openPanel(); }

    static ClassicPanelTest &self(void *data) { return *static_cast<ClassicPanelTest *>(data); }
    static std::string labelOf(ClassicPanelTest &t, KhClassicControl *control) {
        return control == t.tabs ? "Tabs" : control == t.popup ? "Import As" : control == t.add ? "Add" : "?";
    }
    // Asks the control for its value during the callback, so the event shows what the module would
    // see at that moment: choosing the second tab gives "Tabs=1".
    static void event(KhClassicControl *control, void *data) {
        ClassicPanelTest &t = self(data);
        t.events.push_back(labelOf(t, control) + "=" + std::to_string(ClassicPanelCalls::get(control, KH_CTL_VALUE)));
    }
    // The module finds the column from where the mouse fell in the list's rows.
    static void selected(KhClassicControl *control, void *data) {
        // Distance from the left edge of the rows. With columns 150 wide, an offset of 149 is
        // column 0 and an offset of 150 is column 1.
        const int offset =
            ClassicPanelCalls::get(control, KH_CTL_MOUSE_X) - ClassicPanelCalls::get(control, KH_CTL_HOT_X);
        const int column = offset < kWidths[0] ? 0 : 1;
        self(data).events.push_back("select " + std::to_string(ClassicPanelCalls::get(control, KH_CTL_VALUE)) + " " +
                                    std::to_string(column));
    }
    static int count(void *data) { return static_cast<int>(self(data).names.size()); }
    static const char *text(void *data, int row, int column) {
        ClassicPanelTest &t = self(data);
        // A negative row asks for the column's title.
        if (row < 0)
            return column ? "Description" : "Name";
        // at() throws for a row past the names, so a host that asks for more rows than count()
        // gave fails the test.
        t.cell = t.names.at(static_cast<std::size_t>(row)) + (column ? " (desc)" : "");
        return t.cell.c_str();
    }
    // The one callback that limits the columns: text() answers for column 7 as readily as for
    // column 1.
    static int columnWidth(void *, int column) { return column >= 0 && column < 2 ? kWidths[column] : 0; }
};

}  // namespace

// The cases run in order on one panel and keep its state, so the popup stands at 1 when "popup by
// index" takes it back to 0.
TEST_F(ClassicPanelTest, ClicksReachTheModuleWithTheControlsValue) {
    struct Case {
        const char *what;
        std::function<ClickResult(ClassicPanelModel &)> click;
        ClickResult result;
        const char *event;  // "" when none may come
    };
    // The limits come from SetUp(): two popup choices make "2" the first index past the end, and
    // three names make row 2 the last. Row 3 still counts as a click and reaches the module, as a
    // selection of -1.
    const Case cases[] = {
        {"tab by name", [](ClassicPanelModel &p) { return p.chooseTab("Two Words"); }, ClickResult::Applied, "Tabs=1"},
        {"unknown tab", [](ClassicPanelModel &p) { return p.chooseTab("Three"); }, ClickResult::NoSuchChoice, ""},
        {"popup by name", [](ClassicPanelModel &p) { return p.choose("Import As", "Partigons"); }, ClickResult::Applied,
         "Import As=1"},
        {"popup by index", [](ClassicPanelModel &p) { return p.choose("Import As", "0"); }, ClickResult::Applied,
         "Import As=0"},
        {"popup past its choices", [](ClassicPanelModel &p) { return p.choose("Import As", "2"); },
         ClickResult::NoSuchChoice, ""},
        {"button", [](ClassicPanelModel &p) { return p.press("Add"); }, ClickResult::Applied, "Add=0"},
        {"press on a list", [](ClassicPanelModel &p) { return p.press("Systems"); }, ClickResult::NotThatKind, ""},
        {"missing control", [](ClassicPanelModel &p) { return p.press("Remove"); }, ClickResult::NoSuchControl, ""},
        {"list row and column", [](ClassicPanelModel &p) { return p.clickList("Systems", 2, 1); }, ClickResult::Applied,
         "select 2 1"},
        {"list row past the rows selects none", [](ClassicPanelModel &p) { return p.clickList("Systems", 3, 0); },
         ClickResult::Applied, "select -1 0"},
        {"list column past the columns falls in the first",
         [](ClassicPanelModel &p) { return p.clickList("Systems", 0, 7); }, ClickResult::Applied, "select 0 0"},
    };
    for (const Case &c : cases) {
        events.clear();
        EXPECT_EQ(c.click(panel()), c.result) << c.what;
        // Compares the whole list, so a second call of the callback for one click fails as well.
        if (*c.event)
            EXPECT_EQ(events, std::vector<std::string>{c.event}) << c.what;
        else
            EXPECT_TRUE(events.empty()) << c.what;
    }
}

TEST_F(ClassicPanelTest, JsonShowsPlacesDrawStateRowsAndEmbeddedValues) {
    // The module erases its own button; a press must then be told apart from a missing control and
    // must not reach the callback.
    add->draw(add, KH_PAN_DRAW_ERASE);
    EXPECT_EQ(panel().press("Add"), ClickResult::Erased);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(forms.model(form)->set("File path", "/sim/fluid0001.bin"), PanelAction::Applied);
    // Changed after the panel was opened. The JSON is expected to show this single row, so the
    // rows have to be asked for when it is made.
    names = {"one \"quoted\""};
    std::string json = panel().json();
    EXPECT_NE(json.find("\"title\": \"Manager\", \"width\": 450, \"height\": 440, \"tab\": \"One\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"kind\": \"PopupControl\", \"label\": \"Import As\", \"x\": 136, \"y\": 104"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"label\": \"Add\""), std::string::npos);
    EXPECT_NE(json.find("\"drawn\": false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"rows\": [[\"one \\\"quoted\\\"\", \"one \\\"quoted\\\" (desc)\"]]"), std::string::npos)
        << json;
    // The embedded form's values appear under its control. "File path" was set above, while
    // "Padding" was not touched and reads "0".
    EXPECT_NE(json.find("\"value\": {\"File path\": \"/sim/fluid0001.bin\", \"Padding\": \"0\"}"), std::string::npos)
        << json;
    EXPECT_EQ(panel().columnTitles(*panel().control("Systems")), (std::vector<std::string>{"Name", "Description"}));
}

TEST_F(ClassicPanelTest, HostPlacedControlsDoNotOverlap) {
    const auto &controls = panel().controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const ClassicControl &a = *controls[i], &b = *controls[j];
            if (a.label == "Import As" || b.label == "Import As")
                continue;  // placed by the module
            // Two rectangles are apart if one ends where the other begins, or before, in either
            // direction. Edges that touch are allowed: y 0 with height 20 and y 20 pass.
            bool apart = a.y + a.height <= b.y || b.y + b.height <= a.y || a.x + a.width <= b.x || b.x + b.width <= a.x;
            EXPECT_TRUE(apart) << a.label << " and " << b.label;
        }
}

TEST_F(ClassicPanelTest, ControlAttributesTravelThroughValueRecords) {
    using C = ClassicPanelCalls;
    EXPECT_EQ(C::get(popup, KH_CTL_X), 136);
    EXPECT_EQ(C::get(popup, KH_CTL_Y), 104);
    // A reference into the model, so the attributes the module reads are compared with what the
    // host itself keeps.
    const ClassicControl &shown = *panel().control("Import As");
    EXPECT_EQ(C::get(popup, KH_CTL_WIDTH), shown.width);
    EXPECT_EQ(C::get(popup, KH_CTL_HEIGHT), shown.height);

    // From here on the module changes the values itself, and the change must show in the model and
    // the JSON without a click.
    C::set(popup, KH_CTL_VALUE, 1);
    EXPECT_EQ(C::get(popup, KH_CTL_VALUE), 1);
    EXPECT_EQ(panel().json().find("\"value\": \"Nulls\""), std::string::npos) << "the popup shows its new choice";
    C::set(tabs, KH_CTL_VALUE, 1);
    EXPECT_EQ(panel().tab(), "Two Words");

    EXPECT_EQ(C::get(add, KH_CTL_FLAGS) & KH_CTL_FLAG_INVISIBLE, 0);
    add->draw(add, KH_PAN_DRAW_ERASE);
    EXPECT_EQ(C::get(add, KH_CTL_FLAGS) & KH_CTL_FLAG_INVISIBLE, KH_CTL_FLAG_INVISIBLE);
    // Only a render brings an erased control back; a refresh leaves it hidden, so the two draw
    // calls cannot stand in for each other.
    add->draw(add, KH_PAN_DRAW_REFRESH);
    EXPECT_FALSE(panel().control("Add")->drawn) << "a refresh does not show an erased control";
    add->draw(add, KH_PAN_DRAW_RENDER);
    EXPECT_TRUE(panel().control("Add")->drawn);

    KhPanValue value{};
    // The record's type is filled in before each request and says which member of KhPanValue is
    // meant.
    value.pointer.type = KH_PAN_TYPE_POINTER;
    add->get(add, KH_CTL_USER_DATA, &value);
    EXPECT_EQ(value.pointer.pointer, this);

    // A label longer than the module's buffer is cut, ended, and nothing written past it.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    value = {};
    value.string.type = KH_PAN_TYPE_STRING;
    value.string.buffer = buffer;
    // The length counts the ending zero: of "Import As" three letters fit, "Imp", and the last
    // four bytes of the buffer keep their '#'.
    value.string.length = 4;
    popup->get(popup, KH_CTL_LABEL, &value);
    EXPECT_STREQ(buffer, "Imp");
    EXPECT_EQ(std::string(buffer + 4, 4), "####");

    // An attribute the host does not keep leaves the record as it was.
    value = {};
    value.integer.type = KH_PAN_TYPE_INTEGER;
    // A value the host would not give by chance, so that an untouched record can be recognised.
    value.integer.value = 77;
    popup->get(popup, KH_CTL_RANGE_MAX, &value);
    EXPECT_EQ(value.integer.value, 77);
    popup->get(popup, KH_CTL_VALUE, nullptr);  // no record: nothing written, no crash
}

TEST_F(ClassicPanelTest, PanelAttributesAndControlsInOrder) {
    int number = 0;
    // Panel attributes are written straight through the pointer, with no typed record as for
    // controls, so the variable must have the attribute's type.
    service.get(handle, KH_PAN_WIDTH, &number);
    EXPECT_EQ(number, 450);
    service.get(handle, KH_PAN_HEIGHT, &number);
    EXPECT_EQ(number, 440);
    service.get(handle, KH_PAN_VERSION, &number);
    EXPECT_EQ(number, 20);
    void *userData = nullptr;
    service.get(handle, KH_PAN_USER_DATA, &userData);
    EXPECT_EQ(userData, this);
    service.set(handle, KH_PAN_TITLE, const_cast<char *>("Renamed"));
    EXPECT_EQ(panel().title(), "Renamed");
    service.set(handle, KH_PAN_WIDTH, nullptr);  // no number: the width stays
    EXPECT_EQ(panel().width(), 450);

    std::vector<KhClassicControl *> walked;
    // nullptr asks for the first control and comes back after the last, so each step needs the
    // control before it.
    for (KhClassicControl *control = service.nextControl(handle, nullptr); control;
         control = service.nextControl(handle, control))
        walked.push_back(control);
    EXPECT_EQ(walked, (std::vector<KhClassicControl *>{tabs, popup, list, add, embedded}));
}

TEST_F(ClassicPanelTest, ControlsTheHostCannotMakeAreRefused) {
    // A valid description, used with the bad type names so that the name is the only ground for
    // refusal. `wrong` serves the opposite cases, where the name is good.
    KhPanControlDesc choice{};
    choice.choice.type = KH_PAN_TYPE_CHOICE;
    static const char *items[] = {"a", nullptr};
    choice.choice.items = items;
    KhPanControlDesc wrong{};
    wrong.type = KH_PAN_TYPE_INTEGER;
    struct Case {
        const char *what;
        KhClassicPanel *panel;
        const char *type;
        KhPanControlDesc *desc;
    };
    // Its address stands for a panel the host never made. There is no panel behind it, so the host
    // has to turn it down by the pointer alone.
    int unknownPanel = 0;
    const Case cases[] = {
        {"unknown type name", handle, "WobbleControl", &choice},
        {"no type name", handle, nullptr, &choice},
        {"tabs without a description", handle, "TabChoiceControl", nullptr},
        {"popup described as a number", handle, "PopupControl", &wrong},
        {"list described as choices", handle, "MultiListBoxControl", &choice},
        {"form panel described as choices", handle, "XPanelControl", &choice},
        {"a panel the host never made", reinterpret_cast<KhClassicPanel *>(&unknownPanel), "ButtonControl", &wrong},
    };
    // A refusal must also leave no half-made control behind, which the count and the lookup by
    // label check after the loop.
    const std::size_t before = panel().controls().size();
    for (const Case &c : cases)
        EXPECT_EQ(service.addControl(c.panel, c.type, c.desc, "Refused"), nullptr) << c.what;
    EXPECT_EQ(panel().controls().size(), before);
    EXPECT_EQ(panel().control("Refused"), nullptr);
}

TEST_F(ClassicPanelTest, EmbeddedFormIsFoundByItsControlsAndGoneWithIt) {
    EXPECT_EQ(panel().formWith("Padding"), forms.model(form));
    EXPECT_EQ(panel().formWith("Add"), nullptr);
    // The form is destroyed through its own service while the panel still embeds it. The lookup
    // must then find nothing, yet the control stays in the JSON.
    forms.service()->destroy(form);
    EXPECT_EQ(panel().formWith("Padding"), nullptr);
    EXPECT_NE(panel().json().find("\"kind\": \"XPanelControl\", \"label\": \"File info\""), std::string::npos);
}

TEST_F(ClassicPanelTest, ClosedPanelsTakeNoClicksAndCallNothing) {
    // Taken before closeAll(), after which openPanel() gives nullptr. A closed panel still exists
    // until it is destroyed, so it can answer Closed.
    ClassicPanelModel &closing = panel();
    classic.closeAll();
    EXPECT_EQ(classic.openPanel(), nullptr);
    EXPECT_EQ(closing.press("Add"), ClickResult::Closed);
    EXPECT_EQ(closing.chooseTab("One"), ClickResult::Closed);
    // The function is read out while the control still exists, because `add` may not be
    // dereferenced after destroy().
    auto draw = add->draw;
    service.destroy(handle);
    draw(add, KH_PAN_DRAW_RENDER);  // a gone control is ignored
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(service.nextControl(handle, nullptr), nullptr);
}

TEST(ClassicPanelService, AnswersNothingOnceTheHostIsGone) {
    MessageLog messages;
    FormPanels forms{messages};
    // A copy of the table, so that its functions can still be called after the object that
    // supplied them has gone.
    KhClassicPanelService service{};
    KhClassicControl *button = nullptr;
    KhClassicControl record{};
    {
        // The host lives only in this block, while `messages` and `forms` outlast it, so what is
        // tested below is the loss of ClassicPanels alone.
        ClassicPanels classic{forms};
        service = *classic.service();
        ClassicPanelCalls calls{service};
        KhClassicPanel *panel = calls.create("Short-lived", 100, 100, nullptr);
        ASSERT_NE(panel, nullptr);
        button = calls.button(panel, "Press");
        ASSERT_NE(button, nullptr);
        record = *button;  // the functions, kept past the host
        // The null handles are tried while the host is alive, so these refusals are due to the
        // argument and not to a missing host.
        EXPECT_EQ(service.open(nullptr, 0), 0);
        EXPECT_EQ(service.addControl(nullptr, "ButtonControl", nullptr, "Nowhere"), nullptr);
        service.destroy(nullptr);
    }
    EXPECT_EQ(service.create("After", nullptr), nullptr);
    KhPanValue value{};
    value.integer.type = KH_PAN_TYPE_INTEGER;
    value.integer.value = 5;
    // `button` now points to a control of the gone host, so the functions may not read through it
    // and must leave `value` alone.
    record.get(button, KH_CTL_X, &value);
    record.set(button, KH_CTL_X, &value);
    record.draw(button, KH_PAN_DRAW_RENDER);
    EXPECT_EQ(value.integer.value, 5) << "nothing written for a control of a gone host";
}

/*
 * Drives a classic panel from both sides: the fixture builds it through the C service table as a
 * module would, and the tests click on it through ClassicPanelModel as a user would. A click goes
 * from the model to the host, which calls the fixture's static callbacks; these write a line into
 * events, and the tests compare that with the ClickResult. One control embeds a form owned by
 * FormPanels, so the two panel kinds are also tested together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/classic_panels.h"
#include "headless/form_panels.h"
#include "headless/message_log.h"

using namespace kestrano::headless;

namespace {

// Plays the module: builds a classic panel and records what the host tells it.
class ClassicPanelTest : public ::testing::Test {
protected:
    // The declaration order is needed: forms is built from messages, classic from forms, and
    // service is fetched from classic. Destruction runs the other way, so nothing outlives what it
    // was built on.
    MessageLog messages;
    FormPanels forms{messages};
    ClassicPanels classic{forms};
    KhClassicPanelService *service = classic.service();
    KhClassicPanel *handle = nullptr;
    KhClassicControl *tabs = nullptr, *popup = nullptr, *list = nullptr, *add = nullptr, *embedded = nullptr;
    KhPanel *form = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> names{"alpha", "beta", "gamma"};
    // Backs the pointer that text() returns. The next text() call overwrites it, so a caller has
    // to copy one cell before asking for another.
    std::string cell;

    void SetUp() override {
        handle = service->create(service->host, "Manager");
        ASSERT_NE(handle, nullptr);
        service->setSize(service->host, handle, 450, 440);
        // This pointer comes back as the data argument of the callbacks, which is how the static
        // functions reach the fixture's members.
        service->setUserData(service->host, handle, this);
        // Static storage keeps these arrays valid after SetUp returns, so no test depends on
        // whether the host copies them.
        static const char *const tabNames[] = {"One", "Two Words"};
        tabs = service->addTabChoice(service->host, handle, "Tabs", tabNames, 2, event);
        static const char *const choices[] = {"Nulls", "Partigons"};
        popup = service->addPopup(service->host, handle, "Import As", choices, 2, event);
        static const int widths[] = {150, 150};
        list = service->addList(service->host, handle, "Systems", 304, 5, widths, 2, count, text, select);
        add = service->addButton(service->host, handle, "Add", event);
        static const KhControlDef controls[] = {{1, "File path", "sFileName", 0}, {2, "Padding", "iSliderText", 0}};
        form = forms.service()->create(forms.service()->host, "Embedded", controls, 2);
        embedded = service->addFormPanel(service->host, handle, "File info", form);
        // The popup is the one control moved by hand; the others keep the places the host gave
        // them, which the overlap test relies on.
        service->move(service->host, popup, 136, 104);
        // A fatal failure here skips the test body, which matters because panel() dereferences the
        // open panel unchecked.
        ASSERT_EQ(service->open(service->host, handle, KH_CLASSIC_OPEN_NONBLOCKING), 1);
    }

    // Valid only while a panel is open: after closeAll() openPanel() is null, so a test that
    // closes the panel takes its reference beforehand.
    ClassicPanelModel &panel() { return *classic.openPanel(); }

    static ClassicPanelTest &self(void *data) { return *static_cast<ClassicPanelTest *>(data); }
    static std::string labelOf(ClassicPanelTest &t, KhClassicControl *control) {
        return control == t.tabs ? "Tabs" : control == t.popup ? "Import As" : control == t.add ? "Add" : "?";
    }
    // Reads the control's value back through the service during the callback, so the new value
    // must be stored before the host calls. Choosing the second tab gives "Tabs=1"; a button gives
    // 0.
    static void event(void *data, KhClassicControl *control) {
        ClassicPanelTest &t = self(data);
        t.events.push_back(labelOf(t, control) + "=" + std::to_string(t.service->getInt(t.service->host, control)));
    }
    static int count(void *data, KhClassicControl *) { return static_cast<int>(self(data).names.size()); }
    static const char *text(void *data, KhClassicControl *, int row, int column) {
        ClassicPanelTest &t = self(data);
        // Column 0 is the bare name and any other column adds a suffix, so row 1 reads "beta" and
        // "beta (desc)". A row outside names makes at() throw.
        t.cell = t.names.at(static_cast<std::size_t>(row)) + (column ? " (desc)" : "");
        return t.cell.c_str();
    }
    static void select(void *data, KhClassicControl *, int row, int column) {
        self(data).events.push_back("select " + std::to_string(row) + " " + std::to_string(column));
    }
};

}  // namespace

TEST_F(ClassicPanelTest, ClicksReachTheModuleWithTheControlsValue) {
    struct Case {
        const char *what;
        std::function<ClickResult(ClassicPanelModel &)> click;
        ClickResult result;
        const char *event;  // "" when none may come
    };
    // Choices count from 0 and can be given by label or by number as text: "Partigons" gives 1,
    // "0" gives the first, and "2" is refused because the popup has two. The list has rows 0 to 2,
    // so clicking row 3 still applies but reports row -1.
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
    };
    for (const Case &c : cases) {
        // Cleared for each case so that a refused click can be shown to have called nothing.
        events.clear();
        EXPECT_EQ(c.click(panel()), c.result) << c.what;
        if (*c.event)
            EXPECT_EQ(events, std::vector<std::string>{c.event}) << c.what;
        else
            EXPECT_TRUE(events.empty()) << c.what;
    }
}

TEST_F(ClassicPanelTest, JsonShowsPlacesDrawStateRowsAndEmbeddedValues) {
    // An erased control stays in the panel: clicks on it are refused with their own result, and
    // the JSON still lists it, marked as not drawn.
    service->erase(service->host, add);
    EXPECT_EQ(panel().press("Add"), ClickResult::Erased);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(forms.model(form)->set("File path", "/sim/fluid0001.bin"), PanelAction::Applied);
    // The rows come from the callbacks when json() runs, so changing names after opening is
    // enough. One name gives one row with two cells, and the quotes in it test the escaping.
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
    EXPECT_NE(json.find("\"value\": {\"File path\": \"/sim/fluid0001.bin\", \"Padding\": \"0\"}"), std::string::npos)
        << json;
}

TEST_F(ClassicPanelTest, HostPlacedControlsDoNotOverlap) {
    const auto &controls = panel().controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const ClassicControl &a = *controls[i], &b = *controls[j];
            if (a.label == "Import As" || b.label == "Import As")
                continue;  // placed by the module
            // Two boxes are apart when one ends above, below, left or right of the other. Touching
            // edges pass: a box at y 0 with height 20 and one at y 20 don't overlap.
            bool apart = a.y + a.height <= b.y || b.y + b.height <= a.y || a.x + a.width <= b.x || b.x + b.width <= a.x;
            EXPECT_TRUE(apart) << a.label << " and " << b.label;
        }
}

TEST_F(ClassicPanelTest, EmbeddedFormIsFoundByItsControlsAndGoneWithIt) {
    EXPECT_EQ(panel().formWith("Padding"), forms.model(form));
    // "Add" is a control of the classic panel itself, not of a form inside it, so no form is
    // found.
    EXPECT_EQ(panel().formWith("Add"), nullptr);
    forms.service()->destroy(forms.service()->host, form);
    EXPECT_EQ(panel().formWith("Padding"), nullptr);
    // Destroying the form leaves the control that held it, so the panel can still be printed.
    EXPECT_NE(panel().json().find("\"kind\": \"XPanelControl\", \"label\": \"File info\""), std::string::npos);
}

TEST_F(ClassicPanelTest, ClosedPanelsTakeNoClicksAndCallNothing) {
    // Closing keeps the model alive, so this reference can still be clicked until destroy() below.
    ClassicPanelModel &closing = panel();
    classic.closeAll();
    EXPECT_EQ(classic.openPanel(), nullptr);
    EXPECT_EQ(closing.press("Add"), ClickResult::Closed);
    EXPECT_EQ(closing.chooseTab("One"), ClickResult::Closed);
    service->destroy(service->host, handle);
    service->draw(service->host, add);  // a gone control is ignored
    EXPECT_TRUE(events.empty());
}

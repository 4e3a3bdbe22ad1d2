// One row per setting: the same row gives the block's line, reads it back,
// reads the older positional list and draws and takes the panel's control.

#include "host/setting_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless/host.h"
#include "host/host_services.h"
#include "host/item_ids.h"
#include "host/setting_controls.h"
#include "tests/support/line_states.h"
#include "tests/support/typed_line_states.h"

namespace kestrano::host {
namespace {

using testing::LineLoadState;
using testing::LineSaveState;
using testing::TypedLineLoadState;

// An owner with the kinds of value a row can describe: whole numbers, reals, a vector, an item and
// text, with one number inside a nested struct.
struct Shot {
    struct Range {
        std::int32_t start = 0;
    };
    core::StringSetting folder;
    std::int32_t padding = 0;
    Range range;
    double blur = 0;
    float tint[3] = {};
    KhItemId camera = KH_NO_ITEM;
    // Unlike `folder`, its row lets a saved empty text clear it.
    core::StringSetting note;
    float scale = 0;
};

using Row = SettingRow<Shot>;
constexpr Row kFolder{"Folder", member<&Shot::folder>, "Folder", {}, {}, 0};
// In order: the key in the block, the way to the member, the panel label, the range as minimum,
// maximum and step, the create-time value, and the place in the older list.
constexpr Row kPadding{"Padding", member<&Shot::padding>, "Padding", {1, 10, 1}, 4, 1};
// Place 2 of the older list is a value nothing reads any more.
constexpr Row kStart{"Start", member<&Shot::range, &Shot::Range::start>, "Start", {}, 1, 3};
constexpr Row kTint{"Tint", member<&Shot::tint>, nullptr, {}, {}, 4};
// The order here is the order of the saved lines, and the panel test relies on Padding being the
// second. "Note" spells out kNotPositional because the rule for empty text comes after the place.
constexpr Row kRows[] = {
    kFolder,
    kPadding,
    kStart,
    {"Blur", member<&Shot::blur>, nullptr, {}, 0.5},
    kTint,
    {"Camera", member<&Shot::camera>},
    {"Note", member<&Shot::note>, nullptr, {}, {}, kNotPositional, EmptyText::Clears},
    {"Scale", member<&Shot::scale>},
};

Shot created() {
    Shot s;
    applyInitialValues<Shot>(kRows, s);
    return s;
}

// The numbers differ from the create-time ones, such as a padding of 7 against 4, so a line that
// fails to load back shows up in the comparison.
Shot everythingSet() {
    Shot s = created();
    s.folder.assign("/shots/take 2/");
    s.padding = 7;
    s.range.start = -2;
    s.blur = 0.25;
    s.tint[0] = 0.5f;
    s.tint[1] = 1.0f;
    s.tint[2] = -2.0f;
    s.camera = itemFromNumber(0x1f);
    s.note.assign("keep me");
    s.scale = 1.5f;
    return s;
}

// Gives the rows' lines alone, without a tag or an "End", so that they can be compared directly or
// passed to load().
std::vector<std::string> saved(const Shot &s) {
    LineSaveState out;
    BlockWriter writer(out.state);
    writeSettings<Shot>(writer, kRows, s);
    return out.lines;
}

// The answer of readSetting is dropped, so a key without a row is passed over. With no "End" among
// the lines, reading stops when they run out.
void load(Shot &s, const std::vector<std::string> &lines) {
    LineLoadState in(lines);
    BlockReader reader(in.state);
    reader.readSettings([&](std::string_view key, std::string_view value) { readSetting<Shot>(kRows, s, key, value); });
}

TEST(SettingRows, CreateTimeValuesComeFromTheRows) {
    const Shot s = created();
    EXPECT_EQ(s.padding, 4);
    // Set through the two-step path of kStart, from Shot to Range to the number.
    EXPECT_EQ(s.range.start, 1);
    EXPECT_EQ(s.blur, 0.5);
    EXPECT_EQ(s.scale, 0.0f);  // no create-time value: as the owner made it
}

TEST(SettingRows, EachRowIsOneLineInRowOrderAndReadsBackInAnyOrder) {
    const Shot s = everythingSet();
    const std::vector<std::string> lines = saved(s);
    const std::vector<std::string> expected = {
        "Folder /shots/take 2/",
        "Padding 7",
        "Start -2",
        "Blur 0.250000",
        "Tint 0.500000 1.000000 -2.000000",
        "Camera 1f",
        "Note keep me",
        "Scale 1.500000",
    };
    EXPECT_EQ(lines, expected);

    // Reversed, with the unknown key put third, so neither the order nor a stranger in between may
    // matter.
    std::vector<std::string> shuffled(lines.rbegin(), lines.rend());
    shuffled.insert(shuffled.begin() + 2, "Unknown 12");
    Shot back = created();
    load(back, shuffled);
    // Comparing the saved text covers every row at once, without an equality operator for Shot.
    EXPECT_EQ(saved(back), expected);
}

TEST(SettingRows, ValuesThatDoNotParseOrAreEmptyFollowTheirRows) {
    // `taken` says whether readSetting answered with a row, not whether the value changed: "Folder
    // " is taken and the folder still stays.
    struct Case {
        const char *line;
        bool taken;
        const char *savedAfter;  // the row's line once loaded
    } cases[] = {
        {"Padding x", false, "Padding 7"},
        {"Start", false, "Start -2"},
        {"Tint 1 2", false, "Tint 0.500000 1.000000 -2.000000"},
        {"Camera zz", false, "Camera 1f"},
        {"Folder ", true, "Folder /shots/take 2/"},  // a saved empty never wipes a path
        {"Note ", true, "Note "},                    // this one may be empty on purpose
        {"Padding 3 9", true, "Padding 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Shot s = everythingSet();
        // Splits at the first space, so "Padding 3 9" has the value "3 9", of which the 3 is used.
        // "Start" has an empty value, which is no number.
        const auto [key, value] = splitSetting(c.line);
        EXPECT_EQ(readSetting<Shot>(kRows, s, key, value) != nullptr, c.taken);
        // Looked up separately because readSetting gives null for the refused lines, whose rows
        // must still be written out to show the old value.
        const Row *row = findSetting<Shot>(kRows, key);
        ASSERT_NE(row, nullptr);
        LineSaveState out;
        BlockWriter writer(out.state);
        writeSetting(writer, *row, s);
        EXPECT_EQ(out.lines, std::vector<std::string>{c.savedAfter});
    }
}

TEST(SettingRows, ThePositionalListReadsThePlacesByEitherRule) {
    // The five places are folder, padding, the unused 99, start and tint. `completed` is whether
    // the list was read to its last place, and `linesRead` is how many lines the host gave.
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        MissingNumber rule;
        bool completed;
        std::int32_t padding, start;
        float tint0;
        std::size_t linesRead;
    } cases[] = {
        {"all there", {"/old/", "6", "99", "8", "1 2 3"}, MissingNumber::KeepsAndReadsOn, true, 6, 8, 1, 5},
        {"a missing number read on",
         {"/old/", "", "99", "8", "1 2 3"},
         MissingNumber::KeepsAndReadsOn,
         true,
         4,
         8,
         1,
         5},
        {"a missing number ends it", {"/old/", "", "99", "8", "1 2 3"}, MissingNumber::EndsTheList, false, 4, 1, 0, 2},
        {"a short vector leaves it",
         {"/old/", "6", "99", "8", "1 2"},
         MissingNumber::KeepsAndReadsOn,
         true,
         6,
         8,
         0,
         5},
        {"cut short", {"/old/", "6"}, MissingNumber::KeepsAndReadsOn, false, 6, 1, 0, 2},
        {"nothing at all", {}, MissingNumber::KeepsAndReadsOn, false, 4, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TypedLineLoadState in(c.lines);
        BlockReader reader(in.state);
        Shot s = created();
        // Both bounds are included, from place 0 to place 4. With the empty padding line, one rule
        // goes on to a start of 8 after five lines; the other stops after two and leaves start at
        // its create-time 1.
        EXPECT_EQ(readPositional<Shot>(reader, kRows, s, c.rule, kFolder.position, kTint.position), c.completed);
        EXPECT_EQ(s.folder.view(), c.lines.empty() ? "" : "/old/");
        EXPECT_EQ(s.padding, c.padding);
        EXPECT_EQ(s.range.start, c.start);
        EXPECT_EQ(s.tint[0], c.tint0);
        // A short vector counts as read too: all five lines are used and the list completes,
        // though the tint keeps its zeros.
        EXPECT_EQ(in.next, c.linesRead);
    }
}

// The fixture is itself the panel's listener. The host is shared by the suite, while the settings
// and the form belong to one test.
class SettingOnPanel : public ::testing::Test, public FormPanelListener {
public:
    static void SetUpTestSuite() {
        host = new headless::Host();
        resetHostServices();
        ASSERT_TRUE(acquireHostServices(headless::Host::globalFunction()));
    }
    static void TearDownTestSuite() {
        // The services are let go before the host they came from is deleted.
        resetHostServices();
        delete host;
        host = nullptr;
    }

    // Called with the id of the control that changed. Padding alone is copied back into `shot`; a
    // change to the folder control is ignored.
    int changed(unsigned int controlId, int) override {
        if (controlId == kPaddingControl)
            takeSetting(*form, controlId, kPadding, shot);
        return 0;
    }

    // The ids tie a control's description to the calls that fill it, to changed() and to the
    // lookup in the headless model, so they must differ within the form.
    static constexpr unsigned int kPaddingControl = 7001;
    static constexpr unsigned int kFolderControl = 7002;
    static headless::Host *host;
    Shot shot = everythingSet();
    // Destroyed with the fixture object after its test, while the suite's host is still there.
    std::unique_ptr<FormPanel> form;
};
headless::Host *SettingOnPanel::host = nullptr;

TEST_F(SettingOnPanel, TheControlTakesItsLabelRangeAndValueFromTheRowAndGivesItBack) {
    static constexpr FormControlDesc kControls[] = {
        settingControl(kPaddingControl, kPadding, "iSliderText"),
        settingControl(kFolderControl, kFolder, "string"),
    };
    form = FormPanel::create("Shot", kControls);
    ASSERT_NE(form, nullptr);
    // The range is given to the control in a call of its own once the form exists. From {1, 10, 1}
    // the model must show 1 to 10 in steps of 1.
    settingRange(*form, kPaddingControl, kPadding);
    showSetting(*form, kPaddingControl, kPadding, shot);
    showSetting(*form, kFolderControl, kFolder, shot);
    // Listening starts after the controls are filled, so showing the values cannot come back
    // through changed().
    form->listen(*this);

    headless::FormPanelModel *model = host->panels().model(form->handle());
    ASSERT_NE(model, nullptr);
    const headless::FormControl *padding = model->control(kPaddingControl);
    ASSERT_NE(padding, nullptr);
    EXPECT_EQ(padding->label, "Padding");
    EXPECT_TRUE(padding->hasIntRange);
    EXPECT_EQ(padding->intMin, 1);
    EXPECT_EQ(padding->intMax, 10);
    EXPECT_EQ(padding->intStep, 1);
    EXPECT_EQ(model->intValue("Padding"), 7);
    EXPECT_EQ(model->stringValue("Folder"), "/shots/take 2/");

    // Stands for a user's edit: the model reports it to changed(), which takes the 9 from the form
    // into `shot`.
    EXPECT_EQ(model->set("Padding", 9), headless::PanelAction::Applied);
    EXPECT_EQ(shot.padding, 9);
    // Index 1 is the Padding line because that row is second in kRows.
    EXPECT_EQ(saved(shot)[1], "Padding 9");
}

}  // namespace
}  // namespace kestrano::host

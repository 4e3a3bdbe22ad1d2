// Panel pictures looked at pixel by pixel: controls where the module placed
// them, erased ones gone, labels and values in the font, one row per form control.
#include <gtest/gtest.h>

#include <cstdint>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/classic_panels.h"
#include "headless/form_panels.h"
#include "headless/host_error.h"
#include "headless/message_log.h"
#include "headless/panel_metrics.h"
#include "headless/panel_picture.h"
#include "tests/support/classic_panel_calls.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::headless;
using kestrano::test::ClassicPanelCalls;
namespace colours = picture_colours;

namespace {

// Panel coordinates start below the title strip, so a control placed at y in the panel is looked
// for at picture row T + y. The x values need no such shift.
constexpr int T = kPictureTitleHeight;

struct Box {
    int x0, y0, x1, y1;  // picture pixels, x1 and y1 outside
};

// Pixels of text: brighter than any face, field or selection the pictures fill.
int inkIn(const RasterImage &image, Box box) {
    int ink = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            auto rgb = image.pixel(x, y);
            // The comparison adds 1 only when all three channels reach 200, so a strongly coloured
            // pixel with a single bright channel is not taken for text.
            ink += rgb[0] >= 200 && rgb[1] >= 200 && rgb[2] >= 200;
        }
    return ink;
}

// Shades between the face and the text: the edges of outline glyphs smoothed, as a real font gives them.
int smoothedIn(const RasterImage &image, Box box) {
    int smoothed = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            int g = image.pixel(x, y)[1];
            // Only the green channel is compared, and a band of 20 is left out at both ends, so
            // pure face and pure text pixels do not count as smoothed.
            smoothed += g > colours::kFace[1] + 20 && g < colours::kText[1] - 20;
        }
    return smoothed;
}

// Uses libpng's simplified API, which needs the struct zeroed and its version set before the first
// call. Failure at either stage throws with the path, which ends the calling test.
RasterImage readPng(const std::string &path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    png.format = PNG_FORMAT_RGB;
    RasterImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE works from the format as well as the size, so the format has to be set first:
    // with RGB at 3 bytes a pixel, a row 400 pixels wide takes 1200 bytes.
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, top row first, so the buffer can be
    // compared directly with a drawn image's rgb.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return image;
}

// A file that cannot be opened gives an empty string rather than an error. Two unreadable files
// would therefore compare equal, so check that one is not empty before comparing.
std::string bytesOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Plays the module: a 400 x 220 panel with one control of each kind at known places.
class PanelPicture : public ::testing::Test {
protected:
    // The declaration order matters: each of these objects is built from one declared above it,
    // and destruction runs the other way, so the message log outlives the panels that refer to it.
    MessageLog messages;
    FormPanels forms{messages};
    ClassicPanels classic{forms};
    const KhClassicPanelService &service = *classic.service();
    ClassicPanelCalls calls{service};
    KhFormPanelService *formService = forms.service();
    KhClassicPanel *handle = nullptr;
    KhClassicControl *tabs = nullptr, *add = nullptr, *blank = nullptr, *gone = nullptr, *popup = nullptr,
                     *list = nullptr, *embedded = nullptr;
    KhPanel *form = nullptr;
    // The list's rows come from here through count() and text() at the time of drawing, so a name
    // pushed later shows in the next picture without telling the panel.
    std::vector<std::string> names{"alpha", "beta"};
    // Owns the characters text() hands out for a row. The next row cell overwrites them, so the
    // returned pointer holds only until then.
    std::string cell;

    // Builds the panel that the tests' pixel coordinates are worked out from; moving a control
    // here means changing the boxes and spots below. An ASSERT failing here keeps the test body
    // from running.
    void SetUp() override {
        // The fixture passes itself as the panel's user data, which the list callbacks get back as
        // their data argument.
        handle = calls.create("Pictures", 400, 220, this);
        ASSERT_NE(handle, nullptr);
        // The null entry ends the list. The array is static so that its pointers stay good after
        // SetUp returns.
        static const char *tabNames[] = {"One", "Two", nullptr};
        tabs = calls.choice(handle, "TabChoiceControl", "Tabs", tabNames);
        add = place(calls.button(handle, "Add"), 200, 10);
        blank = place(calls.button(handle, ""), 262, 40);
        gone = place(calls.button(handle, "Gone"), 200, 40);
        // Erased before the panel opens, so the first picture already has to leave this button
        // out.
        gone->draw(gone, KH_PAN_DRAW_ERASE);
        static const char *choices[] = {"First", "Second", nullptr};
        popup = place(calls.choice(handle, "PopupControl", "Mode", choices), 5, 35);
        list = place(calls.list(handle, "Rows", 180, 3, count, text, columnWidth), 5, 60);
        // The all-zero entry ends the table, which leaves two controls and so two rows in the
        // embedded form.
        static KhXPanelControl controls[] = {{1, "File path", "sFileName"}, {2, "Flag", "iBoolean"}, {0, 0, 0}};
        form = formService->create(KH_XPANEL_FORM, controls);
        embedded = place(calls.form(handle, "File info", form), 5, 150);
        ASSERT_EQ(service.open(handle, KH_PAN_OPEN_NO_BUTTONS), 1);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros work only in functions returning void. A null
    // control is reported and handed back as null instead of being moved.
    static KhClassicControl *place(KhClassicControl *control, int x, int y) {
        EXPECT_NE(control, nullptr);
        return control ? ClassicPanelCalls::move(control, x, y) : nullptr;
    }

    // Dereferences without a check, which relies on SetUp having opened the panel.
    ClassicPanelModel &panel() { return *classic.openPanel(); }
    FormPanelModel &embeddedForm() { return *forms.model(form); }

    // The cast is valid because SetUp passes this as a PanelPicture pointer, the same type it is
    // turned back into here.
    static PanelPicture &self(void *data) { return *static_cast<PanelPicture *>(data); }
    static int count(void *data) { return static_cast<int>(self(data).names.size()); }
    static const char *text(void *data, int row, int column) {
        PanelPicture &t = self(data);
        // A negative row asks for the column's title instead of a cell.
        if (row < 0)
            return column ? "Info" : "Name";
        // Row 1, column 1 gives "beta info". A row past the names would make at() throw, so
        // callers must stay below count().
        t.cell = t.names.at(static_cast<std::size_t>(row)) + (column ? " info" : "");
        return t.cell.c_str();
    }
    // Two columns of 90 fill the 180 the list is made with. Other column numbers answer 0.
    static int columnWidth(void *, int column) { return column >= 0 && column < 2 ? 90 : 0; }
};

}  // namespace

TEST_F(PanelPicture, ControlsStandWhereTheModulePlacedThemAndErasedOnesLeaveThePanelBare) {
    RasterImage image = drawClassicPanel(panel());
    EXPECT_EQ(image.width, 400);
    // The title strip is added on top of the panel's own 220 rows, not taken out of them.
    EXPECT_EQ(image.height, 220 + T);
    struct Spot {
        const char *what;
        int x, y;
        colours::Rgb colour;
    };
    const Spot spots[] = {
        {"title bar", 1, 1, colours::kTitleBar},
        {"the chosen tab", 7, T + 7, colours::kFace},
        {"the other tab", 67, T + 7, colours::kField},
        {"inside Add", 202, T + 12, colours::kFace},
        {"the erased button's place", 210, T + 42, colours::kPanel},
        {"the popup's box", 47, T + 37, colours::kFace},
        {"the popup's label side", 7, T + 37, colours::kPanel},
        {"the list's rows", 6, T + 102, colours::kField},
        {"bare panel", 390, T + 100, colours::kPanel},
    };
    // Most spots lie just inside a control's corner: Add stands at 200, 10 and is sampled at 202,
    // T + 12, clear of its edge.
    for (const Spot &spot : spots)
        EXPECT_EQ(image.pixel(spot.x, spot.y), spot.colour) << spot.what;

    // Drawn again, the erased button is back at its place and the tab and row choices show.
    gone->draw(gone, KH_PAN_DRAW_RENDER);
    // Choosing the second tab swaps the two tab colours: the chosen one takes the face colour and
    // the other the field colour.
    ASSERT_EQ(panel().chooseTab("Two"), ClickResult::Applied);
    ASSERT_EQ(panel().clickList("Rows", 1, 0), ClickResult::Applied);
    // A picture is a finished copy of the pixels, so a change to the panel shows only after
    // drawing again.
    image = drawClassicPanel(panel());
    EXPECT_EQ(image.pixel(210, T + 42), colours::kFace);
    EXPECT_EQ(image.pixel(7, T + 7), colours::kField);
    EXPECT_EQ(image.pixel(67, T + 7), colours::kFace);
    EXPECT_EQ(image.pixel(6, T + 102), colours::kField);
    // The list stands at y 60, with 20 rows of label and 20 of titles, then 15 for each list row.
    // Row 1 therefore starts at 60 + 20 + 20 + 15 = 115, and row 0, sampled at 102, keeps the
    // plain field colour.
    EXPECT_EQ(image.pixel(6, T + 117), colours::kSelected) << "row 1 selected";
}

TEST_F(PanelPicture, LabelsCellsAndValuesAreSetInTheFont) {
    // The embedded form stands at y 150 and its first row starts half a margin lower. If SetUp
    // moves the form, the 150 here has to follow.
    const int row0 = 150 + panel_metrics::kMargin / 2, row1 = row0 + panel_metrics::kFormRowHeight;
    struct Case {
        const char *what;
        Box box;
        bool inked;
    };
    // Both boxes sit inside their fields, 3 or 4 pixels below the row's top, so what surrounds the
    // field stays out of the ink count.
    const Box fileValue{132, T + row0 + 3, 300, T + row0 + 19}, flagBox{130, T + row1 + 4, 144, T + row1 + 18};
    // The button boxes are 24 pixels plus 8 for each character: 24 for the empty label, 48 for Add
    // and 56 for Gone.
    const std::vector<Case> before = {
        {"Add's label", {200, T + 10, 248, T + 30}, true},
        {"a button without a label", {262, T + 40, 286, T + 60}, false},
        {"the erased button", {200, T + 40, 256, T + 60}, false},
        {"the popup's label", {5, T + 35, 44, T + 55}, true},
        {"the popup's choice", {46, T + 36, 108, T + 54}, true},
        {"the list's label", {5, T + 60, 185, T + 80}, true},
        {"the column titles", {5, T + 80, 185, T + 100}, true},
        {"row 0", {5, T + 100, 185, T + 115}, true},
        {"row 2, past the module's rows", {5, T + 130, 185, T + 145}, false},
        {"the form's first label", {9, T + row0, 125, T + row0 + 22}, true},
        {"an empty file name", fileValue, false},
        {"a check box off", flagBox, false},
    };
    RasterImage image = drawClassicPanel(panel());
    for (const Case &c : before)
        EXPECT_EQ(inkIn(image, c.box) > 0, c.inked) << c.what;
    // Ink alone would also pass with a hard-edged bitmap font; shades in between need an outline
    // font drawn with smoothing.
    EXPECT_GT(smoothedIn(image, {200, T + 10, 248, T + 30}), 0) << "glyph edges are smoothed";

    ASSERT_EQ(embeddedForm().set("File path", "/sim/fluid0001.bin"), PanelAction::Applied);
    ASSERT_EQ(embeddedForm().set("Flag", "on"), PanelAction::Applied);
    // count() now answers 3, so row 2, whose box held no ink before, has to show "gamma".
    names.push_back("gamma");
    image = drawClassicPanel(panel());
    EXPECT_GT(inkIn(image, fileValue), 0) << "the file name";
    EXPECT_GT(inkIn(image, flagBox), 0) << "the tick";
    EXPECT_GT(inkIn(image, {5, T + 130, 185, T + 145}), 0) << "the module's third row";
}

TEST_F(PanelPicture, ControlsPastThePanelsEdgeGrowThePictureUpToItsLimit) {
    // Add is 48 by 20, so it now reaches to 428, 230 on a panel of 400 by 220 and sticks out both
    // ways.
    place(add, 380, 210);
    RasterImage image = drawClassicPanel(panel());
    EXPECT_EQ(image.width, 380 + 48 + panel_metrics::kMargin);
    EXPECT_EQ(image.height, T + 210 + 20 + panel_metrics::kMargin);
    EXPECT_EQ(image.pixel(390, T + 225), colours::kFace) << "the button past the corner";
    // Column 420 is past the panel's 400 and row 222 below is past its 220. Both lie in the added
    // part of the picture but not under the button, so they show the outside colour.
    EXPECT_EQ(image.pixel(420, T + 100), colours::kOutside);
    EXPECT_EQ(image.pixel(100, T + 222), colours::kOutside);

    // Two billion still fits a 32-bit int, whose largest value is 2147483647, but the picture must
    // stop at 4096 rows. The width falls back to 400 because the button now ends at 58.
    place(add, 10, 2000000000);
    image = drawClassicPanel(panel());
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 4096);
    // The button now spans x from -50 to -2, so no pixel of it falls in the picture, and the title
    // bar's corner must keep its colour.
    place(add, -50, -50);
    image = drawClassicPanel(panel());
    EXPECT_EQ(image.width, 400) << "controls before the corner are cut, not moved";
    EXPECT_EQ(image.pixel(1, 1), colours::kTitleBar);
}

TEST_F(PanelPicture, TextTheFontCannotTakeIsShownAndTheRestStillDrawn) {
    // The bytes ff and fe never occur in UTF-8, e2 82 is a three-byte character missing its last
    // byte, and the tab is a control character without a glyph of its own.
    static const char *tabNames[] = {"ok", "bad \xff\xfe byte", "cut \xe2\x82", "tab\there", nullptr};
    // The bytes c0 af are an overlong form that UTF-8 forbids. Null user data will do here because
    // this panel has no list whose callbacks would read it.
    KhClassicPanel *other = calls.create("Odd \xc0\xaf text", 300, 120, nullptr);
    ASSERT_NE(calls.choice(other, "TabChoiceControl", "Tabs", tabNames), nullptr);
    // At 8 pixels a character this label would run to about 40000 pixels, far beyond the 300 of
    // the panel.
    std::string longLabel(5000, 'W');
    place(calls.button(other, longLabel.c_str()), 5, 40);
    place(calls.button(other, "Last"), 5, 80);
    ASSERT_EQ(service.open(other, KH_PAN_OPEN_NO_BUTTONS), 1);
    RasterImage image = drawClassicPanel(*classic.openPanel());
    EXPECT_GT(inkIn(image, {5, T + 80, 53, T + 100}), 0) << "drawing went on past the bad text";
    EXPECT_GT(inkIn(image, {5, T + 5, 300, T + 25}), 0);
}

TEST(FormPanelPicture, OneRowPerControlEachShownAsItsTypeShowsIt) {
    MessageLog messages;
    FormPanels forms{messages};
    KhFormPanelService *service = forms.service();
    // The third field is the control's type and decides how its value is shown. Row numbers used
    // below are one less than the ids: "Later" has id 7 and stands in row 6.
    static KhXPanelControl controls[] = {
        {1, "Name", "string"}, {2, "Count", "iSliderText"}, {3, "Kind", "iPopChoice"}, {4, "Enabled", "iBoolean"},
        {5, "Info", "sInfo"},  {6, "Run", "vButton"},       {7, "Later", "string"},    {0, nullptr, nullptr},
    };
    KhPanel *handle = service->create(KH_XPANEL_FORM, controls);
    static const char *const kinds[] = {"Gas", "Liquid", nullptr};
    // The hint list is one flat array of pointer-sized words that mixes codes, control ids,
    // strings and a function, so plain numbers have to be cast to the word type.
    const auto word = [](std::uintptr_t value) { return reinterpret_cast<KhPanelHint>(value); };
    // The lambda must capture nothing, since only then does it convert to the plain function
    // pointer the hint list carries.
    KhXPanelChangeNotifyFunc *notify = [](KhPanel *, unsigned int, unsigned int, int) { return 0; };
    // "Later" waits for "Enabled", which stays off.
    KhPanelHint hints[] = {word(KH_XP_LABEL),
                           word(0),
                           const_cast<char *>("Form Picture"),
                           word(0),
                           word(KH_XP_STRING_LIST),
                           word(3),
                           const_cast<const char **>(kinds),
                           word(0),
                           word(KH_XP_RANGE),
                           word(2),
                           word(1),
                           word(10),
                           word(1),
                           word(KH_XP_ENABLE),
                           word(4),
                           const_cast<char *>("Not yet"),
                           word(0),
                           word(0),
                           word(7),
                           word(0),
                           word(KH_XP_CHANGE_NOTIFY),
                           reinterpret_cast<KhPanelHint>(notify),
                           word(KH_XP_END)};
    // The hints go in before the form opens, so the choice names and the enabling rule are in
    // place when values are set and rows drawn.
    service->hint(handle, 0, hints);
    ASSERT_EQ(service->open(handle), 1);
    FormPanelModel &form = *forms.model(handle);
    ASSERT_EQ(form.set("Name", "fluid"), PanelAction::Applied);
    ASSERT_EQ(form.set("Kind", "Liquid"), PanelAction::Applied);

    RasterImage image = drawFormPanel(form);
    const int rowHeight = panel_metrics::kFormRowHeight, top = T + panel_metrics::kMargin;
    EXPECT_EQ(image.width, kFormPictureWidth);
    // Seven rows for seven controls: the closing zero entry gets none, and the disabled control
    // keeps its own.
    EXPECT_EQ(image.height, top + 7 * rowHeight + panel_metrics::kMargin);
    auto label = [&](int row) { return Box{4, top + row * rowHeight, 164, top + (row + 1) * rowHeight}; };
    // Three pixels are trimmed from the top and bottom of the row, and the box starts at 172, well
    // right of the label box ending at 164.
    auto value = [&](int row) { return Box{172, top + row * rowHeight + 3, 450, top + (row + 1) * rowHeight - 3}; };
    struct Case {
        const char *what;
        Box box;
        bool inked;
    };
    const Case cases[] = {
        {"a label", label(0), true},
        {"a string's value", value(0), true},
        {"a slider's number", value(1), true},
        {"a choice by name", value(2), true},
        {"a check box off", value(3), false},
        {"an empty information line", value(4), false},
        {"a button has no label on the left", label(5), false},
        {"a button's label in its place", value(5), true},
        {"a disabled control's label is dimmed", label(6), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inkIn(image, c.box) > 0, c.inked) << c.what;
    // Dimmed text stays under the 200 that inkIn asks for, so the case above would also pass with
    // no label at all. The in-between shades show that it was drawn.
    EXPECT_GT(smoothedIn(image, label(6)), 0) << "the dimmed label is still there";
    EXPECT_EQ(image.pixel(172, top + 5 * rowHeight + 4), colours::kFace) << "the button's face";
}

TEST_F(PanelPicture, SamePanelSameBytesAndAnUnwritablePathIsNamed) {
    std::filesystem::path folder = kestrano::testing::freshTestFolder();
    std::string a = (folder / "a.png").string(), b = (folder / "b.png").string();
    writeClassicPanelPicture(panel(), a);
    writeClassicPanelPicture(panel(), b);
    // Needed before the comparison below, which two missing files would pass as well.
    EXPECT_FALSE(bytesOf(a).empty());
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    RasterImage read = readPng(a), drawn = drawClassicPanel(panel());
    EXPECT_EQ(read.width, drawn.width);
    // PNG compression is lossless, so the pixels must match exactly, without a tolerance.
    EXPECT_EQ(read.rgb, drawn.rgb) << "the file holds the drawn pixels";

    std::string form = (folder / "form.png").string();
    writeFormPanelPicture(embeddedForm(), form);
    EXPECT_EQ(readPng(form).width, kFormPictureWidth);

    std::string missing = (folder / "no-such-folder" / "panel.png").string();
    // Written as try and catch because the message has to be looked at too: it must contain the
    // path that could not be written.
    try {
        writeClassicPanelPicture(panel(), missing);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const HostError &error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

// Panel pictures drawn with cairo, text set in DejaVu Sans through FreeType.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/classic_panels.h"
#include "headless/form_panels.h"
#include "headless/host_error.h"
#include "headless/panel_metrics.h"
#include "headless/panel_picture.h"
#include "headless/snapshot_png.h"

namespace kestrano::headless {

namespace {

using namespace panel_metrics;
using picture_colours::Rgb;
namespace colours = picture_colours;

// Sizes are in pixels, because the painter moves its coordinate system but doesn't scale it.
constexpr double kFontSize = 11.0;
constexpr double kSmallFontSize = 10.0;
// Caps each side, so the largest picture holds 4096 * 4096 * 3 bytes of RGB, 48 MiB, however far
// out a module places a control.
constexpr int kMaxSide = 4096;
// The three UTF-8 bytes of U+2026. `printable` passes them through unchanged, so the string also
// works as a button label.
constexpr const char *kEllipsis = "\xE2\x80\xA6";

// Loaded once for the process from the file the build found; cairo keeps
// using the face for the rest of the run, so it is never freed.
cairo_font_face_t *pictureFont() {
    // The lambda runs on the first call and its result is kept even when it is null. A font that
    // failed to load is therefore not tried again, and later calls throw the same error.
    static cairo_font_face_t *const face = []() -> cairo_font_face_t * {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return nullptr;
        FT_Face ftFace = nullptr;
        if (FT_New_Face(library, KESTRANO_PICTURE_FONT, 0, &ftFace) != 0) {
            FT_Done_FreeType(library);
            return nullptr;
        }
        // The cairo face uses `ftFace` without owning it, so on success neither the FreeType face
        // nor its library may be released here. The failure path below undoes the steps in reverse
        // order.
        cairo_font_face_t *made = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        if (cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(made);
            FT_Done_Face(ftFace);
            FT_Done_FreeType(library);
            return nullptr;
        }
        return made;
    }();
    if (!face)
        throw HostError(std::string("cannot draw the panel: the font ") + KESTRANO_PICTURE_FONT + " cannot be read");
    return face;
}

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t sequenceLength(std::string_view text) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // comparisons below. Reading byte 0 requires a non-empty `text`.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // Continuation bytes (0x80 to 0xBF) can't start a sequence, 0xC0 and 0xC1 could only start
    // overlong forms, and 0xF5 and above lie past Unicode's range. All of these give 0.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF0 && byte(1) < 0x90) ||
        (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

// Module text as cairo takes it: valid UTF-8 without control characters
// (cairo stops drawing at the first invalid string), and not endless.
std::string printable(std::string_view text) {
    // Counted in output bytes and tested before each append, so the result may run past it by part
    // of one sequence: 399 bytes plus a four-byte character gives 403.
    constexpr std::size_t kLongest = 400;
    std::string out;
    while (!text.empty() && out.size() < kLongest) {
        std::size_t length = sequenceLength(text);
        if (length == 0) {
            // One bad byte costs one '?' and decoding resumes at the next byte, so 0xC3 followed
            // by '(' becomes "?(" and the bracket survives.
            out += '?';
            length = 1;
        } else if (length == 1 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F)) {
            // Covers tabs, newlines and also NUL, which would otherwise end the string early when
            // it is handed over through c_str().
            out += ' ';
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

// Strips continuation bytes from the end, then the lead byte they belong to: for 0xC3 0xA9 both
// bytes go, for 'a' just the one. This keeps the rest valid UTF-8, provided it was valid before.
// Empty text stays empty.
void dropLastCodePoint(std::string &text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

enum class Align { Left, Centre, Right };

// Owns one cairo image and the context drawing on it. The context carries state from call to call
// (source colour, font size, line width, translation), so a method that changes the line width or
// clip puts it back, while colour and font size are set again before use. Not copyable, since
// `cr_` aliases the owned context.
class Painter {
public:
    // A failed surface or context doesn't come back as null from cairo but as an object in an
    // error state, which `check` turns into a HostError at the end. If the font is missing,
    // `pictureFont` throws and the members already built release their cairo objects.
    Painter(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy),
          context_(cairo_create(surface_.get()), cairo_destroy),
          cr_(context_.get()) {
        cairo_set_font_face(cr_, pictureFont());
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        // Rounds glyph advances to whole pixels, so the widths `textWidth` measures are the ones
        // the text is drawn with.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_set_font_options(cr_, options);
        cairo_font_options_destroy(options);
        // Cairo's default is 2.0; `outline` and `line` count on 1.0.
        cairo_set_line_width(cr_, 1.0);
        check();
    }
    Painter(const Painter &) = delete;
    Painter &operator=(const Painter &) = delete;

    void colour(Rgb rgb) { cairo_set_source_rgb(cr_, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0); }

    void fill(double x, double y, double width, double height, Rgb rgb) {
        // Callers subtract insets from sizes, so a narrow box can arrive with a negative width.
        // Cairo would fill that to the left of x instead of leaving it out.
        if (width <= 0 || height <= 0)
            return;
        colour(rgb);
        cairo_rectangle(cr_, x, y, width, height);
        cairo_fill(cr_);
    }

    // A one-pixel outline just inside the box.
    void outline(double x, double y, double width, double height, Rgb rgb) {
        if (width < 1 || height < 1)
            return;
        colour(rgb);
        // Cairo centres a stroke on its path, so the half-pixel shift makes it cover whole pixels.
        // For x = 10 and width = 20 the path runs from 10.5 to 29.5 and colours pixel columns 10
        // and 29; without the shift the line would smear over two columns.
        cairo_rectangle(cr_, x + 0.5, y + 0.5, width - 1, height - 1);
        cairo_stroke(cr_);
    }

    // The end points are taken as given; callers wanting a sharp line add the half pixel
    // themselves.
    void line(double x0, double y0, double x1, double y1, Rgb rgb) {
        colour(rgb);
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x1, y1);
        cairo_stroke(cr_);
    }

    void triangleDown(double x, double y, double size, Rgb rgb) {
        colour(rgb);
        cairo_move_to(cr_, x, y);
        cairo_line_to(cr_, x + size, y);
        cairo_line_to(cr_, x + size / 2, y + size * 0.6);
        cairo_close_path(cr_);
        cairo_fill(cr_);
    }

    // The mark's three points are fractions of `size`, so it scales with the box. The thicker pen
    // must be set back to 1.0, or later outlines would come out two pixels wide.
    void tick(double x, double y, double size, Rgb rgb) {
        colour(rgb);
        cairo_set_line_width(cr_, 2.0);
        cairo_move_to(cr_, x + size * 0.2, y + size * 0.55);
        cairo_line_to(cr_, x + size * 0.42, y + size * 0.78);
        cairo_line_to(cr_, x + size * 0.82, y + size * 0.25);
        cairo_stroke(cr_);
        cairo_set_line_width(cr_, 1.0);
    }

    // Returns the advance, which includes the space around the glyphs, not the inked width. The
    // font size stays set afterwards, and `text` relies on that. `text` here goes to cairo as it
    // is, so module strings must pass through `printable` first.
    double textWidth(const std::string &text, double size) {
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        return extents.x_advance;
    }

    // Text inside the box, centred on its height, cut with an ellipsis where
    // it does not fit and clipped to the box whatever the font does.
    void text(std::string_view raw, double x, double y, double width, double height, Align align, Rgb rgb,
              double size = kFontSize) {
        if (width <= 0 || height <= 0)
            return;
        std::string shown = printable(raw);
        if (shown.empty())
            return;
        double advance = textWidth(shown, size);
        if (advance > width) {
            // Measures with the ellipsis attached and drops whole code points until both fit. The
            // length cap in `printable` bounds the number of rounds. If not even one character
            // fits beside the ellipsis, nothing is drawn.
            while (!shown.empty() && textWidth(shown + kEllipsis, size) > width)
                dropLastCodePoint(shown);
            if (shown.empty())
                return;
            shown += kEllipsis;
            advance = textWidth(shown, size);
        }
        // Reads the metrics of the size the last `textWidth` call set, so it has to come after the
        // measuring.
        cairo_font_extents_t font;
        cairo_font_extents(cr_, &font);
        double left = align == Align::Left    ? x
                      : align == Align::Right ? x + width - advance
                                              : x + (width - advance) / 2;
        // Centres the ascent-to-descent band in the box. With height 22, ascent 10 and descent 3
        // the baseline lies 14.5 below y, leaving 4.5 above and below the band.
        double baseline = y + (height + font.ascent - font.descent) / 2;
        // A clip can only shrink within a context, so the save and restore pair is what frees
        // later drawing from this box.
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, width, height);
        cairo_clip(cr_);
        colour(rgb);
        cairo_move_to(cr_, left, baseline);
        cairo_show_text(cr_, shown.c_str());
        cairo_restore(cr_);
    }

    // Moves the origin for all drawing that follows, and repeated calls add up.
    void translate(double x, double y) { cairo_translate(cr_, x, y); }

    // Copies the surface into tightly packed RGB bytes, top row first. The status is checked
    // before anything is read, so a drawing error gives an exception instead of a half-drawn
    // picture.
    RasterImage image() {
        check();
        cairo_surface_t *surface = surface_.get();
        // Cairo requires pending drawing to be flushed before the pixel memory is read directly.
        cairo_surface_flush(surface);
        RasterImage out;
        out.width = cairo_image_surface_get_width(surface);
        out.height = cairo_image_surface_get_height(surface);
        // Rows may be padded, so the step from row to row is the stride and not width * 4.
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
        std::size_t at = 0;
        for (int y = 0; y < out.height; ++y) {
            const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < out.width; ++x) {
                // RGB24 keeps each pixel in a native-endian 32-bit word with red in bits 16 to 23
                // and the top byte unused. Shifting the word works on either byte order:
                // 0x0026282E gives 38, 40, 46, the title bar's colour.
                const std::uint32_t pixel = row[x];
                out.rgb[at++] = static_cast<std::uint8_t>(pixel >> 16);
                out.rgb[at++] = static_cast<std::uint8_t>(pixel >> 8);
                out.rgb[at++] = static_cast<std::uint8_t>(pixel);
            }
        }
        return out;
    }

private:
    // Cairo errors stick to the context and turn later calls into no-ops, so testing after set-up
    // and before reading the pixels catches a failure in between.
    void check() const {
        cairo_status_t status = cairo_status(cr_);
        if (status != CAIRO_STATUS_SUCCESS)
            throw HostError(std::string("cannot draw the panel: ") + cairo_status_to_string(status));
    }

    // Declaration order matters: the constructor creates the context from the surface and then
    // takes `cr_` from the context.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> surface_;
    std::unique_ptr<cairo_t, void (*)(cairo_t *)> context_;
    cairo_t *cr_;
};

// Takes a long long so that sums of module coordinates reach the clamp without overflowing an int.
// The lower bound of 1 keeps an empty or negative size from giving an empty picture.
int clampSide(long long side) { return static_cast<int>(std::clamp<long long>(side, 1, kMaxSide)); }

void button(Painter &paint, std::string_view label, double x, double y, double width, double height, Rgb text) {
    paint.fill(x, y, width, height, colours::kFace);
    paint.outline(x, y, width, height, colours::kDimText);
    paint.text(label, x + 3, y, width - 6, height, Align::Centre, text);
}

bool isChoice(const FormControl &control) {
    return control.type == "iPopChoice" || control.type == "iPopTransform" || control.type == "iChoice";
}

bool isSlider(const FormControl &control) {
    return control.type == "iSliderText" || control.type == "iSlider" || control.type == "fSlider";
}

// Where a slider's knob stands along its track, 0 to 1.
double sliderPlace(const FormControl &control) {
    double low = 0, high = 0, value = 0;
    if (control.hasIntRange) {
        // An integer range wins over a float one. With neither, all three stay 0 and the knob
        // rests at the left end, as it does for an empty or reversed range. For low -10, high 30
        // and value 20 the result is 30 / 40 = 0.75.
        low = control.intMin, high = control.intMax, value = control.intValue;
    } else if (control.hasFloatRange) {
        low = control.floatMin, high = control.floatMax, value = control.floatValue;
    }
    return high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.0;
}

// One row of a form panel: the label right-aligned before `labelColumn`, the
// value after it as the control's type shows it.
void formRow(Painter &paint, const FormControl &control, bool enabled, double x, double y, double width,
             double labelColumn) {
    const Rgb ink = enabled ? colours::kText : colours::kDimText;
    // Leaves 6 pixels free at the right edge. In a form picture 460 wide with a label column of
    // 170, values start at 170 and are 284 wide.
    const double valueX = x + labelColumn, valueWidth = width - labelColumn - 6;
    const double boxY = y + 2, boxHeight = kFormRowHeight - 4;
    // Handled before the label is drawn, because a button carries its label on its face and leaves
    // the label column empty.
    if (control.type == "vButton") {
        // Measured through `printable`, because `text` draws that form. The extra 24 covers the
        // 3-pixel insets in `button` and some air around the label.
        double buttonWidth = std::min(valueWidth, paint.textWidth(printable(control.label), kFontSize) + 24);
        button(paint, control.label, valueX, boxY, buttonWidth, boxHeight, ink);
        return;
    }
    paint.text(control.label, x + 4, y, labelColumn - 10, kFormRowHeight, Align::Right, ink);
    // Tested before the type branches, so a read-only checkbox, menu or slider shows its value as
    // plain text.
    if (control.readOnly()) {
        paint.text(control.displayed(), valueX, y, valueWidth, kFormRowHeight, Align::Left, ink);
    } else if (control.type == "iBoolean") {
        const double side = 14;
        paint.fill(valueX, y + (kFormRowHeight - side) / 2, side, side, colours::kField);
        paint.outline(valueX, y + (kFormRowHeight - side) / 2, side, side, colours::kDimText);
        if (control.intValue != 0)
            paint.tick(valueX, y + (kFormRowHeight - side) / 2, side, ink);
    } else if (isChoice(control) || (control.kind == ValueKind::Int && !control.choices.empty())) {
        // The sign test comes first, as a negative value cast to size_t would become a huge index.
        // A value without a name is shown as its number: 5 with three choices prints "5".
        const bool named = control.intValue >= 0 && static_cast<std::size_t>(control.intValue) < control.choices.size();
        std::string shown =
            named ? control.choices[static_cast<std::size_t>(control.intValue)] : std::to_string(control.intValue);
        paint.fill(valueX, boxY, valueWidth, boxHeight, colours::kFace);
        paint.outline(valueX, boxY, valueWidth, boxHeight, colours::kDimText);
        // Of the 26 pixels taken off, 6 are the left inset and 20 keep the text clear of the
        // arrow.
        paint.text(shown, valueX + 6, boxY, valueWidth - 26, boxHeight, Align::Left, ink);
        paint.triangleDown(valueX + valueWidth - 16, boxY + 7, 9, ink);
    } else if (isSlider(control)) {
        const double field = std::min(56.0, valueWidth);
        paint.fill(valueX, boxY, field, boxHeight, colours::kField);
        paint.outline(valueX, boxY, field, boxHeight, colours::kDimText);
        paint.text(control.displayed(), valueX + 4, boxY, field - 8, boxHeight, Align::Right, ink);
        // With a value width of 284 the field takes 56 and the track 214, starting 8 after the
        // field and ending 6 before the value area does. In narrow embedded forms the track is
        // dropped and the number alone remains.
        const double track = valueX + field + 8, trackWidth = valueWidth - field - 14;
        if (trackWidth > 10) {
            const double middle = y + kFormRowHeight / 2.0;
            paint.line(track, middle + 0.5, track + trackWidth, middle + 0.5, colours::kDimText);
            // The knob is 7 wide and starts 3 to the left of its place, which centres it there, so
            // at 0 and 1 it reaches slightly past the track's ends.
            paint.fill(track + sliderPlace(control) * trackWidth - 3, middle - 6, 7, 13, ink);
        }
    } else {
        const bool requester = control.hasRequester || control.type == "sFileName";
        // The 24 pixels hold a gap of 4 and the 20-pixel requester button.
        const double field = requester ? valueWidth - 24 : valueWidth;
        paint.fill(valueX, boxY, field, boxHeight, colours::kField);
        paint.outline(valueX, boxY, field, boxHeight, colours::kDimText);
        paint.text(control.displayed(), valueX + 4, boxY, field - 8, boxHeight, Align::Left, ink);
        if (requester)
            button(paint, kEllipsis, valueX + field + 4, boxY, 20, boxHeight, ink);
    }
}

// The rows of a form panel from `top`, as many as fit above `bottom`.
void formRows(Painter &paint, const FormPanelModel &form, double x, double top, double bottom, double width,
              double labelColumn) {
    double y = top;
    for (const FormControl &control : form.controls()) {
        // A row that would cross `bottom` is left out whole, along with the rows after it, instead
        // of being cut.
        if (y + kFormRowHeight > bottom)
            break;
        formRow(paint, control, form.enabled(control), x, y, width, labelColumn);
        y += kFormRowHeight;
    }
}

void tabs(Painter &paint, const ClassicControl &control) {
    const double x = control.x, y = control.y, width = control.width, height = control.height;
    // Also keeps the division below from dividing by zero.
    if (control.choices.empty()) {
        button(paint, control.label, x, y, width, height, colours::kText);
        return;
    }
    const double each = width / static_cast<double>(control.choices.size());
    // Six names in a narrow panel: a smaller size before cutting names short.
    double size = kFontSize;
    // One size serves all the names: it carries over from name to name and only shrinks, in half
    // steps from 11 down to 8. A name still too wide at 8 is cut by `text`. The 6 matches the
    // 3-pixel inset on each side below.
    for (const std::string &name : control.choices)
        while (size > 8.0 && paint.textWidth(printable(name), size) > each - 6)
            size -= 0.5;
    for (std::size_t i = 0; i < control.choices.size(); ++i) {
        // A value outside the list matches no index, so no tab is highlighted.
        const bool chosen = static_cast<int>(i) == control.value;
        const double left = x + each * static_cast<double>(i);
        paint.fill(left, y, each, height, chosen ? colours::kFace : colours::kField);
        paint.outline(left, y, each, height, colours::kDimText);
        paint.text(control.choices[i], left + 3, y, each - 6, height, Align::Centre,
                   chosen ? colours::kText : colours::kDimText, size);
    }
}

void popup(Painter &paint, const ClassicControl &control) {
    const double x = control.x, y = control.y, height = control.height;
    // The label gets one character cell more than its length, up to the whole control: "Mode"
    // takes 5 * 8 = 40 pixels, leaving a box of 110 in a control 150 wide. When the label uses up
    // the width, no box is drawn.
    const double labelWidth =
        std::min<double>(control.width, static_cast<double>(control.label.size() + 1) * kCharWidth);
    paint.text(control.label, x, y, labelWidth - 6, height, Align::Right, colours::kText);
    const double boxX = x + labelWidth, boxWidth = control.width - labelWidth;
    if (boxWidth <= 0)
        return;
    // An index without a name leaves the box blank, unlike `formRow`, which prints the number.
    const bool named = control.value >= 0 && static_cast<std::size_t>(control.value) < control.choices.size();
    paint.fill(boxX, y, boxWidth, height, colours::kFace);
    paint.outline(boxX, y, boxWidth, height, colours::kDimText);
    paint.text(named ? control.choices[static_cast<std::size_t>(control.value)] : std::string(), boxX + 6, y,
               boxWidth - 26, height, Align::Left, colours::kText);
    paint.triangleDown(boxX + boxWidth - 16, y + height / 2 - 3, 9, colours::kText);
}

void list(Painter &paint, const ClassicPanelModel &panel, const ClassicControl &control) {
    const double x = control.x, y = control.y, width = control.width;
    paint.text(control.label, x + 2, y, width - 4, kLineHeight, Align::Left, colours::kText);
    // Label, header and rows stack downwards: for y = 10 the header starts at 30, the rows at 50,
    // and four visible rows end at 110. The control's own height isn't used.
    const double header = y + kLineHeight, body = header + kLineHeight;
    const double bodyHeight = static_cast<double>(control.visibleRows) * kListRowHeight;
    paint.fill(x, header, width, kLineHeight, colours::kFace);
    paint.fill(x, body, width, bodyHeight, colours::kField);
    const std::vector<std::string> titles = panel.columnTitles(control);
    const std::vector<std::vector<std::string>> rows = panel.rows(control);
    // Rows are drawn from the first one on, so a selected row beyond the visible ones gets no
    // highlight.
    const int shown = std::min(static_cast<int>(rows.size()), control.visibleRows);
    // Painted after the body and before the cells, so the text stands on top of the highlight.
    if (control.selectedRow >= 0 && control.selectedRow < shown)
        paint.fill(x + 1, body + control.selectedRow * kListRowHeight, width - 2, kListRowHeight, colours::kSelected);
    double left = x;
    for (std::size_t column = 0; column < control.columnWidths.size() && left < x + width; ++column) {
        // Negative widths count as 0 and the last column is cut at the list's edge: widths 60 and
        // 60 in a list 100 wide give 60 and 40. The column index also goes into `titles` and each
        // shown row, so these need an entry for each column reached.
        const double columnWidth = std::min<double>(std::max(control.columnWidths[column], 0), x + width - left);
        paint.text(titles[column], left + 4, header, columnWidth - 8, kLineHeight, Align::Left, colours::kText);
        for (int row = 0; row < shown; ++row)
            paint.text(rows[static_cast<std::size_t>(row)][column], left + 4, body + row * kListRowHeight,
                       columnWidth - 8, kListRowHeight, Align::Left, colours::kText, kSmallFontSize);
        left += columnWidth;
        // Separators stand between columns, not after the last one or at the list's right edge.
        if (column + 1 < control.columnWidths.size() && left < x + width)
            paint.line(left + 0.5, header, left + 0.5, body + bodyHeight, colours::kPanel);
    }
    // More rows than the list shows: a bar for the part in view.
    if (static_cast<int>(rows.size()) > control.visibleRows && bodyHeight > 0) {
        // The bar's share of the height is the share of rows in view: 4 of 10 rows in a 60-pixel
        // body give 24, drawn 22 high, with a minimum of 4. It stays at the top because the rows
        // shown start at the first.
        const double part = bodyHeight * control.visibleRows / static_cast<double>(rows.size());
        paint.fill(x + width - 6, body + 1, 5, std::max(4.0, part - 2), colours::kDimText);
    }
    // Drawn last, so the fills and separators don't cover the frame.
    paint.outline(x, header, width, kLineHeight + bodyHeight, colours::kDimText);
}

void embeddedForm(Painter &paint, const ClassicPanelModel &panel, const ClassicControl &control) {
    const double x = control.x, y = control.y, width = control.width, height = control.height;
    paint.outline(x, y, width, height, colours::kField);
    // Without a form the outlined area stays empty. Labels get 38 percent of the width, rounded to
    // a whole pixel so the value boxes start on one: 330 gives 125.
    if (const FormPanelModel *form = panel.form(control))
        formRows(paint, *form, x, y + kMargin / 2.0, y + height, width, std::round(width * 0.38));
}

// Picks the drawing by the control's kind; a kind not named here is drawn as a button with its
// label.
void control(Painter &paint, const ClassicPanelModel &panel, const ClassicControl &control) {
    if (control.kind == "TabChoiceControl")
        tabs(paint, control);
    else if (control.kind == "PopupControl")
        popup(paint, control);
    else if (control.kind == "MultiListBoxControl")
        list(paint, panel, control);
    else if (control.kind == "XPanelControl")
        embeddedForm(paint, panel, control);
    else
        button(paint, control.label, control.x, control.y, control.width, control.height, colours::kText);
}

// Uses picture coordinates, so it must run before the origin is moved below the bar.
void titleBar(Painter &paint, const std::string &title, int width) {
    paint.fill(0, 0, width, kPictureTitleHeight, colours::kTitleBar);
    paint.text(title, 8, 0, width - 16, kPictureTitleHeight, Align::Centre, colours::kText);
}

}  // namespace

bool panelPicturesAvailable() { return true; }

RasterImage drawClassicPanel(const ClassicPanelModel &panel) {
    // Starts from the panel's own size and grows with the drawn controls. On a 300 by 200 panel, a
    // control at x = 280 with width 60 widens the picture to 280 + 60 + 5 = 345. Controls at
    // negative positions don't extend it and are cut at the edge.
    long long right = panel.width(), bottom = panel.height();
    for (const auto &kept : panel.controls())
        if (kept->drawn) {
            right = std::max(right, static_cast<long long>(kept->x) + kept->width + kMargin);
            bottom = std::max(bottom, static_cast<long long>(kept->y) + kept->height + kMargin);
        }
    const int width = clampSide(right), height = clampSide(bottom + kPictureTitleHeight);
    Painter paint(width, height);
    // Covers the whole picture first; the panel's own area is painted over it afterwards, so this
    // colour remains where the picture outgrew the panel.
    paint.fill(0, 0, width, height, colours::kOutside);
    titleBar(paint, panel.title(), width);
    // From here on controls can use their panel coordinates unchanged.
    paint.translate(0, kPictureTitleHeight);
    paint.fill(0, 0, panel.width(), panel.height(), colours::kPanel);
    for (const auto &kept : panel.controls())
        if (kept->drawn)
            control(paint, panel, *kept);
    return paint.image();
}

RasterImage drawFormPanel(const FormPanelModel &panel) {
    const long long rows = static_cast<long long>(panel.controls().size());
    // Three controls give 24 + 10 + 66 = 100 pixels. From 185 controls on the height is capped at
    // 4096, and `formRows` stops after the 184 rows that fit.
    const int height = clampSide(kPictureTitleHeight + 2 * kMargin + rows * kFormRowHeight);
    Painter paint(kFormPictureWidth, height);
    paint.fill(0, 0, kFormPictureWidth, height, colours::kPanel);
    titleBar(paint, panel.title(), kFormPictureWidth);
    // The bottom limit is the picture's edge, not the lower margin; the height computed above
    // already leaves that margin free unless it was capped.
    formRows(paint, panel, 0, kPictureTitleHeight + kMargin, height, kFormPictureWidth, 170);
    return paint.image();
}

void writeClassicPanelPicture(const ClassicPanelModel &panel, const std::string &path) {
    writePng(drawClassicPanel(panel), path);
}

void writeFormPanelPicture(const FormPanelModel &panel, const std::string &path) {
    writePng(drawFormPanel(panel), path);
}

}  // namespace kestrano::headless

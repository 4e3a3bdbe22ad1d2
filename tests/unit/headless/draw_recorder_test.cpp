/*
 * Checks a recorder that hands out a C-style table of drawing functions and turns calls to it into
 * a list of records. A redraw is begun first, then an access is taken for one view and one item,
 * and its functions are called with the access's own dispData. Each record carries the view, the
 * item and the colour in effect, so the tests can read the list back by field, by view or as
 * printed text. Null pointers are counted as refused, and drawing of kinds the recorder does not
 * keep leaves no trace.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "headless/draw_recorder.h"
#include "headless/item_numbers.h"

using namespace kestrano::headless;

namespace {

// Makes four calls in a fixed order that the tests index into. The point comes before setColor to
// expose the starting colour, while the line and circle after it show the new one. The values are
// exact in binary, so they can be compared with plain equality.
void drawSample(const KhCustomObjectAccess *access) {
    float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    double a[3] = {1.0, 2.0, 3.0}, b[3] = {-1.0, 0.0, 0.25};
    access->point(access->dispData, a, KH_DRAW_WORLD);
    access->setColor(access->dispData, red);
    access->line(access->dispData, a, b, KH_DRAW_WORLD);
    access->circle(access->dispData, b, 0.5, KH_DRAW_WORLD);
}

}  // namespace

TEST(DrawRecorder, RecordsEveryCallWithTheColourInEffectItsViewAndItem) {
    DrawRecorder recorder;
    recorder.beginRedraw();
    const KhCustomObjectAccess *access = recorder.access(2, itemWithNumber(0x10000001u));
    EXPECT_EQ(access->view, 2);
    drawSample(access);

    const std::vector<DrawCall> &calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, DrawKind::Point);
    EXPECT_EQ(calls[0].color, (std::array<float, 4>{1, 1, 1, 1})) << "opaque white before any colour";
    EXPECT_EQ(calls[0].from, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(calls[1].kind, DrawKind::Color);
    EXPECT_EQ(calls[2].kind, DrawKind::Line);
    EXPECT_EQ(calls[2].color, (std::array<float, 4>{1, 0, 0, 0.5f}));
    EXPECT_EQ(calls[2].to, (std::array<double, 3>{-1, 0, 0.25}));
    EXPECT_EQ(calls[3].kind, DrawKind::Circle);
    EXPECT_EQ(calls[3].radius, 0.5);
    // View and item are not arguments of the drawing calls; they come from the access the calls
    // were made through.
    for (const DrawCall &call : calls) {
        EXPECT_EQ(call.view, 2);
        EXPECT_EQ(call.item, itemWithNumber(0x10000001u));
    }
    // The header counts the setColor call too, so one point, one colour, one line and one circle
    // make 4 calls.
    EXPECT_EQ(recorder.print(), "redraw 1: 4 calls\n"
                                "  view 2 item 0x10000001 point 1 2 3 rgba 1 1 1 1\n"
                                "  view 2 item 0x10000001 color rgba 1 0 0 0.5\n"
                                "  view 2 item 0x10000001 line 1 2 3 to -1 0 0.25 rgba 1 0 0 0.5\n"
                                "  view 2 item 0x10000001 circle -1 0 0.25 radius 0.5 rgba 1 0 0 0.5\n");
}

TEST(DrawRecorder, EachAccessStartsWhiteAndEachRedrawStartsEmpty) {
    DrawRecorder recorder;
    recorder.beginRedraw();
    drawSample(recorder.access(0, itemWithNumber(1)));
    // The next object must not inherit the previous one's colour.
    double p[3] = {0, 0, 0};
    // The second access differs in both view and item, so filtering by view must separate the four
    // sample calls from this single point.
    const KhCustomObjectAccess *second = recorder.access(1, itemWithNumber(2));
    second->point(second->dispData, p, KH_DRAW_WORLD);
    EXPECT_EQ(recorder.calls().back().color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(recorder.callsOfView(0).size(), 4u);
    ASSERT_EQ(recorder.callsOfView(1).size(), 1u);
    EXPECT_EQ(recorder.callsOfView(1)[0].item, itemWithNumber(2));

    recorder.beginRedraw();
    EXPECT_TRUE(recorder.calls().empty());
    // Beginning a redraw empties the list but not the counter, which stands at 2 after the second
    // call.
    EXPECT_EQ(recorder.redraws(), 2);
}

TEST(DrawRecorder, RefusesNullPointersAndKeepsOddValuesAsGiven) {
    DrawRecorder recorder;
    recorder.beginRedraw();
    const KhCustomObjectAccess *access = recorder.access(0, itemWithNumber(1));
    // Values that a sanity check might reject or alter: not a number, near the largest double, and
    // negative zero.
    double p[3] = {std::nan(""), 1e308, -0.0};
    access->setColor(access->dispData, nullptr);
    access->point(access->dispData, nullptr, KH_DRAW_WORLD);
    // One null end is enough to refuse the whole line, even though the other end is given.
    access->line(access->dispData, p, nullptr, KH_DRAW_WORLD);
    access->circle(access->dispData, nullptr, 1.0, KH_DRAW_WORLD);
    access->circle(access->dispData, p, -2.0, 7);
    // Four calls had a null pointer: the colour, the point, the line and the first circle. Only
    // the second circle is recorded, with its negative radius and its coordinate value 7
    // unchanged.
    EXPECT_EQ(recorder.refused(), 4u);
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_TRUE(std::isnan(recorder.calls()[0].from[0]));
    EXPECT_EQ(recorder.calls()[0].radius, -2.0);
    EXPECT_EQ(recorder.calls()[0].coordinates, 7);
    EXPECT_NE(recorder.print().find("4 refused"), std::string::npos);
}

TEST(DrawRecorder, TheDrawingItDoesNotRecordIsAcceptedAndLeftOut) {
    // A module may call any drawing function of the access: every one is there.
    DrawRecorder recorder;
    recorder.beginRedraw();
    const KhCustomObjectAccess *access = recorder.access(0, itemWithNumber(1));
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {1, 1, 0};
    double uv[2] = {0, 0};
    double corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The indices refer to rows of corners, so they have to stay within 0 to 2.
    unsigned int order[3] = {0, 1, 2};
    access->setPattern(access->dispData, 1);
    access->setTexture(access->dispData, 0, nullptr);
    access->setUvs(access->dispData, uv, uv, uv, uv);
    access->triangle(access->dispData, a, b, c, KH_DRAW_WORLD);
    access->quad(access->dispData, a, b, d, c, KH_DRAW_WORLD);
    access->text(access->dispData, a, "label", 0, KH_DRAW_WORLD);
    access->setCoordinateItem(access->dispData, itemWithNumber(1));
    access->polygon(access->dispData, 3, corners, KH_DRAW_WORLD);
    access->indexedPolygon(access->dispData, 3, order, corners, KH_DRAW_WORLD);
    access->setDrawMode(access->dispData, 0);
    access->disk(access->dispData, a, 1.0, KH_DRAW_WORLD);
    access->setPart(access->dispData, 0);
    // A recordable call at the end shows that the access still works after all the others, and
    // that this point is the only entry.
    access->point(access->dispData, d, KH_DRAW_WORLD);
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].kind, DrawKind::Point);
    // Left out is not the same as refused: the calls above do not count as errors, not even
    // setTexture with its null pointer.
    EXPECT_EQ(recorder.refused(), 0u);
}

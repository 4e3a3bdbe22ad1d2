/*
 * Records the drawing calls that a custom object makes through a table of C function pointers. The
 * table carries the recorder's address as host data, and each recording callback casts it back to
 * reach the recorder. access sets the view, item and starting colour; a callback then builds a
 * call from its arguments, and record stamps that shared state on it. One table and one state
 * serve all items, so an item must finish drawing before access is called for the next.
 */
#include "headless/draw_recorder.h"
#include "headless/item_numbers.h"

#include <charconv>
#include <cstdio>

namespace kestrano::headless {

namespace {

DrawRecorder &self(void *host) { return *static_cast<DrawRecorder *>(host); }

// Gives the shortest text that reads back as the same double, whatever the locale. Floats are
// widened first, so a colour part of 0.1f prints as 0.10000000149011612, while 0.5f prints as 0.5.
std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::string vector(const std::array<double, 3> &v) { return number(v[0]) + " " + number(v[1]) + " " + number(v[2]); }

// Takes the values out of the caller's array, which need not outlive the callback. The pointer
// must be non-null and lead to three doubles, so callers check it first.
std::array<double, 3> copy3(const double *v) { return {v[0], v[1], v[2]}; }

}  // namespace

std::string_view drawKindName(DrawKind kind) {
    switch (kind) {
    case DrawKind::Color: return "color";
    case DrawKind::Point: return "point";
    case DrawKind::Line: return "line";
    case DrawKind::Circle: return "circle";
    }
    return "?";
}

std::string DrawCall::print() const {
    char id[16];
    // Sixteen characters hold "0x", the eight hex digits of a 32-bit number and the terminator.
    std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(itemNumber(item)));
    std::string out = "view " + std::to_string(view) + " item " + id + " " + std::string(drawKindName(kind));
    switch (kind) {
    case DrawKind::Color: break;
    case DrawKind::Point: out += " " + vector(from); break;
    case DrawKind::Line: out += " " + vector(from) + " to " + vector(to); break;
    case DrawKind::Circle: out += " " + vector(from) + " radius " + number(radius); break;
    }
    // A position line that names no coordinates is therefore in world coordinates. A colour has no
    // position, so nothing is printed for it.
    if (kind != DrawKind::Color && coordinates != KH_DRAW_WORLD)
        out += " coordinates " + std::to_string(coordinates);
    out += " rgba";
    for (float c : color)
        out += " " + number(c);
    return out;
}

// The C calls of DrawRecorder's service records, each a named function.
struct DrawRecorderCalls {
    static void drawSetColor(void *host, float rgba[4]) {
        DrawRecorder &recorder = self(host);
        // A null colour leaves the previous one in effect for the calls that follow.
        if (!rgba) {
            ++recorder.refused_;
            return;
        }
        // Must be set before record, which copies color_ into the call; otherwise the entry would
        // show the old colour.
        recorder.color_ = {rgba[0], rgba[1], rgba[2], rgba[3]};
        DrawCall call;
        call.kind = DrawKind::Color;
        recorder.record(call);
    }

    static void drawPoint(void *host, double position[3], int coordinates) {
        DrawRecorder &recorder = self(host);
        if (!position) {
            ++recorder.refused_;
            return;
        }
        DrawCall call;
        call.kind = DrawKind::Point;
        call.from = copy3(position);
        call.coordinates = coordinates;
        recorder.record(call);
    }

    static void drawLine(void *host, double from[3], double to[3], int coordinates) {
        DrawRecorder &recorder = self(host);
        // One missing end refuses the whole line and counts once, even when both are null.
        if (!from || !to) {
            ++recorder.refused_;
            return;
        }
        DrawCall call;
        call.kind = DrawKind::Line;
        call.from = copy3(from);
        call.to = copy3(to);
        call.coordinates = coordinates;
        recorder.record(call);
    }

    static void drawCircle(void *host, double centre[3], double radius, int coordinates) {
        DrawRecorder &recorder = self(host);
        if (!centre) {
            ++recorder.refused_;
            return;
        }
        DrawCall call;
        call.kind = DrawKind::Circle;
        call.from = copy3(centre);
        // The radius is kept as given, so a negative or non-finite one reaches the log and the
        // printout.
        call.radius = radius;
        call.coordinates = coordinates;
        recorder.record(call);
    }

    // Drawing this host does not record: accepted and left out.
    static void ignoreInt(void *, int) {}
    static void ignoreUnsigned(void *, unsigned int) {}
    static void ignoreTexture(void *, int, unsigned char *) {}
    static void ignoreUvs(void *, double[2], double[2], double[2], double[2]) {}
    static void ignoreTriangle(void *, double[3], double[3], double[3], int) {}
    static void ignoreQuad(void *, double[3], double[3], double[3], double[3], int) {}
    static void ignoreText(void *, double[3], const char *, int, int) {}
    static void ignoreItem(void *, KhItemId) {}
    static void ignorePolygon(void *, unsigned int, double (*)[3], int) {}
    static void ignoreIndexed(void *, unsigned int, unsigned int *, double (*)[3], int) {}
    static void ignoreDisk(void *, double[3], double, int) {}
};

// Stores this in the table, so the recorder must stay at one address while a module draws. Calls
// that are not recorded still get a function that does nothing, so the module can make them
// without a null check.
DrawRecorder::DrawRecorder() {
    access_.dispData = this;
    access_.setColor = DrawRecorderCalls::drawSetColor;
    access_.point = DrawRecorderCalls::drawPoint;
    access_.line = DrawRecorderCalls::drawLine;
    access_.circle = DrawRecorderCalls::drawCircle;
    access_.setPattern = DrawRecorderCalls::ignoreInt;
    access_.setTexture = DrawRecorderCalls::ignoreTexture;
    access_.setUvs = DrawRecorderCalls::ignoreUvs;
    access_.triangle = DrawRecorderCalls::ignoreTriangle;
    access_.quad = DrawRecorderCalls::ignoreQuad;
    access_.text = DrawRecorderCalls::ignoreText;
    access_.setCoordinateItem = DrawRecorderCalls::ignoreItem;
    access_.polygon = DrawRecorderCalls::ignorePolygon;
    access_.indexedPolygon = DrawRecorderCalls::ignoreIndexed;
    access_.setDrawMode = DrawRecorderCalls::ignoreUnsigned;
    access_.disk = DrawRecorderCalls::ignoreDisk;
    access_.setPart = DrawRecorderCalls::ignoreUnsigned;
}

// The first redraw is number 1. The view, item and colour stay as they were until access sets them
// again.
void DrawRecorder::beginRedraw() {
    calls_.clear();
    refused_ = 0;
    ++redraws_;
}

const KhCustomObjectAccess *DrawRecorder::access(int view, KhItemId item) {
    view_ = view;
    item_ = item;
    // Without this reset, an item that sets no colour would be logged with the last colour of the
    // item before it.
    color_ = {1.0f, 1.0f, 1.0f, 1.0f};
    // The module reads the view from the record, while view_ is what the logged calls get; both
    // must agree.
    access_.view = view;
    return &access_;
}

// Overwrites view, item and colour, so callbacks leave those fields at their defaults.
void DrawRecorder::record(DrawCall call) {
    call.view = view_;
    call.item = item_;
    call.color = color_;
    calls_.push_back(call);
}

// Returns copies, which stay valid after the next redraw clears calls_.
std::vector<DrawCall> DrawRecorder::callsOfView(int view) const {
    std::vector<DrawCall> out;
    for (const DrawCall &call : calls_)
        if (call.view == view)
            out.push_back(call);
    return out;
}

// Two recorded calls and one null position in the first redraw give the heading "redraw 1: 2
// calls, 1 refused". Colour changes count as calls.
std::string DrawRecorder::print() const {
    std::string out = "redraw " + std::to_string(redraws_) + ": " + std::to_string(calls_.size()) + " calls";
    if (refused_)
        out += ", " + std::to_string(refused_) + " refused";
    out += "\n";
    for (const DrawCall &call : calls_)
        out += "  " + call.print() + "\n";
    return out;
}

}  // namespace kestrano::headless

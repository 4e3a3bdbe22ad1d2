// Custom-object drawing: the access record handed to a custom object's evaluate,
// and every call it makes during a viewport redraw, kept for tests and snapshots.
#ifndef KESTRANO_HEADLESS_DRAW_RECORDER_H
#define KESTRANO_HEADLESS_DRAW_RECORDER_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/custom_draw.h"
#include "hostapi/scene.h"

namespace kestrano::headless {

enum class DrawKind { Color, Point, Line, Circle };

std::string_view drawKindName(DrawKind kind);

/// One drawing call as the module made it (values untouched, even when not
/// finite). `color` is the colour in effect for the call: the one set by a
/// Color call, or for the others the last colour set in that view's drawing by
/// the same item (opaque white before any).
struct DrawCall {
    DrawKind kind = DrawKind::Point;
    int view = 0;
    KhItemId item = KH_NO_ITEM;
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Point position, line start or circle centre.
    std::array<double, 3> from{};
    /// Line end.
    std::array<double, 3> to{};
    double radius = 0.0;
    /// KH_DRAW_ coordinate system the module named.
    int coordinates = KH_DRAW_WORLD;

    /// One line: `view V item 0xID KIND values... rgba R G B A`.
    std::string print() const;
};

/// Records the drawing of one redraw at a time. A redraw is begun, then each
/// custom object draws through the access of its view and item, then the
/// calls stay until the next redraw begins.
///
/// Calls with a null position or colour pointer are not recorded (a real host
/// would crash; this one notes them in `refused()`).
struct DrawRecorderCalls;

class DrawRecorder {
public:
    DrawRecorder();
    DrawRecorder(const DrawRecorder &) = delete;
    DrawRecorder &operator=(const DrawRecorder &) = delete;

    /// Forgets the previous redraw's calls and counts a new redraw.
    void beginRedraw();
    /// The access for one custom object's evaluate in one view, valid until the
    /// next access() or beginRedraw(). The colour starts opaque white.
    const KhCustomObjectAccess *access(int view, KhItemId item);

    /// Redraws begun so far.
    int redraws() const { return redraws_; }
    /// Every call of the current redraw, in the order made.
    const std::vector<DrawCall> &calls() const { return calls_; }
    /// The calls of one view, in order.
    std::vector<DrawCall> callsOfView(int view) const;
    /// Calls refused for a null pointer in the current redraw.
    std::size_t refused() const { return refused_; }

    /// `redraw N: C calls` then one line per call.
    std::string print() const;

private:
    friend struct DrawRecorderCalls;
    void record(DrawCall call);

    KhCustomObjectAccess access_{};
    std::vector<DrawCall> calls_;
    std::array<float, 4> color_{1.0f, 1.0f, 1.0f, 1.0f};
    int view_ = 0;
    KhItemId item_ = KH_NO_ITEM;
    int redraws_ = 0;
    std::size_t refused_ = 0;
};

}  // namespace kestrano::headless

#endif

// A viewport's recorded drawing turned into pixels: an orthographic view along
// a chosen direction, framed to fit everything drawn.
#ifndef KESTRANO_HEADLESS_VIEWPORT_RASTER_H
#define KESTRANO_HEADLESS_VIEWPORT_RASTER_H

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/draw_recorder.h"

namespace kestrano::headless {

/// Where the view looks from. World axes: x right, y up, z forward (away from
/// the front view's eye).
///   Front: along +z, x right, y up.   Top: along −y, x right, z up.
///   Right: along −x, z right, y up.   Perspective: a fixed three-quarter view
///   from the front, right and above (still orthographic).
enum class ViewDirection { Front, Top, Right, Perspective };

/// "front", "top", "right" or "perspective"; nullopt otherwise.
std::optional<ViewDirection> parseViewDirection(std::string_view text);
std::string_view viewDirectionName(ViewDirection direction);

struct RasterOptions {
    int width = 640;
    int height = 480;
    ViewDirection direction = ViewDirection::Perspective;
    /// Pixels kept free on every side of the drawn extent.
    int margin = 24;
    /// Points are square dots of this side in pixels.
    int pointSize = 3;
    std::array<std::uint8_t, 3> background{48, 48, 48};
    /// The host viewport's guides (viewport_guides.h) around the drawing, the
    /// label giving `frame`; off, the drawing stands alone.
    bool guides = false;
    int frame = 0;
};

/// Eight-bit RGB pixels, rows top to bottom.
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<std::uint8_t, 3> pixel(int x, int y) const;
};

/// Where world positions land: pixel = centre + (p·right − s0, −(p·up − t0)) × scale.
struct ViewFraming {
    std::array<double, 3> right{};
    std::array<double, 3> up{};
    double s0 = 0.0, t0 = 0.0;
    double scale = 1.0;
    double centreX = 0.0, centreY = 0.0;

    /// Pixel coordinates (x right, y down; pixel (i, j) covers [i, i+1) × [j, j+1)).
    std::array<double, 2> project(const std::array<double, 3> &world) const;
};

/// The framing that fits every world-coordinate call with finite values into
/// the image inside the margins, centred; circles count with their radius
/// (they are drawn as rings facing the view).
ViewFraming frameCalls(const std::vector<DrawCall> &calls, const RasterOptions &options);

/// Draws the calls in order over the background with "over" blending by
/// alpha: points as dots, lines one pixel wide, circles as rings. Colour
/// channels are clamped to 0..1 (not finite: 0); calls with values that are
/// not finite, a negative radius or coordinates other than KH_DRAW_WORLD are
/// skipped. Width and height are clamped to 1..8192. Deterministic.
RasterImage rasterise(const std::vector<DrawCall> &calls, const RasterOptions &options);

}  // namespace kestrano::headless

#endif

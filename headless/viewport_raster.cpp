/*
 * Draws recorded calls into an RGB image with an orthographic view fitted to their extent. The
 * framing picks the view's right and up axes, measures the drawable calls along them and derives
 * one scale and centre, which then map every world point to pixels. Painting goes in layers
 * without any depth test: background, guides under the scene, the calls in their given order,
 * guides over it, then text. Each layer ends in the canvas's blend, which drops pixels outside the
 * image. Framing and drawing share one test for what is drawable and must clamp the image size
 * alike.
 */
#include "headless/viewport_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "headless/bitmap_font.h"
#include "headless/viewport_guides.h"

namespace kestrano::headless {

namespace {

using Vec3 = std::array<double, 3>;

// Bounds each side of the image, and so the pixel buffer to 8192 * 8192 * 3 = 201,326,592 bytes.
constexpr int kMaxSide = 8192;

double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The vector must not be zero: dividing by a zero length would give NaN components.
Vec3 normalised(const Vec3 &v) {
    double length = std::sqrt(dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

bool finite(const Vec3 &v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Whether the raster draws the call at all; framing uses the same test.
bool drawable(const DrawCall &call) {
    // A colour call draws nothing by itself, and only world coordinates can go through the view's
    // projection. A non-finite point would spoil the extent of the whole picture.
    if (call.kind == DrawKind::Color || call.coordinates != KH_DRAW_WORLD || !finite(call.from))
        return false;
    if (call.kind == DrawKind::Line)
        return finite(call.to);
    if (call.kind == DrawKind::Circle)
        return std::isfinite(call.radius) && call.radius >= 0.0;
    return true;
}

// Right and up of the view, from its direction and an up hint; right = hint × direction
// keeps x to the right in the front view.
void basis(ViewDirection direction, Vec3 &right, Vec3 &up) {
    // These starting values are the front view: right is +X and up is +Y. The top view gets +X and
    // +Z, the right view +Z and +Y. The hint must never be parallel to the direction, or the cross
    // product would vanish.
    Vec3 along{0, 0, 1}, hint{0, 1, 0};
    switch (direction) {
    case ViewDirection::Front: break;
    case ViewDirection::Top:
        along = {0, -1, 0};
        hint = {0, 0, 1};
        break;
    case ViewDirection::Right: along = {-1, 0, 0}; break;
    case ViewDirection::Perspective: along = normalised({-1, -0.8, 1}); break;
    }
    right = normalised(cross(hint, along));
    // Needs no normalising, since both factors are perpendicular and of unit length.
    up = cross(along, right);
}

struct Canvas {
    RasterImage &image;

    void blend(long x, long y, const std::array<double, 4> &color) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return;
        std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
        for (int c = 0; c < 3; ++c) {
            double under = image.rgb[at + c] / 255.0;
            // Mixes by the colour's alpha: white at alpha 0.5 over black gives 0.5, stored as 128.
            double over = color[static_cast<std::size_t>(c)] * color[3] + under * (1.0 - color[3]);
            image.rgb[at + c] = static_cast<std::uint8_t>(std::lround(std::clamp(over, 0.0, 1.0) * 255.0));
        }
    }

    bool inside(double x, double y, double slack) const {
        return x >= -slack && y >= -slack && x <= image.width + slack && y <= image.height + slack;
    }

    void dot(double x, double y, int size, const std::array<double, 4> &color) {
        // Besides saving work, this keeps the casts to long below within range for far-off points.
        if (!inside(x, y, size))
            return;
        // Centres the square on the point: size 4 at x = 10 covers pixels 8 to 11, size 3 at x =
        // 10.5 covers 9 to 11.
        long first = static_cast<long>(std::floor(x - size / 2.0 + 0.5));
        long top = static_cast<long>(std::floor(y - size / 2.0 + 0.5));
        for (long j = top; j < top + size; ++j)
            for (long i = first; i < first + size; ++i)
                blend(i, j, color);
    }

    // One pixel wide, each pixel blended once; clipped first so that the step
    // count stays bounded by the image whatever the ends are.
    void line(double x0, double y0, double x1, double y1, const std::array<double, 4> &color) {
        // The part of the line kept runs from t0 to t1, as fractions of its length. Each clip
        // against one side of the image, widened by a pixel, raises t0 where the line enters (p <
        // 0) or lowers t1 where it leaves. From x = -101 to 99, the left side at -1 gives t0 = 100
        // / 200 = 0.5.
        double t0 = 0.0, t1 = 1.0;
        double dx = x1 - x0, dy = y1 - y0;
        const double lo = -1.0, hiX = image.width + 1.0, hiY = image.height + 1.0;
        auto clip = [&](double p, double q) {
            // A line parallel to this side is either wholly within it or wholly beyond it.
            if (p == 0.0)
                return q >= 0.0;
            double r = q / p;
            if (p < 0.0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clip(-dx, x0 - lo) || !clip(dx, hiX - x0) || !clip(-dy, y0 - lo) || !clip(dy, hiY - y0))
            return;
        double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
        // One step per pixel along the longer axis, so neighbouring samples leave no gap. A line
        // of no length has zero steps and still draws its one pixel.
        long steps = static_cast<long>(std::ceil(std::max(std::abs(bx - ax), std::abs(by - ay))));
        long lastX = std::numeric_limits<long>::min(), lastY = lastX;
        for (long k = 0; k <= steps; ++k) {
            // Multiplied before divided: k / steps rounded first put 116 of 0..200 at
            // 115.99..., leaving a hole in the line.
            const double along = static_cast<double>(k), count = static_cast<double>(steps ? steps : 1);
            long px = static_cast<long>(std::floor(ax + (bx - ax) * along / count));
            long py = static_cast<long>(std::floor(ay + (by - ay) * along / count));
            if (px == lastX && py == lastY)
                continue;
            blend(px, py, color);
            lastX = px;
            lastY = py;
        }
    }

    void ring(double cx, double cy, double radius, const std::array<double, 4> &color) {
        if (radius < 0.5) {
            dot(cx, cy, 1, color);
            return;
        }
        // Far outside the image a ring shows nothing; its segments are clipped anyway.
        if (!inside(cx, cy, radius + 1.0))
            return;
        // About one segment per two pixels of circumference: radius 10 gives 31.4, rounded up to
        // 32. The lower limit keeps small rings round, the upper one bounds the work for huge
        // ones.
        int segments = static_cast<int>(std::clamp(std::ceil(2.0 * std::numbers::pi * radius / 2.0), 16.0, 4096.0));
        double px = cx + radius, py = cy;
        for (int k = 1; k <= segments; ++k) {
            double a = 2.0 * std::numbers::pi * k / segments;
            // The sine is subtracted because image rows count downwards.
            double qx = cx + radius * std::cos(a), qy = cy - radius * std::sin(a);
            line(px, py, qx, qy, color);
            px = qx;
            py = qy;
        }
    }
};

std::array<double, 4> colorOf(const DrawCall &call) {
    std::array<double, 4> out{};
    // A component that is not finite counts as 0; for the alpha that makes the call invisible.
    for (std::size_t c = 0; c < 4; ++c)
        out[c] = std::isfinite(call.color[c]) ? std::clamp(static_cast<double>(call.color[c]), 0.0, 1.0) : 0.0;
    return out;
}

}  // namespace

// Matches the exact lower-case names that viewDirectionName gives. A new direction has to be added
// to this list as well as to that switch.
std::optional<ViewDirection> parseViewDirection(std::string_view text) {
    for (ViewDirection direction :
         {ViewDirection::Front, ViewDirection::Top, ViewDirection::Right, ViewDirection::Perspective})
        if (text == viewDirectionName(direction))
            return direction;
    return std::nullopt;
}

std::string_view viewDirectionName(ViewDirection direction) {
    switch (direction) {
    case ViewDirection::Front: return "front";
    case ViewDirection::Top: return "top";
    case ViewDirection::Right: return "right";
    case ViewDirection::Perspective: return "perspective";
    }
    return "?";
}

std::array<std::uint8_t, 3> RasterImage::pixel(int x, int y) const {
    // Outside the image the answer is black, which a caller cannot tell from a black pixel.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {0, 0, 0};
    std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

std::array<double, 2> ViewFraming::project(const std::array<double, 3> &world) const {
    // The point at (s0, t0) lands on the image's centre. With centreX 100, s0 5 and scale 10, a
    // point at 7 along right lands at x = 120.
    return {centreX + (dot(world, right) - s0) * scale, centreY - (dot(world, up) - t0) * scale};
}

ViewFraming frameCalls(const std::vector<DrawCall> &calls, const RasterOptions &options) {
    ViewFraming framing;
    basis(options.direction, framing.right, framing.up);
    int width = std::clamp(options.width, 1, kMaxSide), height = std::clamp(options.height, 1, kMaxSide);
    framing.centreX = width / 2.0;
    framing.centreY = height / 2.0;

    constexpr double inf = std::numeric_limits<double>::infinity();
    // The extent starts inverted, so it is still inverted after the loop when no call was
    // drawable.
    double sMin = inf, sMax = -inf, tMin = inf, tMax = -inf;
    auto include = [&](const Vec3 &p, double radius) {
        double s = dot(p, framing.right), t = dot(p, framing.up);
        // A circle faces the viewer in every view, so its radius widens the extent equally both
        // ways.
        sMin = std::min(sMin, s - radius);
        sMax = std::max(sMax, s + radius);
        tMin = std::min(tMin, t - radius);
        tMax = std::max(tMax, t + radius);
    };
    for (const DrawCall &call : calls) {
        if (!drawable(call))
            continue;
        include(call.from, call.kind == DrawKind::Circle ? call.radius : 0.0);
        if (call.kind == DrawKind::Line)
            include(call.to, 0.0);
    }
    if (sMin > sMax)
        return framing;
    // Halved before adding, so that two very large bounds do not overflow.
    framing.s0 = sMin / 2.0 + sMax / 2.0;
    framing.t0 = tMin / 2.0 + tMax / 2.0;
    // Keep one pixel more than the margin so that a dot on the edge of the extent stays whole.
    int margin = std::clamp(options.margin, 0, std::min(width, height) / 2);
    // Half a point's size plus that pixel. With width 200, margin 10 and point size 4, the slack
    // is 3 and 200 - 26 = 174 pixels remain; a span of 17.4 then gives scale 10.
    double slack = std::max(options.pointSize, 1) / 2.0 + 1.0;
    double availableX = std::max(width - 2.0 * (margin + slack), 1.0);
    double availableY = std::max(height - 2.0 * (margin + slack), 1.0);
    double spanS = sMax - sMin, spanT = tMax - tMin;
    // The smaller of the two scales wins, so both spans fit and proportions are kept.
    double scale = inf;
    if (spanS > 0.0)
        scale = std::min(scale, availableX / spanS);
    if (spanT > 0.0)
        scale = std::min(scale, availableY / spanT);
    // A single spot has no extent: any scale frames it; an extent too wide for
    // doubles collapses to the centre rather than overflowing.
    framing.scale = std::isfinite(scale) ? scale : 1.0;
    return framing;
}

RasterImage rasterise(const std::vector<DrawCall> &calls, const RasterOptions &options) {
    RasterImage image;
    // The same limits as in frameCalls, so that the framing's centre is this image's centre.
    image.width = std::clamp(options.width, 1, kMaxSide);
    image.height = std::clamp(options.height, 1, kMaxSide);
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    for (std::size_t at = 0; at < image.rgb.size(); at += 3)
        for (std::size_t c = 0; c < 3; ++c)
            image.rgb[at + c] = options.background[c];

    ViewFraming framing = frameCalls(calls, options);
    Canvas canvas{image};
    ViewportGuides guides;
    if (options.guides)
        guides = viewportGuides(framing, options, image.width, image.height, options.frame);
    for (const GuideLine &line : guides.under)
        canvas.line(line.from[0], line.from[1], line.to[0], line.to[1], line.color);
    int pointSize = std::clamp(options.pointSize, 1, 64);
    for (const DrawCall &call : calls) {
        if (!drawable(call))
            continue;
        std::array<double, 4> color = colorOf(call);
        auto [x, y] = framing.project(call.from);
        // Finite world coordinates can still overflow when projected.
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        switch (call.kind) {
        case DrawKind::Point: canvas.dot(x, y, pointSize, color); break;
        case DrawKind::Line: {
            auto [x1, y1] = framing.project(call.to);
            if (std::isfinite(x1) && std::isfinite(y1))
                canvas.line(x, y, x1, y1, color);
            break;
        }
        case DrawKind::Circle: {
            double radius = call.radius * framing.scale;
            if (std::isfinite(radius))
                canvas.ring(x, y, radius, color);
            break;
        }
        // Already filtered out by drawable; the case only completes the switch.
        case DrawKind::Color: break;
        }
    }
    for (const GuideLine &line : guides.over)
        canvas.line(line.from[0], line.from[1], line.to[0], line.to[1], line.color);
    for (const GuideText &text : guides.text)
        for (const auto &[x, y] : bitmap_font::litPixels(text.text, text.x, text.y, text.scale))
            canvas.blend(x, y, text.color);
    return image;
}

}  // namespace kestrano::headless

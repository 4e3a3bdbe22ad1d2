#include "headless/viewport_guides.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "headless/bitmap_font.h"

namespace kestrano::headless {

namespace {

using Vec3 = std::array<double, 3>;

constexpr double kMinGridPixels = 24.0;
// More lines than this would be a wash of grey, not a grid.
constexpr long kMaxGridLines = 512;
constexpr double kTriadPixels = 22.0;

double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 scaled(const Vec3 &v, double k) { return {v[0] * k, v[1] * k, v[2] * k}; }
Vec3 plus(const Vec3 &a, const Vec3 &b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

const Vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const GuideColor kAxisColors[3] = {kAxisXColor, kAxisYColor, kAxisZColor};
const char *const kAxisNames[3] = {"X", "Y", "Z"};

// The grid's two world axes (indices into kAxes): the view's plane, or the ground.
std::array<int, 2> gridAxes(ViewDirection direction) {
    switch (direction) {
    case ViewDirection::Front: return {0, 1};
    case ViewDirection::Right: return {2, 1};
    case ViewDirection::Top:
    case ViewDirection::Perspective: break;
    }
    return {0, 2};
}

// The smallest of 1, 2, 5 times a power of ten that is at least `least`.
double niceStep(double least) {
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (double k : {1.0, 2.0, 5.0, 10.0})
        if (k * power >= least)
            return k * power;
    return 10.0 * power;
}

void addGrid(ViewportGuides &guides, const ViewFraming &framing, ViewDirection direction, int width, int height) {
    const std::array<int, 2> axes = gridAxes(direction);
    const Vec3 &a = kAxes[axes[0]], &b = kAxes[axes[1]];
    const Vec3 normal = cross(a, b);
    const Vec3 along = cross(framing.right, framing.up);
    const double facing = dot(normal, along);
    if (std::abs(facing) < 1e-6 || !(framing.scale > 0.0) || !std::isfinite(framing.scale))
        return;

    // The image's corners carried along the view onto the grid's plane bound what shows of it.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double uMin = inf, uMax = -inf, vMin = inf, vMax = -inf;
    for (double px : {0.0, static_cast<double>(width)})
        for (double py : {0.0, static_cast<double>(height)}) {
            double s = (px - framing.centreX) / framing.scale + framing.s0;
            double t = -(py - framing.centreY) / framing.scale + framing.t0;
            Vec3 onView = plus(scaled(framing.right, s), scaled(framing.up, t));
            Vec3 onPlane = plus(onView, scaled(along, -dot(normal, onView) / facing));
            uMin = std::min(uMin, dot(onPlane, a));
            uMax = std::max(uMax, dot(onPlane, a));
            vMin = std::min(vMin, dot(onPlane, b));
            vMax = std::max(vMax, dot(onPlane, b));
        }
    // A unit step along each grid axis, in pixels: the shorter sets the spacing.
    auto pixels = [&](const Vec3 &axis) {
        return std::hypot(dot(axis, framing.right), dot(axis, framing.up)) * framing.scale;
    };
    double shortest = std::min(pixels(a), pixels(b));
    if (!(shortest > 0.0) || !std::isfinite(uMin + uMax + vMin + vMax))
        return;
    double step = niceStep(kMinGridPixels / shortest);
    if (!std::isfinite(step) || step <= 0.0 || (uMax - uMin) / step > kMaxGridLines ||
        (vMax - vMin) / step > kMaxGridLines)
        return;
    // Far from the origin the line numbers would not fit a long, nor the lines a double's precision.
    constexpr double kFarthestLine = 1e15;
    for (double bound : {uMin, uMax, vMin, vMax})
        if (std::abs(bound / step) > kFarthestLine)
            return;

    auto project = [&](double u, double v) { return framing.project(plus(scaled(a, u), scaled(b, v))); };
    std::vector<GuideLine> axisLines;
    for (long k = static_cast<long>(std::ceil(uMin / step)); k <= static_cast<long>(std::floor(uMax / step)); ++k) {
        GuideLine line{project(k * step, vMin), project(k * step, vMax), k ? kGridColor : kAxisColors[axes[1]]};
        (k ? guides.under : axisLines).push_back(line);
    }
    for (long k = static_cast<long>(std::ceil(vMin / step)); k <= static_cast<long>(std::floor(vMax / step)); ++k) {
        GuideLine line{project(uMin, k * step), project(uMax, k * step), k ? kGridColor : kAxisColors[axes[0]]};
        (k ? guides.under : axisLines).push_back(line);
    }
    // The axes go over the grid lines they cross.
    guides.under.insert(guides.under.end(), axisLines.begin(), axisLines.end());
}

void addTriad(ViewportGuides &guides, const ViewFraming &framing, int height, int scale) {
    const double ox = 12.0 + kTriadPixels, oy = height - 12.0 - kTriadPixels;
    for (int i = 0; i < 3; ++i) {
        double dx = dot(kAxes[i], framing.right), dy = -dot(kAxes[i], framing.up);
        // An axis pointing at the eye has no length to show.
        if (std::hypot(dx, dy) < 0.1)
            continue;
        std::array<double, 2> end{ox + dx * kTriadPixels, oy + dy * kTriadPixels};
        guides.over.push_back({{ox, oy}, end, kAxisColors[i]});
        const int glyphW = bitmap_font::kGlyphWidth * scale, glyphH = bitmap_font::kGlyphHeight * scale;
        const int lx = static_cast<int>(std::lround(end[0] + dx * (glyphW / 2.0 + 2.0) - glyphW / 2.0));
        const int ly = static_cast<int>(std::lround(end[1] + dy * (glyphH / 2.0 + 2.0) - glyphH / 2.0));
        guides.text.push_back({kAxisNames[i], lx, ly, scale, kAxisColors[i]});
    }
}

}  // namespace

std::string viewTitle(ViewDirection direction) {
    switch (direction) {
    case ViewDirection::Front: return "Front";
    case ViewDirection::Top: return "Top";
    case ViewDirection::Right: return "Right";
    case ViewDirection::Perspective: return "Perspective";
    }
    return "View";
}

ViewportGuides viewportGuides(const ViewFraming &framing, const RasterOptions &options, int width, int height,
                              int frame) {
    ViewportGuides guides;
    addGrid(guides, framing, options.direction, width, height);
    // Readable at the host's usual sizes, and still inside a small picture.
    const int scale = width >= 480 && height >= 360 ? 2 : 1;
    guides.text.push_back(
        {viewTitle(options.direction) + "  Frame " + std::to_string(frame), 6, 6, scale, kLabelColor});
    addTriad(guides, framing, height, scale);
    return guides;
}

}  // namespace kestrano::headless

// What the host's viewport shows besides the scene: a grid with the axes
// through the origin under the drawing, and over it the view's name with the
// frame number in the top-left corner and an axis triad in the bottom-left one.
#ifndef KESTRANO_HEADLESS_VIEWPORT_GUIDES_H
#define KESTRANO_HEADLESS_VIEWPORT_GUIDES_H

#include <array>
#include <string>
#include <vector>

#include "headless/viewport_raster.h"

namespace kestrano::headless {

using GuideColor = std::array<double, 4>;

inline constexpr GuideColor kGridColor{0.36, 0.36, 0.36, 1.0};
inline constexpr GuideColor kAxisXColor{0.85, 0.25, 0.25, 1.0};
inline constexpr GuideColor kAxisYColor{0.3, 0.75, 0.3, 1.0};
inline constexpr GuideColor kAxisZColor{0.3, 0.45, 0.95, 1.0};
inline constexpr GuideColor kLabelColor{0.86, 0.86, 0.86, 1.0};

/// A line in pixel coordinates.
struct GuideLine {
    std::array<double, 2> from{}, to{};
    GuideColor color{};
};

/// Text in the bitmap font, its top-left corner at a pixel.
struct GuideText {
    std::string text;
    int x = 0, y = 0, scale = 1;
    GuideColor color{};
};

struct ViewportGuides {
    /// Drawn before the scene: grid lines, then the two axes lying in the grid.
    std::vector<GuideLine> under;
    /// Drawn after it: the triad's axes.
    std::vector<GuideLine> over;
    /// The corner label, then the triad's letters.
    std::vector<GuideText> text;
};

/// "Front", "Top", "Right" or "Perspective", as the host names its views.
std::string viewTitle(ViewDirection direction);

/// The grid lies in the view's own plane for the front, top and right views
/// and on the ground (y = 0) for the perspective view, as the host lays it
/// out; its spacing is 1, 2 or 5 times a power of ten, at least 24 pixels on
/// screen. The label reads "VIEW  FRAME N". Every line ends inside the image
/// or close to it.
ViewportGuides viewportGuides(const ViewFraming &framing, const RasterOptions &options, int width, int height,
                              int frame);

}  // namespace kestrano::headless

#endif

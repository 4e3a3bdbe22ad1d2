// Pictures of open panels as an artist would see them: a classic panel with
// its controls where the module placed them, a form panel one row per
// control, labels and values in a real font, written as PNG files.
#ifndef KESTRANO_HEADLESS_PANEL_PICTURE_H
#define KESTRANO_HEADLESS_PANEL_PICTURE_H

#include <array>
#include <cstdint>
#include <string>

#include "headless/viewport_raster.h"

namespace kestrano::headless {

class ClassicPanelModel;
class FormPanelModel;

/// Whether this build of the host draws panel pictures; one that does not
/// throws HostError saying so from every function below.
bool panelPicturesAvailable();

/// The colours of a picture, for the eye and for tests that look at pixels.
namespace picture_colours {
using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb kTitleBar{38, 40, 46};
constexpr Rgb kPanel{72, 74, 80};
/// Beyond the panel's own size, where the module placed controls past its edge.
constexpr Rgb kOutside{30, 30, 32};
constexpr Rgb kFace{96, 99, 107};
constexpr Rgb kField{46, 47, 52};
constexpr Rgb kSelected{58, 96, 150};
constexpr Rgb kText{232, 232, 232};
constexpr Rgb kDimText{140, 141, 146};
}  // namespace picture_colours

/// A title bar of this height stands above the panel's own pixels: a control
/// at panel (x, y) is drawn at picture (x, y + kPictureTitleHeight).
constexpr int kPictureTitleHeight = 24;
/// A form panel's picture: this wide, one row of panel_metrics::kFormRowHeight
/// per control below the title bar, a margin above and below.
constexpr int kFormPictureWidth = 460;

/// The classic panel with its drawn controls (erased ones leave the panel
/// bare); the picture grows past the panel's size to show controls placed
/// beyond it, at most 4096 pixels a side.
RasterImage drawClassicPanel(const ClassicPanelModel &panel);
RasterImage drawFormPanel(const FormPanelModel &panel);

/// The pictures above as PNG files (see writePng); HostError names the file
/// when it cannot be written.
void writeClassicPanelPicture(const ClassicPanelModel &panel, const std::string &path);
void writeFormPanelPicture(const FormPanelModel &panel, const std::string &path);

}  // namespace kestrano::headless

#endif

// Viewport snapshots: a rasterised redraw written as a PNG file.
#ifndef KESTRANO_HEADLESS_SNAPSHOT_PNG_H
#define KESTRANO_HEADLESS_SNAPSHOT_PNG_H

#include <string>
#include <vector>

#include "headless/draw_recorder.h"
#include "headless/viewport_raster.h"

namespace kestrano::headless {

/// Whether this build of the host can write PNG files (a build without the
/// PNG library throws HostError from writePng).
bool pngAvailable();

/// Writes the image as an 8-bit RGB PNG, replacing the file; throws HostError
/// naming the file when it cannot be written. The bytes depend on the pixels only.
void writePng(const RasterImage &image, const std::string &path);

/// Rasterises the calls (see rasterise) and writes them with writePng.
void writeSnapshot(const std::vector<DrawCall> &calls, const std::string &path, const RasterOptions &options = {});

}  // namespace kestrano::headless

#endif

/*
 * Checks an RGB image and hands it to libpng's simplified write API, turning failures into
 * HostError. Builds without libpng still compile these functions, but writing throws.
 */
#include "headless/snapshot_png.h"

#include "headless/host_error.h"

#ifdef KESTRANO_HAVE_PNG
#include <png.h>
#endif

namespace kestrano::headless {

bool pngAvailable() {
#ifdef KESTRANO_HAVE_PNG
    return true;
#else
    return false;
#endif
}

void writePng(const RasterImage &image, const std::string &path) {
    // Three bytes per pixel, without row padding: a 4 by 2 image needs exactly 24. Widening before
    // multiplying keeps large sizes from overflowing int.
    if (image.width < 1 || image.height < 1 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        throw HostError("cannot write " + path + ": the image has no pixels or the wrong number of them.");
#ifdef KESTRANO_HAVE_PNG
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The zeros mean no conversion to 8 bits and a row stride that libpng works out from the
    // width.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
        // The message is copied out before the image is freed.
        std::string reason = png.message[0] ? png.message : "unknown error";
        png_image_free(&png);
        throw HostError("cannot write " + path + ": " + reason + ".");
    }
#else
    throw HostError("cannot write " + path + ": this build of the host has no PNG library.");
#endif
}

void writeSnapshot(const std::vector<DrawCall> &calls, const std::string &path, const RasterOptions &options) {
    writePng(rasterise(calls, options), path);
}

}  // namespace kestrano::headless

// What a render pass recorded of each object at each rendered time.
#ifndef KESTRANO_HEADLESS_RENDER_PASS_H
#define KESTRANO_HEADLESS_RENDER_PASS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrano::headless {

struct RenderedObject {
    int frame = 0;
    double time = 0.0;
    std::string object;
    /// The file the object's geometry came from; "" for a null.
    std::string file;
    /// The points after displacement, in point order.
    std::vector<std::array<double, 3>> points;

    /// FNV-1a over the points' coordinates as 32-bit floats.
    std::uint64_t digest() const;
};

/// `{"frame", "time", "object", "file", "points"}` on one line.
std::string renderedJson(const RenderedObject &rendered);

}  // namespace kestrano::headless

#endif

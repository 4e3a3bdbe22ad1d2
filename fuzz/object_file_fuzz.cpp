// The host's own object file reader over arbitrary bytes. A file either reads
// or is refused with the host's error; what reads names only points,
// polygons and tags it holds, and is read back the same after the host's
// writer has written it.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "headless/host_error.h"
#include "headless/object_file.h"

namespace {

using namespace kestrano::headless;

// Parses the input, writes the resulting geometry with objectFileBytes, parses that and compares
// the two geometries. checkHeld runs on both, so indices are known to be in range before and after
// the round trip. Points are compared by their bits, which lets NaN coordinates match, while
// vertex maps are compared by type, name and number of entries.
bool sameBits(const std::array<float, 3> &a, const std::array<float, 3> &b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Each corner and each mapped point must index an existing point, and each map entry must have
// exactly as many values as the map's dimension.
void checkHeld(const ObjectGeometry &g) {
    for (std::size_t i = 0; i < g.polygons.size(); ++i)
        for (std::uint32_t corner : g.polygons.corners(i))
            KESTRANO_FUZZ_CHECK(corner < g.points.size());
    for (const VertexMapModel &map : g.vmaps) {
        KESTRANO_FUZZ_CHECK(map.type.size() == 4);
        for (const auto &[point, values] : map.values) {
            KESTRANO_FUZZ_CHECK(point < g.points.size());
            KESTRANO_FUZZ_CHECK(values.size() == static_cast<std::size_t>(map.dimension));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    ObjectGeometry g;
    // HostError is the only exception taken as a refusal; any other type leaves this function
    // uncaught.
    try {
        g = parseObjectFile(std::span<const unsigned char>(data, size), "fuzz.lwo");
    } catch (const HostError &error) {
        KESTRANO_FUZZ_CHECK(std::strlen(error.what()) > 0);
        return 0;
    }
    KESTRANO_FUZZ_CHECK(size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "LWO2", 4) == 0);
    KESTRANO_FUZZ_CHECK(12 * g.points.size() <= size);
    checkHeld(g);

    const std::vector<unsigned char> written = objectFileBytes(g);
    ObjectGeometry back;
    try {
        back = parseObjectFile(written, "fuzz.lwo");
    } catch (const HostError &) {
        // A string literal is a non-null pointer, so its negation is false and the check fails
        // whenever this line is reached.
        KESTRANO_FUZZ_CHECK(!"what the host wrote does not read back");
    }
    checkHeld(back);
    // Each count is compared before its loop, because the loops index both geometries with the
    // bounds of the first.
    KESTRANO_FUZZ_CHECK(back.points.size() == g.points.size());
    for (std::size_t i = 0; i < g.points.size(); ++i)
        KESTRANO_FUZZ_CHECK(sameBits(back.points[i], g.points[i]));
    KESTRANO_FUZZ_CHECK(back.polygons.size() == g.polygons.size());
    for (std::size_t i = 0; i < g.polygons.size(); ++i) {
        KESTRANO_FUZZ_CHECK(back.polygons.typeCode(i) == g.polygons.typeCode(i));
        KESTRANO_FUZZ_CHECK(back.polygons.corners(i) == g.polygons.corners(i));
        KESTRANO_FUZZ_CHECK(back.polygons.surface(i) == g.polygons.surface(i));
    }
    KESTRANO_FUZZ_CHECK(back.vmaps.size() == g.vmaps.size());
    for (std::size_t m = 0; m < g.vmaps.size(); ++m) {
        KESTRANO_FUZZ_CHECK(back.vmaps[m].type == g.vmaps[m].type && back.vmaps[m].name == g.vmaps[m].name);
        KESTRANO_FUZZ_CHECK(back.vmaps[m].values.size() == g.vmaps[m].values.size());
    }
    // Surfaces are compared by number only, images by content.
    KESTRANO_FUZZ_CHECK(back.surfaces.size() == g.surfaces.size());
    KESTRANO_FUZZ_CHECK(back.images == g.images);
    return 0;
}

#pragma once
// Objects given geometry of so many points and polygons, for tests of what
// reads those counts through the host.

#include <cstdint>
#include <vector>

#include "headless/objects.h"
#include "hostapi/item_id.h"

namespace kestrano::testing {

class CountedMeshes {
public:
    /// `objects` is borrowed and outlives this.
    explicit CountedMeshes(headless::Objects &objects) : objects_(objects) {}
    CountedMeshes(const CountedMeshes &) = delete;
    CountedMeshes &operator=(const CountedMeshes &) = delete;
    /// The objects it gave geometry become nulls again: the counts go with the test.
    ~CountedMeshes() {
        for (KhItemId object : given_)
            objects_.setNull(object);
    }

    /// Gives the object `points` points at the origin and `polygons`
    /// one-point polygons on the first of them.
    void set(KhItemId object, int points, int polygons) {
        headless::ObjectGeometry g;
        g.points.assign(static_cast<std::size_t>(points), {0.0f, 0.0f, 0.0f});
        const std::uint32_t first = 0;
        for (int i = 0; i < polygons; ++i)
            g.polygons.add(headless::fourccCode("FACE"), &first, 1);
        objects_.setGeometry(object, std::move(g));
        given_.push_back(object);
    }

private:
    headless::Objects &objects_;
    std::vector<KhItemId> given_;
};

}  // namespace kestrano::testing

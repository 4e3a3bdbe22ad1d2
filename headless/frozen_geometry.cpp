/*
 * Replaces subdivision polygons by triangle fans around a new centre point, and works out where
 * those centres lie once the cage's points have moved. Both jobs walk the polygons in the same
 * order and ask the same test, freezes(), so the n-th point appended by one matches the n-th
 * appended by the other. That holds only while both are given the same geometry and share that
 * test. Nothing is kept between calls, and the input geometry is not changed.
 */
#include "headless/frozen_geometry.h"

#include <algorithm>
#include <vector>

namespace kestrano::headless {

namespace {

bool isSubdivision(std::uint32_t type) { return type == fourccCode("PTCH") || type == fourccCode("SUBD"); }

// Whether the polygon becomes a fan around a new point of its own.
bool freezes(const ObjectGeometry &geometry, std::size_t polygon) {
    // The corner check also guards the callers, which index the points by corner without a further
    // test.
    const CornerSpan corners = geometry.polygons.corners(polygon);
    return isSubdivision(geometry.polygons.typeCode(polygon)) && corners.size() >= 3 &&
           // A polygon naming a point the object lacks has no surface to freeze; it stays as it is.
           std::all_of(corners.begin(), corners.end(),
                       [&](std::uint32_t corner) { return corner < geometry.points.size(); });
}

}  // namespace

// Looks at type codes only, so it is also true when each such polygon has too few corners or a bad
// index and freezing would change nothing.
bool hasSubdivisionPolygons(const ObjectGeometry &geometry) {
    return geometry.polygons.hasTypeCode(fourccCode("PTCH")) || geometry.polygons.hasTypeCode(fourccCode("SUBD"));
}

ObjectGeometry frozenGeometry(const ObjectGeometry &geometry) {
    ObjectGeometry frozen;
    frozen.file = geometry.file;
    frozen.layer = geometry.layer;
    frozen.layerName = geometry.layerName;
    frozen.pivot = geometry.pivot;
    // Copied before any centre is appended, so the cage's indices hold and new points start at the
    // old size.
    frozen.points = geometry.points;
    frozen.vmaps = geometry.vmaps;
    frozen.surfaces = geometry.surfaces;
    frozen.images = geometry.images;
    const std::uint32_t face = fourccCode("FACE");
    std::vector<float> sum;
    for (std::size_t i = 0; i < geometry.polygons.size(); ++i) {
        const std::uint32_t type = geometry.polygons.typeCode(i);
        const CornerSpan corners = geometry.polygons.corners(i);
        const std::string &surface = geometry.polygons.surface(i);
        if (!freezes(geometry, i)) {
            frozen.polygons.setSurface(frozen.polygons.add(type, corners.begin(), corners.size()), surface);
            continue;
        }
        // Four corners (0,0,0), (2,0,0), (2,2,0), (0,2,0) sum to (4,4,0); a share of 0.25 gives
        // the centre (1,1,0).
        std::array<float, 3> centre{};
        for (std::uint32_t corner : corners)
            for (std::size_t k = 0; k < 3; ++k)
                centre[k] += geometry.points[corner][k];
        const float share = 1.0f / static_cast<float>(corners.size());
        for (float &v : centre)
            v *= share;
        // Taken before the push, when the size equals the index the new point will get.
        const auto centreIndex = static_cast<std::uint32_t>(frozen.points.size());
        frozen.points.push_back(centre);
        for (VertexMapModel &map : frozen.vmaps) {
            const int dimension = map.values.dimension();
            sum.assign(static_cast<std::size_t>(dimension), 0.0f);
            bool all = true;
            for (std::uint32_t corner : corners) {
                const float *values = map.values.find(corner);
                if (!values) {
                    all = false;
                    break;
                }
                for (std::size_t k = 0; k < sum.size(); ++k)
                    sum[k] += values[k];
            }
            // One corner without a value leaves the centre unmapped; a partial sum would give a
            // wrong average.
            if (!all)
                continue;
            for (float &v : sum)
                v *= share;
            map.values.set(centreIndex, sum.data(), dimension);
        }
        for (std::size_t k = 0; k < corners.size(); ++k) {
            // The modulo joins the last corner to the first: corners a, b, c, d with centre 8 give
            // (a,b,8), (b,c,8), (c,d,8), (d,a,8).
            const std::uint32_t triangle[3] = {corners[k], corners[(k + 1) % corners.size()], centreIndex};
            frozen.polygons.setSurface(frozen.polygons.add(face, triangle, 3), surface);
        }
    }
    return frozen;
}

std::vector<std::array<double, 3>> frozenPositions(const ObjectGeometry &geometry,
                                                   std::vector<std::array<double, 3>> positions) {
    // Positions that don't match the cage come back unchanged. Equal sizes are what make the
    // corner indices checked by freezes() valid here too.
    if (positions.size() != geometry.points.size())
        return positions;
    for (std::size_t i = 0; i < geometry.polygons.size(); ++i) {
        if (!freezes(geometry, i))
            continue;
        const CornerSpan corners = geometry.polygons.corners(i);
        std::array<double, 3> centre{};
        for (std::uint32_t corner : corners)
            for (std::size_t k = 0; k < 3; ++k)
                centre[k] += positions[corner][k];
        for (double &v : centre)
            v /= static_cast<double>(corners.size());
        // Appending while reading is harmless to later averages, since corners name cage points
        // only, never a centre.
        positions.push_back(centre);
    }
    return positions;
}

}  // namespace kestrano::headless

// The frozen form of an object's geometry: every polygon as this host
// renders it.
#ifndef KESTRANO_HEADLESS_FROZEN_GEOMETRY_H
#define KESTRANO_HEADLESS_FROZEN_GEOMETRY_H

#include <array>
#include <vector>

#include "headless/object_geometry.h"

namespace kestrano::headless {

/// True when the geometry has subdivision polygons ("PTCH", "SUBD"), the
/// only ones whose frozen form differs.
bool hasSubdivisionPolygons(const ObjectGeometry &geometry);

/// The geometry with each subdivision polygon of three or more corners
/// replaced by a fan of "FACE" triangles around a new point at its corners'
/// average: triangle k runs corner k, corner k + 1, centre, so the winding
/// and the surface are kept. The cage's points keep their indices and
/// positions; a new point is appended per such polygon, in polygon order,
/// and gets, in every vertex map where all the polygon's corners have
/// values, the average of theirs. Every other polygon is kept as it is.
ObjectGeometry frozenGeometry(const ObjectGeometry &geometry);

/// Positions of the cage's points (`positions`, one per point of `geometry`,
/// e.g. after displacement) followed by those of the frozen form's new
/// points, each its polygon's corners' average, in the order
/// frozenGeometry() appends them.
std::vector<std::array<double, 3>> frozenPositions(const ObjectGeometry &geometry,
                                                   std::vector<std::array<double, 3>> positions);

}  // namespace kestrano::headless

#endif

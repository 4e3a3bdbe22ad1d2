// An object's geometry as the host holds it: layers, points, polygons with
// their surfaces, vertex maps, and the surfaces and images it defines, in
// the order the file or the loader gave them.
#ifndef KESTRANO_HEADLESS_OBJECT_GEOMETRY_H
#define KESTRANO_HEADLESS_OBJECT_GEOMETRY_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "headless/point_values.h"
#include "headless/polygon_list.h"
#include "hostapi/mesh_access.h"

namespace kestrano::headless {

/// The identifiers this host gives points and polygons, loaded or read
/// through a mesh access: the index + 1, so that none is null; and back,
/// false for one it never gave.
inline KhPointId pointId(std::size_t index) { return reinterpret_cast<KhPointId>(index + 1); }
inline KhPolygonId polygonId(std::size_t index) { return reinterpret_cast<KhPolygonId>(index + 1); }
template <typename Id>
bool indexOfId(Id id, std::size_t count, std::size_t &index) {
    const auto raw = reinterpret_cast<std::uintptr_t>(id);
    if (raw == 0 || raw > count)
        return false;
    index = static_cast<std::size_t>(raw - 1);
    return true;
}

struct VertexMapModel {
    /// Four characters: "TXUV", "WGHT", "MORF", ...
    std::string type;
    std::string name;
    int dimension = 0;
    /// Values by point index; each holds `dimension` values.
    PointValues values;
};

struct SurfaceDefinition {
    std::string name;
    std::string source;
    /// The bytes of the surface's own sub-chunks.
    std::vector<unsigned char> data;
};

struct ObjectGeometry {
    /// The file the geometry came from.
    std::string file;
    int layer = 0;
    std::string layerName;
    std::array<float, 3> pivot{};
    std::vector<std::array<float, 3>> points;
    PolygonList polygons;
    std::vector<VertexMapModel> vmaps;
    std::vector<SurfaceDefinition> surfaces;
    std::vector<std::string> images;

    /// Empties the geometry but keeps the room of its arrays, for the next
    /// geometry built in it (the vertex maps' room is in `vmaps`, whose
    /// entries are emptied).
    void clearKeepingRoom() {
        file.clear();
        layer = 0;
        layerName.clear();
        pivot = {};
        points.clear();
        polygons.clear();
        for (VertexMapModel &map : vmaps) {
            map.type.clear();
            map.name.clear();
            map.dimension = 0;
            map.values.clear();
        }
        surfaces.clear();
        images.clear();
    }

    /// The map of that type and name, or nullptr.
    const VertexMapModel *vmap(const std::string &type, const std::string &name) const {
        for (const VertexMapModel &map : vmaps)
            if (map.type == type && map.name == name)
                return &map;
        return nullptr;
    }
};

}  // namespace kestrano::headless

#endif

// An object's geometry as the host holds it: layers, points, polygons with
// their surfaces, vertex maps, and the surfaces and images it defines, in
// the order the file or the loader gave them.
#ifndef KESTRANO_HEADLESS_OBJECT_GEOMETRY_H
#define KESTRANO_HEADLESS_OBJECT_GEOMETRY_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrano::headless {

struct PolygonModel {
    std::string type = "FACE";
    /// Point indices into the object's points.
    std::vector<std::uint32_t> points;
    /// The surface tag; "" when the polygon has none.
    std::string surface;
};

struct VertexMapModel {
    /// Four characters: "TXUV", "WGHT", "MORF", ...
    std::string type;
    std::string name;
    int dimension = 0;
    /// Values by point index; each holds `dimension` values.
    std::map<std::uint32_t, std::vector<float>> values;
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
    std::vector<PolygonModel> polygons;
    std::vector<VertexMapModel> vmaps;
    std::vector<SurfaceDefinition> surfaces;
    std::vector<std::string> images;

    /// The map of that type and name, or nullptr.
    const VertexMapModel *vmap(const std::string &type, const std::string &name) const {
        for (const VertexMapModel &map : vmaps)
            if (map.type == type && map.name == name)
                return &map;
        return nullptr;
    }
};

} // namespace kestrano::headless

#endif

/*
 * Builds the MeshFrame for one exported frame from the host's mesh. The points to export are
 * collected first into a table that gives each vertex its host point; weights, velocities and face
 * corners are all resolved through that table. Maps are read by selecting them on the mesh, a
 * state shared by all reads, so each user clears the selection when done. The counts from the
 * analysis serve as upper limits, and the frame's own counts are taken at the end from what was
 * filled.
 */
#include "mesh/mesh_export_frame.h"

#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "hostapi/object_import.h"
#include "mesh_format/corner_lookup.h"

namespace kestrano::mesh {

namespace {

constexpr const char *kWeightPrefix = "VX_Mesh_Weight";
constexpr const char *kSpeedMap = "VX_Mesh_Speed";

KhVertexMap *findMap(const host::MeshAccess &mesh, unsigned int type, const char *name) {
    return mesh.findVertexMap(type, name);
}

// Reads the selected map's values of every listed point into `out`, stride `stride`.
void readMapValues(const host::MeshAccess &mesh, KhVertexMap *map, std::span<const std::int32_t> points, int dimension,
                   float *out, std::size_t stride) {
    // A missing map leaves `out` as it was, so callers fill it with zeros beforehand.
    if (map == nullptr)
        return;
    mesh.selectVertexMap(map);
    float values[4] = {};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Cleared for each point, so that nothing from the previous point can remain. `values` has
        // four places, which limits `dimension`; the callers use 1 and 3.
        values[0] = values[1] = values[2] = values[3] = 0.0f;
        if (mesh.pointValue(points[i], values, dimension))
            for (int k = 0; k < dimension; ++k)
                out[i * stride + static_cast<std::size_t>(k)] = values[k];
    }
    mesh.selectVertexMap(nullptr);
}

// Marks of the points not exported, by identifier.
std::vector<unsigned char> patchMarks(std::span<const std::int32_t> patchPoints, int pointCount) {
    // A count of zero or less gives no marks, and identifiers outside the mesh are passed over
    // below.
    std::vector<unsigned char> marks(static_cast<std::size_t>(pointCount > 0 ? pointCount : 0), 0);
    for (std::int32_t p : patchPoints)
        if (p >= 0 && p < pointCount)
            marks[static_cast<std::size_t>(p)] = 1;
    return marks;
}

}  // namespace

std::vector<KhVertexMap *> findWeightMaps(const host::MeshAccess &mesh, std::int32_t fluids) {
    std::vector<KhVertexMap *> maps;
    if (fluids <= 1)
        return maps;
    char name[64];
    std::snprintf(name, sizeof name, "%s_%d", kWeightPrefix, 0);
    // The first name tried settles the numbering of the whole set: for 3 fluids the maps are _0
    // and _1 if _0 exists, else _1 and _2.
    const int first = findMap(mesh, KH_VMAP_WEIGHT, name) != nullptr ? 0 : 1;
    maps.reserve(static_cast<std::size_t>(fluids - 1));
    for (std::int32_t k = 0; k < fluids - 1; ++k) {
        std::snprintf(name, sizeof name, "%s_%d", kWeightPrefix, static_cast<int>(k + first));
        // A map that is not found is kept as null, so that position k in the list still means
        // weight k.
        maps.push_back(findMap(mesh, KH_VMAP_WEIGHT, name));
    }
    return maps;
}

std::vector<NextFramePoint> collectNextFramePoints(const host::MeshAccess &mesh) {
    const int count = mesh.pointCount();
    // Holds every point, patch points included, with the index equal to the identifier.
    std::vector<NextFramePoint> points(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int p = 0; p < count; ++p) {
        NextFramePoint &entry = points[static_cast<std::size_t>(p)];
        entry.point = p;
        mesh.position(p, entry.position.data());
    }
    return points;
}

MeshFrame buildExportFrame(const host::MeshAccess &mesh, const ExportShape &shape, const ExportFrameOptions &options,
                           const FacePredicate &isFace, const TextureCoordinates &texture) {
    MeshFrame frame;
    frame.textureMarker = options.texture ? kTextureMarker : 0;
    frame.velocityMarker = options.velocity ? kVelocityMarker : 0;
    frame.fluidCount = options.fluids;

    const int pointCount = mesh.pointCount();
    const int polygonCount = mesh.polygonCount();
    // The analysis and this mesh are the same mesh; a count beyond what the
    // mesh holds is never trusted for an allocation.
    const auto vertexSlots =
        static_cast<std::size_t>(shape.vertexCount > 0 && pointCount > 0 ? std::min(shape.vertexCount, pointCount) : 0);

    std::vector<std::int32_t> table;
    table.reserve(vertexSlots);
    frame.vertices.resize(vertexSlots);
    const std::vector<unsigned char> skipped = patchMarks(shape.patchPoints, pointCount);
    // Vertices follow the host's order with the gaps closed: of points 0 to 4 with 1 a patch
    // point, the table becomes 0, 2, 3, 4, so vertex 1 is point 2.
    for (int p = 0; p < pointCount && table.size() < vertexSlots; ++p) {
        if (skipped[static_cast<std::size_t>(p)])
            continue;
        mesh.position(p, frame.vertices[table.size()].position);
        table.push_back(p);
    }
    // Drops the slots left unfilled when fewer points than announced remained.
    frame.vertices.resize(table.size());

    if (options.texture && options.fluids > 1) {
        const auto perVertex = static_cast<std::size_t>(options.fluids - 1);
        // Checked by division before the product below is formed; a wrapped product would allocate
        // too little for the writes that follow.
        if (table.size() > 0 && perVertex > std::numeric_limits<std::size_t>::max() / table.size())
            throw std::bad_alloc();
        // One weight fewer than there are fluids, as the file does not store the last one.
        frame.weightsPerVertex = options.fluids - 1;
        frame.weights.assign(table.size() * perVertex, 0.0f);
        const std::vector<KhVertexMap *> maps = findWeightMaps(mesh, options.fluids);
        // Each map fills one column of the interleaved array: with 3 fluids the stride is 2, and
        // map 1 writes elements 1, 3, 5 and so on.
        for (std::size_t k = 0; k < maps.size(); ++k)
            readMapValues(mesh, maps[k], table, 1, frame.weights.data() + k, perVertex);
    }

    if (options.velocity) {
        if (options.recalculate) {
            // The distance moved divided by the frame time gives units per second: at 30 frames a
            // second, a move of 0.1 is a velocity of 3.
            const float step = 1.0f / static_cast<float>(options.framesPerSecond);
            const std::size_t paired = std::min(table.size(), options.nextFrame.size());
            for (std::size_t i = 0; i < paired; ++i)
                for (std::size_t k = 0; k < 3; ++k)
                    frame.vertices[i].velocity[k] =
                        (options.nextFrame[i].position[k] - frame.vertices[i].position[k]) / step;
        } else if (KhVertexMap *speed = findMap(mesh, KH_VMAP_MORPH, kSpeedMap)) {
            // Read into a plain array first, because readMapValues writes at a fixed float stride
            // and the velocities sit inside the vertices.
            std::vector<float> values(table.size() * 3, 0.0f);
            readMapValues(mesh, speed, table, 3, values.data(), 3);
            for (std::size_t i = 0; i < table.size(); ++i)
                for (std::size_t k = 0; k < 3; ++k)
                    frame.vertices[i].velocity[k] = values[i * 3 + k];
        }
    }

    // Without vertices no faces are made, since their corners would have nothing to refer to.
    const auto faceSlots = static_cast<std::size_t>(shape.faceCount > 0 && !table.empty() ? shape.faceCount : 0);
    std::optional<CornerLookup> lookup;
    // Built only now because it needs the finished table.
    if (options.search == CornerSearch::Indexed)
        lookup.emplace(table, pointCount);
    const auto vertexOf = [&](int point) { return lookup ? lookup->indexOf(point) : searchPointTable(table, point); };
    // A UV map takes precedence; projection is used only without one.
    const bool uvs = options.texture && texture.uvMap != nullptr;
    const bool projected = options.texture && !uvs && texture.project;
    // Stays selected during the whole face loop. readMapValues clears the selection, so its calls
    // must stay ahead of this line.
    if (uvs)
        mesh.selectVertexMap(texture.uvMap);
    // The texture of a corner's vertex; apart from the corner's look-up, so
    // that a frame without textures walks its corners inline.
    const bool textured = options.texture && !frame.vertices.empty();
    // `point` is the host's identifier and `corner` the vertex index. Coordinates are held per
    // vertex, so corners sharing a vertex write the same slots and the last one stays. With no
    // value found the slots are zero.
    const auto setTexture = [&](int point, std::int32_t corner) {
        float *slots = frame.vertices[static_cast<std::size_t>(corner)].texture;
        slots[0] = slots[1] = slots[2] = 0.0f;
        float uv[2] = {};
        bool found = false;
        if (uvs) {
            found = mesh.pointValue(point, uv, 2);
        } else if (projected) {
            found = texture.project(point, uv);
        }
        if (found) {
            slots[0] = uv[0];
            slots[1] = uv[1];
        }
    };
    // The announced face count is capped by the mesh's size for this reservation: 1000 faces
    // announced for 100 polygons reserve 216. The vector can still grow beyond that.
    frame.faces.reserve(std::min<std::size_t>(faceSlots, static_cast<std::size_t>(polygonCount) * 2 + 16));
    std::vector<int> points;
    for (int q = 0; q < polygonCount && frame.faces.size() < faceSlots; ++q) {
        const int corners = mesh.polygonSize(q);
        if (corners < 3 || !isFace(q))
            continue;
        mesh.polygonPoints(q, points);
        if (points.size() != static_cast<std::size_t>(corners))
            points.assign(static_cast<std::size_t>(corners), -1);
        // Cuts the polygon into a fan around its first point: corners 0 to 4 give the triangles 0
        // 1 2, 0 2 3 and 0 3 4.
        for (std::size_t i = 1; i + 1 < points.size() && frame.faces.size() < faceSlots; ++i) {
            const int corner[3] = {points[0], points[i], points[i + 1]};
            MeshFace face;
            for (std::size_t k = 0; k < 3; ++k)
                face.corner[k] = vertexOf(corner[k]);
            if (textured)
                for (std::size_t k = 0; k < 3; ++k)
                    setTexture(corner[k], face.corner[k]);
            frame.faces.push_back(face);
        }
    }
    if (uvs)
        mesh.selectVertexMap(nullptr);

    frame.vertexCount = static_cast<std::int32_t>(frame.vertices.size());
    frame.faceCount = static_cast<std::int32_t>(frame.faces.size());
    return frame;
}

}  // namespace kestrano::mesh

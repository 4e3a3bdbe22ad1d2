#pragma once
// One exported mesh frame, filled from the host's mesh of the object: its
// points less the patch points, its face polygons cut into fans of
// triangles, and on request texture coordinates, fluid weights and velocities.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/mesh_access.h"
#include "mesh/mesh_export_texture.h"
#include "mesh_format/mesh_frame.h"

namespace kestrano::mesh {

/// One point of the next frame: its identifier and position.
struct NextFramePoint {
    std::int32_t point = 0;
    std::array<float, 3> position{};
};

/// What the object analysis found: exported points and triangles, and the
/// points of patch polygons, which are not exported.
struct ExportShape {
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::span<const std::int32_t> patchPoints;
};

/// How each corner finds its vertex; the plain search is kept for comparison.
enum class CornerSearch { Indexed, Plain };

struct ExportFrameOptions {
    bool texture = false;
    bool velocity = false;
    bool recalculate = false;
    std::int32_t fluids = 1;
    double framesPerSecond = 30.0;
    /// The next frame's points, when velocities are recalculated.
    std::span<const NextFramePoint> nextFrame;
    CornerSearch search = CornerSearch::Indexed;
};

/// Polygon index → true for a face polygon ("FACE").
using FacePredicate = std::function<bool(int polygon)>;

/// The frame of `mesh` as the exporter writes it: the header values of the
/// format, the vertices in the host's point order, the triangles in polygon
/// order. Texture coordinates come from `texture` (no source: zeros).
/// Throws std::bad_alloc when the arrays do not fit in memory.
MeshFrame buildExportFrame(const host::MeshAccess &mesh, const ExportShape &shape, const ExportFrameOptions &options,
                           const FacePredicate &isFace, const TextureCoordinates &texture);

/// The next frame's points of `mesh`, in the host's point order.
std::vector<NextFramePoint> collectNextFramePoints(const host::MeshAccess &mesh);

/// The weight maps the exporter reads for weights 0 ... fluids - 2. Maps named
/// "VX_Mesh_Weight_0" on count from 0; otherwise from 1, as the mesh loader
/// names a frame's fluids, so that an imported sequence exports its weights.
std::vector<KhVertexMap *> findWeightMaps(const host::MeshAccess &mesh, std::int32_t fluids);

}  // namespace kestrano::mesh

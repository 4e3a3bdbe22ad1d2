#pragma once
// Where an exported frame's texture coordinates come from: the first image
// layer of the "BaseColor" textures of the object's surfaces, read through
// its UV map or its projection; without such a layer, the point UV map the
// mesh loader gives an imported sequence.

#include <functional>

#include "host/mesh_access.h"
#include "hostapi/scene.h"

namespace kestrano::mesh {

struct TextureCoordinates {
    /// A point map of u and v; none for a projection or no source at all.
    KhVertexMap *uvMap = nullptr;
    /// The u and v of a point of the mesh (by place) by the layer's
    /// projection; empty for a UV map or no source. False leaves the corner
    /// at (0, 0).
    std::function<bool(int point, float uv[2])> project;
};

/// The object's texture source in `mesh` (borrowed; the frame's mesh).
TextureCoordinates findTextureCoordinates(KhItemId object, const host::MeshAccess &mesh);

}  // namespace kestrano::mesh

/*
 * Chooses a single source of texture coordinates for a frame: a UV map, a projection function, or
 * neither. The first image layer met in surface order decides alone; later layers are not tried,
 * even if that one yields no map.
 */
#include "mesh/mesh_export_texture.h"

#include <vector>

#include "host/objects.h"
#include "host/surfaces.h"
#include "hostapi/object_import.h"

namespace kestrano::mesh {

namespace {

constexpr const char *kColorChannel = "BaseColor";
constexpr const char *kLoaderUvMap = "VX_Mesh_UV";

KhTextureLayer *firstImageLayer(KhItemId object) {
    const char *file = host::objectFileName(object);
    if (file == nullptr)
        return nullptr;
    for (KhSurface *surface : host::surfacesOfObject(file)) {
        KhTexture *texture = host::surfaceTexture(surface, kColorChannel);
        for (KhTextureLayer *layer = host::firstTextureLayer(texture); layer != nullptr;
             layer = host::nextTextureLayer(texture, layer))
            if (host::textureLayerType(layer) == KH_LAYER_IMAGE)
                return layer;
    }
    return nullptr;
}

KhVertexMap *uvMapNamed(const host::MeshAccess &mesh, const char *name) {
    // A null or empty name gives null without a search of the mesh.
    return name != nullptr && *name != '\0' ? mesh.findVertexMap(KH_VMAP_TEXTURE, name) : nullptr;
}

}  // namespace

TextureCoordinates findTextureCoordinates(KhItemId object, const host::MeshAccess &mesh) {
    TextureCoordinates source;
    KhTextureLayer *layer = firstImageLayer(object);
    if (layer == nullptr) {
        // An imported sequence's surface carries no texture layer of its own;
        // its coordinates are in the map the mesh loader made.
        source.uvMap = uvMapNamed(mesh, kLoaderUvMap);
        return source;
    }
    if (host::textureLayerProjection(layer) == KH_PROJECTION_UV) {
        source.uvMap = host::textureLayerVertexMap(layer);
        return source;
    }
    const int axis = host::textureLayerAxis(layer);
    const host::MeshAccess *borrowed = &mesh;
    // The function keeps the mesh's address and the layer, not copies, so it must be called only
    // while both still exist.
    source.project = [layer, axis, borrowed](int point, float uv[2]) {
        float base[3] = {}, now[3] = {};
        borrowed->position(point, base);
        borrowed->finalPosition(point, now);
        // The projection gets the point twice: its base position as the object position and its
        // final, deformed position as the world position.
        const double object[3] = {base[0], base[1], base[2]};
        const double world[3] = {now[0], now[1], now[2]};
        double mapped[2] = {};
        if (!host::textureLayerUv(layer, axis, object, world, mapped))
            return false;
        uv[0] = static_cast<float>(mapped[0]);
        uv[1] = static_cast<float>(mapped[1]);
        return true;
    };
    return source;
}

}  // namespace kestrano::mesh

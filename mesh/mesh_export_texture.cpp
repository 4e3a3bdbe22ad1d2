#include "mesh/mesh_export_texture.h"

#include <vector>

#include "host/host_services.h"
#include "host/objects.h"
#include "hostapi/object_import.h"
#include "hostapi/surfaces.h"

namespace kestrano::mesh {

namespace {

constexpr const char *kColorChannel = "BaseColor";
constexpr const char *kLoaderUvMap = "VX_Mesh_UV";

KhTextureLayer *firstImageLayer(KhItemId object) {
    const host::HostServices &services = host::hostServices();
    const KhSurfaceService *surfaces = services.surfaces;
    const KhTextureService *textures = services.textures;
    if (surfaces == nullptr || surfaces->surfacesOfObject == nullptr || textures == nullptr ||
        textures->surfaceTexture == nullptr || textures->firstLayer == nullptr || textures->nextLayer == nullptr ||
        textures->layerType == nullptr)
        return nullptr;
    const char *file = host::objectFileName(object);
    if (file == nullptr)
        return nullptr;
    const int count = surfaces->surfacesOfObject(surfaces->host, file, nullptr, 0);
    if (count <= 0)
        return nullptr;
    std::vector<KhSurface *> list(static_cast<std::size_t>(count), nullptr);
    const int got = surfaces->surfacesOfObject(surfaces->host, file, list.data(), count);
    list.resize(static_cast<std::size_t>(got < count ? (got > 0 ? got : 0) : count));
    for (KhSurface *surface : list) {
        KhTexture *texture = textures->surfaceTexture(textures->host, surface, kColorChannel);
        if (texture == nullptr)
            continue;
        for (KhTextureLayer *layer = textures->firstLayer(textures->host, texture); layer != nullptr;
             layer = textures->nextLayer(textures->host, layer))
            if (textures->layerType(textures->host, layer) == KH_LAYER_IMAGE)
                return layer;
    }
    return nullptr;
}

KhVertexMap *uvMapNamed(const host::MeshAccess &mesh, const char *name) {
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
    const KhTextureService *textures = host::hostServices().textures;
    const int projection = textures->projection != nullptr ? textures->projection(textures->host, layer) : -1;
    if (projection == KH_PROJECTION_UV) {
        source.uvMap = uvMapNamed(mesh, textures->uvMapName ? textures->uvMapName(textures->host, layer) : nullptr);
        return source;
    }
    if (textures->evaluateUv == nullptr)
        return source;
    source.project = [textures, layer](const float position[3], float uv[2]) {
        const double at[3] = {position[0], position[1], position[2]};
        double mapped[2] = {};
        if (textures->evaluateUv(textures->host, layer, at, mapped) == 0)
            return false;
        uv[0] = static_cast<float>(mapped[0]);
        uv[1] = static_cast<float>(mapped[1]);
        return true;
    };
    return source;
}

}  // namespace kestrano::mesh

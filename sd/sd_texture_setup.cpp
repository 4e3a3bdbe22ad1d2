/*
 * Gives an object's first surface an image layer on its colour channel. The steps run from the
 * item to its object file, to that file's surfaces, to the new layer, and each lookup that finds
 * nothing ends the work. Image and UV map are then attached separately, so a missing one does not
 * hold back the other.
 */
#include "sd/sd_texture_setup.h"

#include <vector>

#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/item_info.h"
#include "host/mesh_access.h"
#include "host/objects.h"
#include "host/surfaces.h"
#include "hostapi/mesh_access.h"
#include "hostapi/object_import.h"

namespace kestrano::sd {

namespace {

constexpr const char *kColorChannel = "BaseColor";

// A quote would end the command's quoted argument early.
bool quotable(std::string_view text) { return text.find('"') == std::string_view::npos; }

// The item's UV map of that name, or nullptr; its identifier outlives the mesh access.
KhVertexMap *meshUvMap(KhItemId item, std::string_view name) {
    // An empty name means no map is wanted, so the mesh is not opened at all.
    if (name.empty())
        return nullptr;
    const host::MeshAccess mesh = host::MeshAccess::ofObject(item, false);
    return mesh ? mesh.findVertexMap(KH_VMAP_TEXTURE, std::string(name).c_str()) : nullptr;
}

}  // namespace

// "Hero" gives "Hero_uv". Creating and finding objects must both use this name, or the layer finds
// no map.
std::string sdTextureUvMapName(std::string_view objectName) { return std::string(objectName) + "_uv"; }

void setUpSdTexture(KhItemId item, std::string_view imageFile, std::string_view uvMapName) {
    if (!host::hasItemInfo())
        return;
    const char *objectFile = host::objectFileName(item);
    if (!objectFile)
        return;
    const std::vector<KhSurface *> surfaces = host::surfacesOfObject(objectFile);
    if (surfaces.empty())
        return;
    // Further surfaces of the object are left untouched.
    KhSurface *surface = surfaces.front();
    const char *surfaceName = host::surfaceName(surface);
    const std::string shownName = host::itemName(item);
    // A name holding a quote skips both commands, but the layer is still added below through
    // direct calls.
    if (surfaceName && quotable(surfaceName) && quotable(shownName)) {
        // Surf_SetInt names no surface, so the surface has to be chosen first.
        host::issueCommand("Surf_SetSurf \"%s\" \"%s\"", surfaceName, shownName.c_str());
        host::issueCommand("Surf_SetInt %s %d", kColorChannel, 2);
    }
    KhTextureLayer *layer = host::addTextureLayer(host::surfaceTexture(surface, kColorChannel), KH_LAYER_IMAGE);
    if (!layer) {
        host::hostMessages().warning("Could not create texture surface on object", shownName);
        return;
    }
    // A failed load only warns: the layer stays, without an image, and still gets its projection
    // and map.
    if (!imageFile.empty()) {
        const std::string path = host::resolveContentPath(imageFile);
        if (KhImage *image = host::loadImage(path.c_str()))
            host::setTextureLayerImage(layer, image);
        else
            host::hostMessages().warning("Could not load the texture image", path);
    }
    host::setTextureLayerProjection(layer, KH_PROJECTION_UV);
    // When the mesh lacks the map, the layer keeps UV projection with no map assigned here.
    if (KhVertexMap *map = meshUvMap(item, uvMapName))
        host::setTextureLayerVertexMap(layer, map);
}

}  // namespace kestrano::sd

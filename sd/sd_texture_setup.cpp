#include "sd/sd_texture_setup.h"

#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/mesh_access.h"
#include "host/objects.h"
#include "hostapi/mesh_access.h"
#include "hostapi/object_import.h"

namespace kestrano::sd {

namespace {

constexpr const char *kColorChannel = "BaseColor";

// A quote would end the command's quoted argument early.
bool quotable(std::string_view text) { return text.find('"') == std::string_view::npos; }

bool meshHasUvMap(KhItemId item, std::string_view name) {
    if (name.empty())
        return false;
    const host::MeshAccess mesh = host::MeshAccess::ofObject(item, false);
    return mesh && mesh.findVertexMap(KH_VMAP_TEXTURE, std::string(name).c_str()) != nullptr;
}

}  // namespace

std::string sdTextureUvMapName(std::string_view objectName) { return std::string(objectName) + "_uv"; }

void setUpSdTexture(KhItemId item, std::string_view imageFile, std::string_view uvMapName) {
    const host::HostServices &services = host::hostServices();
    if (!services.surfaces || !host::hasItemInfo())
        return;
    const char *objectFile = host::objectFileName(item);
    if (!objectFile)
        return;
    KhSurface *surface = nullptr;
    if (services.surfaces->surfacesOfObject(services.surfaces->host, objectFile, &surface, 1) < 1 || !surface)
        return;
    const char *surfaceName = services.surfaces->name(services.surfaces->host, surface);
    const std::string shownName = host::itemName(item);
    if (surfaceName && quotable(surfaceName) && quotable(shownName)) {
        host::issueCommand("Surf_SetSurf \"%s\" \"%s\"", surfaceName, shownName.c_str());
        host::issueCommand("Surf_SetInt %s %d", kColorChannel, 2);
    }
    const KhTextureService *textures = services.textures;
    KhTexture *texture = textures && textures->surfaceTexture
                             ? textures->surfaceTexture(textures->host, surface, kColorChannel)
                             : nullptr;
    KhTextureLayer *layer = texture ? textures->addLayer(textures->host, texture, KH_LAYER_IMAGE) : nullptr;
    if (!layer) {
        host::hostMessages().warning("Could not create texture surface on object", shownName);
        return;
    }
    if (!imageFile.empty()) {
        const KhImageService *images = services.images;
        const std::string path = host::resolveContentPath(imageFile);
        KhImage *image = images && images->load ? images->load(images->host, path.c_str()) : nullptr;
        if (image)
            textures->setImage(textures->host, layer, image);
        else
            host::hostMessages().warning("Could not load the texture image", path);
    }
    textures->setProjection(textures->host, layer, KH_PROJECTION_UV);
    if (meshHasUvMap(item, uvMapName)) {
        const std::string name(uvMapName);
        textures->setUvMap(textures->host, layer, name.c_str());
    }
}

}  // namespace kestrano::sd

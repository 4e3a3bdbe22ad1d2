/*
 * Forwards surface, texture-layer and image requests to three function tables held by
 * hostServices(). Each call fetches its table anew and tests the table, the slot and its main
 * handle; if one is null it returns a fixed fallback or, for a setter, does nothing. Layer
 * attributes go through one reading and one writing template, so their accessors only choose a
 * tag, a type and a fallback. Callers typically go from an object file to its surfaces, then to a
 * channel's texture and its layers.
 */
#include "host/surfaces.h"

#include "host/host_services.h"

namespace kestrano::host {
namespace {

// No object file has more surfaces than this; a longer list is taken as unterminated.
constexpr std::size_t kMostSurfaces = 1 << 16;

const KhSurfaceService *surfaces() { return hostServices().surfaces; }
const KhTextureService *textures() { return hostServices().textures; }
const KhImageService *images() { return hostServices().images; }

// getParam into a value that keeps `fallback` when the host writes nothing.
template <typename T>
T layerParam(KhTextureLayer *layer, int tag, T fallback) {
    const KhTextureService *t = textures();
    T value = fallback;
    // The host writes through the address of `value`, so T must be the type the tag stores: int
    // for projection and axis, a pointer for image and vertex map.
    if (t != nullptr && t->getParam != nullptr && layer != nullptr)
        t->getParam(layer, tag, &value);
    return value;
}

// The host receives the address of the local copy, for pointers too: an image travels as the
// address of a KhImage pointer.
template <typename T>
void setLayerParam(KhTextureLayer *layer, int tag, T value) {
    const KhTextureService *t = textures();
    if (t != nullptr && t->setParam != nullptr && layer != nullptr)
        t->setParam(layer, tag, &value);
}

}  // namespace

std::vector<KhSurface *> surfacesOfObject(const char *objectFile) {
    const KhSurfaceService *s = surfaces();
    std::vector<KhSurface *> found;
    if (s == nullptr || s->byObject == nullptr || objectFile == nullptr)
        return found;
    KhSurface **list = s->byObject(objectFile);
    // A list of {a, b, null} yields two pointers. At 65536 entries the loop stops and keeps what
    // it has; a null list yields an empty vector.
    for (std::size_t i = 0; list != nullptr && list[i] != nullptr && i < kMostSurfaces; ++i)
        found.push_back(list[i]);
    return found;
}

const char *surfaceName(KhSurface *surface) {
    const KhSurfaceService *s = surfaces();
    return s != nullptr && s->name != nullptr && surface != nullptr ? s->name(surface) : nullptr;
}

KhChannelGroup *surfaceChannelGroup(KhSurface *surface) {
    const KhSurfaceService *s = surfaces();
    return s != nullptr && s->channelGroup != nullptr && surface != nullptr ? s->channelGroup(surface) : nullptr;
}

// Only the surface is tested here; the channel name goes to the host as given.
KhTexture *surfaceTexture(KhSurface *surface, const char *channel) {
    const KhSurfaceService *s = surfaces();
    return s != nullptr && s->getTexture != nullptr && surface != nullptr ? s->getTexture(surface, channel) : nullptr;
}

KhNodeEditor *surfaceNodeEditor(KhSurface *surface) {
    const KhSurfaceService *s = surfaces();
    return s != nullptr && s->getNodeEditor != nullptr && surface != nullptr ? s->getNodeEditor(surface) : nullptr;
}

KhTextureLayer *firstTextureLayer(KhTexture *texture) {
    const KhTextureService *t = textures();
    return t != nullptr && t->firstLayer != nullptr && texture != nullptr ? t->firstLayer(texture) : nullptr;
}

// A null layer returns null without asking the host, so a walk begun on an empty texture ends at
// once.
KhTextureLayer *nextTextureLayer(KhTexture *texture, KhTextureLayer *layer) {
    const KhTextureService *t = textures();
    return t != nullptr && t->nextLayer != nullptr && layer != nullptr ? t->nextLayer(texture, layer) : nullptr;
}

KhTextureLayer *addTextureLayer(KhTexture *texture, int layerType) {
    const KhTextureService *t = textures();
    return t != nullptr && t->addLayer != nullptr && texture != nullptr ? t->addLayer(texture, layerType) : nullptr;
}

int textureLayerType(KhTextureLayer *layer) {
    const KhTextureService *t = textures();
    return t != nullptr && t->layerType != nullptr && layer != nullptr ? t->layerType(layer) : -1;
}

int textureLayerProjection(KhTextureLayer *layer) { return layerParam<int>(layer, KH_TEXTURE_PROJECTION, -1); }

// The fallback is also a real axis, so callers cannot tell an unanswered request from a layer
// projected along X.
int textureLayerAxis(KhTextureLayer *layer) { return layerParam<int>(layer, KH_TEXTURE_AXIS, KH_AXIS_X); }

KhImage *textureLayerImage(KhTextureLayer *layer) { return layerParam<KhImage *>(layer, KH_TEXTURE_IMAGE, nullptr); }

KhVertexMap *textureLayerVertexMap(KhTextureLayer *layer) {
    return layerParam<KhVertexMap *>(layer, KH_TEXTURE_VERTEX_MAP, nullptr);
}

void setTextureLayerProjection(KhTextureLayer *layer, int projection) {
    setLayerParam(layer, KH_TEXTURE_PROJECTION, projection);
}

void setTextureLayerImage(KhTextureLayer *layer, KhImage *image) { setLayerParam(layer, KH_TEXTURE_IMAGE, image); }

void setTextureLayerVertexMap(KhTextureLayer *layer, KhVertexMap *map) {
    setLayerParam(layer, KH_TEXTURE_VERTEX_MAP, map);
}

bool textureLayerUv(KhTextureLayer *layer, int axis, const double objectPosition[3], const double worldPosition[3],
                    double uv[2]) {
    const KhTextureService *t = textures();
    // Cleared before the guard, so the caller has defined coordinates even when the result is
    // false.
    uv[0] = uv[1] = 0.0;
    if (t == nullptr || t->evaluateUv == nullptr || layer == nullptr)
        return false;
    // The host's call takes the positions as writable arrays: hand it copies.
    double object[3] = {objectPosition[0], objectPosition[1], objectPosition[2]};
    double world[3] = {worldPosition[0], worldPosition[1], worldPosition[2]};
    t->evaluateUv(layer, axis, axis, object, world, uv);
    // True means the host was asked, not that it wrote coordinates.
    return true;
}

// Null covers a missing service, a null path and a failed load alike.
KhImage *loadImage(const char *path) {
    const KhImageService *i = images();
    return i != nullptr && i->load != nullptr && path != nullptr ? i->load(path) : nullptr;
}

const char *imageFileName(KhImage *image) {
    const KhImageService *i = images();
    return i != nullptr && i->fileName != nullptr && image != nullptr ? i->fileName(image, 0) : nullptr;
}

}  // namespace kestrano::host

#pragma once
// The module's way to the host's surfaces, their textures and the image list
// ("Surface Functions 4", "Texture Functions 4", "LW Image List 6"). Every
// call answers safely (nothing, -1 or false) when the host lacks the service
// or the slot.

#include <vector>

#include "hostapi/mesh_access.h"
#include "hostapi/surfaces.h"

namespace kestrano::host {

/// The surfaces of an object file in the host's order; empty for none.
std::vector<KhSurface *> surfacesOfObject(const char *objectFile);
/// The surface's name, owned by the host; nullptr when it gives none.
const char *surfaceName(KhSurface *surface);
KhChannelGroup *surfaceChannelGroup(KhSurface *surface);
/// The texture of a surface channel ("BaseColor"), or nullptr.
KhTexture *surfaceTexture(KhSurface *surface, const char *channel);
KhNodeEditor *surfaceNodeEditor(KhSurface *surface);

/// The texture's layers, bottom first; nullptr after the last.
KhTextureLayer *firstTextureLayer(KhTexture *texture);
KhTextureLayer *nextTextureLayer(KhTexture *texture, KhTextureLayer *layer);
/// Adds a layer of a KH_LAYER_ type on top; nullptr when refused.
KhTextureLayer *addTextureLayer(KhTexture *texture, int layerType);
/// KH_LAYER_ type, or -1.
int textureLayerType(KhTextureLayer *layer);
/// KH_PROJECTION_ of the layer, or -1 when the host does not tell.
int textureLayerProjection(KhTextureLayer *layer);
/// KH_AXIS_ of the layer's projection (KH_AXIS_X when the host does not tell).
int textureLayerAxis(KhTextureLayer *layer);
KhImage *textureLayerImage(KhTextureLayer *layer);
/// The layer's UV map, in the identifiers the mesh access uses; nullptr for none.
KhVertexMap *textureLayerVertexMap(KhTextureLayer *layer);
void setTextureLayerProjection(KhTextureLayer *layer, int projection);
void setTextureLayerImage(KhTextureLayer *layer, KhImage *image);
void setTextureLayerVertexMap(KhTextureLayer *layer, KhVertexMap *map);
/// The u and v the layer's projection gives a point (its position in the
/// object and in the world, and its dominant axis); false when the host
/// cannot evaluate layers. What the host leaves unwritten stays 0.
bool textureLayerUv(KhTextureLayer *layer, int axis, const double objectPosition[3], const double worldPosition[3],
                    double uv[2]);

/// The listed image of a file, loaded when it is not listed yet; nullptr when it cannot be.
KhImage *loadImage(const char *path);
/// The file the image shows, owned by the host; nullptr when unknown.
const char *imageFileName(KhImage *image);

}  // namespace kestrano::host

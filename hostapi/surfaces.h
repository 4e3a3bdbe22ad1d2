/* "Surface Functions 4", "Texture Functions 4" and "LW Image List 6". */
#ifndef KESTRANO_HOSTAPI_SURFACES_H
#define KESTRANO_HOSTAPI_SURFACES_H
#include "hostapi/envelopes.h"

#ifdef __cplusplus
extern "C" {
#endif
typedef struct KhSurface KhSurface;

typedef struct KhSurfaceService {
    void *host;
    /** The surfaces of an object file, in the host's order: writes up to `max`
     *  into `surfaces` and returns how many there are. */
    int (*surfacesOfObject)(void *host, const char *objectFile, KhSurface **surfaces, int max);
    const char *(*name)(void *host, KhSurface *surface);
    KhChannelGroup *(*channelGroup)(void *host, KhSurface *surface);
} KhSurfaceService;

typedef struct KhTexture KhTexture;
typedef struct KhTextureLayer KhTextureLayer;
typedef struct KhImage KhImage;

/* Texture layer types. */
#define KH_LAYER_IMAGE 0
#define KH_LAYER_PROCEDURAL 1
#define KH_LAYER_GRADIENT 2

/* Projections of an image layer. */
#define KH_PROJECTION_PLANAR 0
#define KH_PROJECTION_CYLINDRICAL 1
#define KH_PROJECTION_SPHERICAL 2
#define KH_PROJECTION_CUBIC 3
#define KH_PROJECTION_FRONT 4
#define KH_PROJECTION_UV 5

/* Axes of a projection. */
#define KH_AXIS_X 0
#define KH_AXIS_Y 1
#define KH_AXIS_Z 2

typedef struct KhTextureService {
    void *host;
    /** The texture of a surface channel ("BaseColor"), or NULL when it has none. */
    KhTexture *(*surfaceTexture)(void *host, KhSurface *surface, const char *channel);
    /** The texture's layers, bottom first; NULL after the last. */
    KhTextureLayer *(*firstLayer)(void *host, KhTexture *texture);
    KhTextureLayer *(*nextLayer)(void *host, KhTextureLayer *layer);
    /** Adds a layer of a KH_LAYER_ type on top; NULL when refused. */
    KhTextureLayer *(*addLayer)(void *host, KhTexture *texture, int type);
    /** KH_LAYER_ type, or -1 for an unknown layer. */
    int (*layerType)(void *host, KhTextureLayer *layer);
    int (*projection)(void *host, KhTextureLayer *layer);
    void (*setProjection)(void *host, KhTextureLayer *layer, int projection);
    /** KH_AXIS_ of a planar, cylindrical or spherical projection. */
    int (*axis)(void *host, KhTextureLayer *layer);
    /** The layer's image, or NULL. */
    KhImage *(*image)(void *host, KhTextureLayer *layer);
    void (*setImage)(void *host, KhTextureLayer *layer, KhImage *image);
    /** The name of the layer's UV map ("" for none), owned by the host; set by name. */
    const char *(*uvMapName)(void *host, KhTextureLayer *layer);
    void (*setUvMap)(void *host, KhTextureLayer *layer, const char *name);
    /** The u and v a projection that needs no UV map gives a point in the
     *  object's own coordinates: 1 with `uv` set; 0 for the UV and front
     *  projections and for an unknown layer. */
    int (*evaluateUv)(void *host, KhTextureLayer *layer, const double position[3], double uv[2]);
} KhTextureService;

typedef struct KhImageService {
    void *host;
    /** The listed image of a file, loaded into the list when it is not there
     *  yet; NULL when the file cannot be read. */
    KhImage *(*load)(void *host, const char *path);
    /** The image's file name, owned by the host; NULL for an unknown image. */
    const char *(*fileName)(void *host, KhImage *image);
    /** The list, in the order loaded; NULL after the last. */
    KhImage *(*first)(void *host);
    KhImage *(*next)(void *host, KhImage *image);
} KhImageService;
#ifdef __cplusplus
}
#endif
#endif

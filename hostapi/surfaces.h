/* "Surface Functions 4", "Texture Functions 4" and "LW Image List 6". */
#ifndef KESTRANO_HOSTAPI_SURFACES_H
#define KESTRANO_HOSTAPI_SURFACES_H
#include "hostapi/envelopes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's identifiers; each is a plain pointer the host hands out. */
typedef struct KhSurface KhSurface;
typedef struct KhSurfaceLibrary KhSurfaceLibrary;
typedef struct KhNodeEditor KhNodeEditor;
typedef struct KhTexture KhTexture;
typedef struct KhTextureLayer KhTextureLayer;
typedef struct KhImage KhImage;

/* The host's LWSurfaceFuncs, up to getNodeEditor. */
typedef struct KhSurfaceService {
    KhSurface *(*create)(const char *objectName, const char *surfaceName);
    KhSurface *(*first)(void);
    KhSurface *(*next)(KhSurface *surface);
    /** NULL-terminated arrays owned by the host, valid until its next call;
     *  NULL when nothing matches. */
    KhSurface **(*byName)(const char *name, const char *objectName);
    /** The surfaces of an object file, in the host's order. */
    KhSurface **(*byObject)(const char *objectName);
    /** The surface's name, owned by the host. */
    const char *(*name)(KhSurface *surface);
    const char *(*sceneObject)(KhSurface *surface);
    int (*getInt)(KhSurface *surface, const char *channel);
    double *(*getFloat)(KhSurface *surface, const char *channel);
    KhEnvelope *(*getEnvelope)(KhSurface *surface, const char *channel);
    /** The texture of a surface channel ("BaseColor"), or NULL when it has none. */
    KhTexture *(*getTexture)(KhSurface *surface, const char *channel);
    KhImage *(*getImage)(KhSurface *surface, const char *channel);
    KhChannelGroup *(*channelGroup)(KhSurface *surface);
    const char *(*getColorVertexMap)(KhSurface *surface);
    void (*setColorVertexMap)(KhSurface *surface, const char *vertexMapName, int type);
    KhSurfaceLibrary *(*createLibrary)(void);
    void (*destroyLibrary)(KhSurfaceLibrary *library);
    void (*copyLibrary)(KhSurfaceLibrary *to, KhSurfaceLibrary *from);
    KhSurfaceLibrary *(*objectLibrary)(const char *objectName);
    KhSurfaceLibrary *(*loadLibrary)(const char *name);
    const char *(*saveLibrary)(KhSurfaceLibrary *library, const char *name);
    int (*libraryCount)(KhSurfaceLibrary *library);
    KhSurface *(*libraryByIndex)(KhSurfaceLibrary *library, int index);
    /** The surface's node editor. */
    KhNodeEditor *(*getNodeEditor)(KhSurface *surface);
} KhSurfaceService;

/* Texture layer types. */
#define KH_LAYER_IMAGE 0
#define KH_LAYER_PROCEDURAL 1
#define KH_LAYER_GRADIENT 2

/* Texture return types. */
#define KH_TEXTURE_VECTOR 0
#define KH_TEXTURE_COLOR 1
#define KH_TEXTURE_PERCENT 2
#define KH_TEXTURE_SCALAR 3
#define KH_TEXTURE_DISPLACEMENT 4

/* Layer parameters of getParam and setParam (the host's LWTextureTag), with
 * the type `data` points to. */
#define KH_TEXTURE_POSITION 0    /* double[3] */
#define KH_TEXTURE_ROTATION 1    /* double[3] */
#define KH_TEXTURE_SIZE 2        /* double[3] */
#define KH_TEXTURE_FALLOFF 3     /* double[3] */
#define KH_TEXTURE_PROJECTION 4  /* int, a KH_PROJECTION_ */
#define KH_TEXTURE_AXIS 5        /* int, a KH_AXIS_ */
#define KH_TEXTURE_WIDTH_WRAP 6  /* double */
#define KH_TEXTURE_HEIGHT_WRAP 7 /* double */
#define KH_TEXTURE_COORDINATES 8 /* int */
#define KH_TEXTURE_IMAGE 9       /* KhImage * */
#define KH_TEXTURE_VERTEX_MAP 10 /* the vertex map's identifier, a pointer */
#define KH_TEXTURE_REFERENCE 11  /* item identifier */
#define KH_TEXTURE_OPACITY 12    /* double */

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

/* The host's LWTextureFuncs, up to evaluateUV. */
typedef struct KhTextureService {
    void *contextCreate;   /* contextCreate: takes the parameter functions by value */
    void *contextDestroy;  /* contextDestroy */
    void *contextAddParam; /* contextAddParam: takes a parameter description by value */
    KhTexture *(*create)(int returnType, const char *name, KhTextureContext *context, void *userData);
    void (*destroy)(KhTexture *texture);
    void (*copy)(KhTexture *to, KhTexture *from);
    void (*newTime)(KhTexture *texture, double time, int frame);
    void (*cleanup)(KhTexture *texture);
    void (*load)(KhTexture *texture, const KhLoadState *state);
    void (*save)(KhTexture *texture, const KhSaveState *state);
    double (*evaluate)(KhTexture *texture, KhMicropolygon *spot, double *result);
    void (*setEnvelopeGroup)(KhTexture *texture, KhChannelGroup *group);
    /** The texture's layers, bottom first; NULL after the last. */
    KhTextureLayer *(*firstLayer)(KhTexture *texture);
    KhTextureLayer *(*lastLayer)(KhTexture *texture);
    KhTextureLayer *(*nextLayer)(KhTexture *texture, KhTextureLayer *layer);
    /** Adds a layer of a KH_LAYER_ type on top; NULL when refused. */
    KhTextureLayer *(*addLayer)(KhTexture *texture, int layerType);
    void (*setLayerType)(KhTextureLayer *layer, int layerType);
    /** KH_LAYER_ type. */
    int (*layerType)(KhTextureLayer *layer);
    double (*layerEvaluate)(KhTextureLayer *layer, KhMicropolygon *spot, double *result);
    KhChannelGroup *(*layerEnvelopeGroup)(KhTextureLayer *layer);
    /** Writes or reads one KH_TEXTURE_ parameter through `data`. */
    int (*setParam)(KhTextureLayer *layer, int tag, void *data);
    int (*getParam)(KhTextureLayer *layer, int tag, void *data);
    /** The u and v the layer's projection gives a point, from its position in
     *  the object's own coordinates and in the world; the axes are the
     *  point's dominant ones there, which the cubic projection follows. */
    void (*evaluateUv)(KhTextureLayer *layer, int worldAxis, int objectAxis, double objectPosition[3],
                       double worldPosition[3], double uv[2]);
} KhTextureService;

/* The host's LWImageList, up to filename. */
typedef struct KhImageService {
    /** The list, in the order loaded; NULL after the last. */
    KhImage *(*first)(void);
    KhImage *(*next)(KhImage *image);
    /** The listed image of a file, loaded into the list when it is not there
     *  yet; NULL when the file cannot be read. */
    KhImage *(*load)(const char *path);
    /** The image's name in the list, owned by the host. */
    const char *(*name)(KhImage *image);
    /** The file the image shows at a frame, owned by the host; NULL for an unknown image. */
    const char *(*fileName)(KhImage *image, int frame);
} KhImageService;

#ifdef __cplusplus
}
#endif
#endif

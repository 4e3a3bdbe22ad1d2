/* Objects: "LW Object Info 9" and "Scene Objects 7". */
#ifndef KESTRANO_HOSTAPI_OBJECTS_H
#define KESTRANO_HOSTAPI_OBJECTS_H

#include "hostapi/item_id.h"
#include "hostapi/mesh_access.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's LWObjectInfo: what an object item is, by its identifier. Answers
 * for an item that is not an object are the host's (NULL, 0). */
typedef struct KhObjectService {
    /** The object's file name, owned by the host; NULL when it has none. */
    const char *(*fileName)(KhItemId object);
    int (*pointCount)(KhItemId object);
    int (*polygonCount)(KhItemId object);
    unsigned int (*shadowOptions)(KhItemId object);
    double (*dissolve)(KhItemId object, double time);
    /** The object's mesh now, `frozen` non-zero for its frozen form (every
     *  polygon as the host renders it); NULL for a null or an unknown item.
     *  The caller gives it back through its own `destroy`. */
    KhMeshInfo *(*meshInfo)(KhItemId object, int frozen);
    unsigned int (*flags)(KhItemId object);
    double (*fog)(KhItemId object, double time);
    void *(*displacementMap)(KhItemId object);
    void *(*clipMap)(KhItemId object);
    void (*patchLevel)(KhItemId object, int *display, int *render);
    void (*metaballResolution)(KhItemId object, double *display, double *render);
    KhItemId (*boneSource)(KhItemId object);
    KhItemId (*morphTarget)(KhItemId object);
    double (*morphAmount)(KhItemId object, double time);
    unsigned int (*edgeOptions)(KhItemId object);
    void (*edgeColor)(KhItemId object, double time, double color[3]);
    int (*subdivisionOrder)(KhItemId object);
    double (*polygonSize)(KhItemId object, double time);
    int (*excluded)(KhItemId object, KhItemId light);
    void (*matteColor)(KhItemId object, double time, double color[3]);
    double (*thickness)(KhItemId object, double time, int type);
    double (*edgeZScale)(KhItemId object, double time);
    double (*shrinkEdgesDistance)(KhItemId object, double time);
    double (*maxDissolveDistance)(KhItemId object);
    double (*bumpDistance)(KhItemId object);
    unsigned int (*groupIndex)(KhItemId object);
    int (*displacementMapOrder)(KhItemId object);
    int (*bumpOrder)(KhItemId object);
    void *(*nodeEditor)(KhItemId object);
    int (*nodeOrder)(KhItemId object);
    void (*bounds)(KhItemId object, double min[3], double max[3]);
    double (*shadowOffsetDistance)(KhItemId object);
    void *(*instancer)(KhItemId object);
} KhObjectService;

/* The host's LWObjectFuncs: the object files loaded in the scene, by index,
 * and the vertex maps over all of them. */
typedef struct KhSceneObjectsService {
    int (*objectCount)(void);
    const char *(*fileName)(int object);
    int (*maxLayers)(int object);
    int (*layerExists)(int object, int layer);
    void (*pivotPoint)(int object, int layer, float pivot[3]);
    KhMeshInfo *(*layerMesh)(int object, int layer);
    /** How many vertex maps of a KH_VMAP_ type the scene has (0: of every
     *  type), each with a distinct name; and each by index: its name (NULL
     *  outside), its dimension. */
    int (*vertexMapCount)(unsigned int type);
    const char *(*vertexMapName)(unsigned int type, int index);
    int (*vertexMapDimension)(unsigned int type, int index);
    /** The type of a map by its index among those of every type. */
    unsigned int (*vertexMapType)(int index);
    const char *(*layerName)(int object, int layer);
    int (*layerVisible)(int object, int layer);
    const char *(*userName)(int object);
    const char *(*referenceName)(int object);
    int maxPointsPerPolygon;
} KhSceneObjectsService;

#ifdef __cplusplus
}
#endif
#endif

/* Object loading: the record an "ObjectLoader" server gets to build an
 * object from a file the host cannot read itself. */
#ifndef KESTRANO_HOSTAPI_OBJECT_IMPORT_H
#define KESTRANO_HOSTAPI_OBJECT_IMPORT_H

#include "hostapi/mesh_access.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results a loader leaves in the record. */
#define KH_OBJECT_LOADED 0
#define KH_OBJECT_NOT_RECOGNISED 1
#define KH_OBJECT_BAD_FILE 2
#define KH_OBJECT_ABORTED 3
#define KH_OBJECT_FAILED 99

/* The host's LWObjectImport. Filled by the host before the activation; the
 * loader calls the operations, each with `data`, in the order it builds,
 * then `done` once, and sets `result`. Everything the host hands over stays
 * the host's; texts the loader passes are copied. */
typedef struct KhObjectImport {
    int result; /* KH_OBJECT_ */
    const char *fileName;
    void *monitor; /* LWMonitor */
    /* Where a failed load says why: at most `failureLength` bytes, the
     * terminating zero included. */
    char *failure;
    int failureLength;
    void *data; /* the host's own, for every operation below */

    void (*done)(void *data);
    /** Starts a layer; the points and polygons that follow belong to it. */
    void (*layer)(void *data, int index, const char *name);
    void (*pivot)(void *data, const float pivot[3]);
    void (*parent)(void *data, int layer);
    void (*layerFlags)(void *data, int flags);
    KhPointId (*point)(void *data, const float position[3]);
    /** Declares a vertex map (KH_VMAP_ type) that the values after it go to. */
    void (*vertexMap)(void *data, unsigned int type, int dimension, const char *name);
    /** The current vertex map's values for a point, as many as its dimension. */
    void (*vertexMapValue)(void *data, KhPointId point, const float *values);
    /** A polygon of `count` points, in order; NULL when a point is unknown. */
    KhPolygonId (*polygon)(void *data, unsigned int type, int flags, int count, const KhPointId *points);
    /** A KH_POLYGON_TAG_ tag of a polygon (its surface name). */
    void (*polygonTag)(void *data, KhPolygonId polygon, unsigned int tagType, const char *tag);
    /** A surface definition: its name, its source name, the size of its
     *  whole LWO2 "SURF" chunk body (both names included), and the bytes
     *  after the two names. */
    void (*surface)(void *data, const char *name, const char *source, int size, void *bytes);
    void (*vertexMapPolygonValue)(void *data, KhPointId point, KhPolygonId polygon, const float *values);
    void (*vertexMapSubPatch)(void *data, unsigned int interpolation);
    void (*vertexMapSketchColor)(void *data, unsigned int color);
    void *(*currentVertexMap)(void *data);
    /** An image by file name, for the object's surfaces; NULL when it does
     *  not load. It takes no `data`. */
    void *(*loadImage)(const char *fileName);
    int (*switchLayer)(void *data, int layer);
} KhObjectImport;

#ifdef __cplusplus
}
#endif
#endif

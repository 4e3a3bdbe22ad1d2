/* Objects: "LW Object Info 9" and "Scene Objects 7". */
#ifndef KESTRANO_HOSTAPI_OBJECTS_H
#define KESTRANO_HOSTAPI_OBJECTS_H

#include "hostapi/mesh_access.h"
#include "hostapi/scene.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KhObjectService {
    void *host;
    /** The object's file name, owned by the host; NULL when it has none. */
    const char *(*fileName)(void *host, KhItemId object);
    /** The object's mesh now, `frozen` non-zero for its frozen form (every
     *  polygon as the host renders it); NULL for a null or an unknown item.
     *  The caller releases it through its own `release`. */
    KhMeshInfo *(*meshInfo)(void *host, KhItemId object, int frozen);
} KhObjectService;

typedef struct KhSceneObjectsService {
    void *host;
    /** The distinct names of the point vertex maps of a KH_VMAP_ type over
     *  all the scene's objects: how many, and each by index (NULL outside). */
    int (*vertexMapCount)(void *host, unsigned int type);
    const char *(*vertexMapName)(void *host, unsigned int type, int index);
} KhSceneObjectsService;

#ifdef __cplusplus
}
#endif
#endif

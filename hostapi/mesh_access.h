/* Mesh access: an object's points, polygons and vertex maps as the host holds
 * them, walked by scans and named by the host's own identifiers; and the
 * type codes of vertex maps, polygons and polygon tags. */
#ifndef KESTRANO_HOSTAPI_MESH_ACCESS_H
#define KESTRANO_HOSTAPI_MESH_ACCESS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Four-character codes, first character in the top byte. */
#define KH_FOURCC(a, b, c, d) \
    ((((unsigned int)(a)) << 24) | (((unsigned int)(b)) << 16) | (((unsigned int)(c)) << 8) | ((unsigned int)(d)))

#define KH_VMAP_TEXTURE KH_FOURCC('T', 'X', 'U', 'V')
#define KH_VMAP_WEIGHT KH_FOURCC('W', 'G', 'H', 'T')
#define KH_VMAP_MORPH KH_FOURCC('M', 'O', 'R', 'F')
#define KH_POLYGON_FACE KH_FOURCC('F', 'A', 'C', 'E')
#define KH_POLYGON_CURVE KH_FOURCC('C', 'U', 'R', 'V')
#define KH_POLYGON_PATCH KH_FOURCC('P', 'T', 'C', 'H')
#define KH_POLYGON_SUBDIVISION KH_FOURCC('S', 'U', 'B', 'D')
#define KH_POLYGON_METABALL KH_FOURCC('M', 'B', 'A', 'L')
#define KH_POLYGON_BONE KH_FOURCC('B', 'O', 'N', 'E')
#define KH_POLYGON_TAG_SURFACE KH_FOURCC('S', 'U', 'R', 'F')

/** A point and a polygon of a mesh (the host's LWPntID and LWPolID): opaque
 *  pointers that only the host gives meaning to; NULL is none. */
typedef struct KhMeshPoint *KhPointId;
typedef struct KhMeshPolygon *KhPolygonId;

/** A vertex map found on a mesh (the `void *` of the host's pntVLookup). */
typedef struct KhVertexMap KhVertexMap;

typedef struct KhMeshInfo KhMeshInfo;

/** Called by a scan once for each point or polygon with the scan's `data`;
 *  a non-zero answer ends the scan, which then answers it. */
typedef size_t KhPointScan(void *data, KhPointId point);
typedef size_t KhPolygonScan(void *data, KhPolygonId polygon);

/* The host's LWMeshInfo. Handed out by the object service's meshInfo and
 * owned by the module from then on: it gives it back with `destroy`, exactly
 * once. Every function takes the record itself. */
struct KhMeshInfo {
    void *priv; /* the host's own */
    void (*destroy)(KhMeshInfo *mesh);
    int (*numPoints)(KhMeshInfo *mesh);
    int (*numPolygons)(KhMeshInfo *mesh);
    /** Calls `scan` for every point (polygon) in the host's order. */
    size_t (*scanPoints)(KhMeshInfo *mesh, KhPointScan *scan, void *data);
    size_t (*scanPolygons)(KhMeshInfo *mesh, KhPolygonScan *scan, void *data);
    /** The point at rest in object space, and where it is now after every
     *  deformation, in the world. */
    void (*basePosition)(KhMeshInfo *mesh, KhPointId point, float position[3]);
    void (*otherPosition)(KhMeshInfo *mesh, KhPointId point, float position[3]);
    /** The point vertex map of a KH_VMAP_ type and name, made the selected
     *  one; NULL when there is none. */
    KhVertexMap *(*lookUpMap)(KhMeshInfo *mesh, unsigned int type, const char *name);
    /** Selects a map found before; answers its dimension. */
    int (*selectMap)(KhMeshInfo *mesh, KhVertexMap *map);
    /** The selected map's values of the point, as many as its dimension (the
     *  caller's room must hold them); 1 when the point has values in it. */
    int (*pointValue)(KhMeshInfo *mesh, KhPointId point, float *values);
    /** The polygon's KH_POLYGON_ type, its corner count and the point at a
     *  corner (counted from 0), and its tag of a KH_POLYGON_TAG_ type (NULL
     *  when it has none). */
    unsigned int (*polygonType)(KhMeshInfo *mesh, KhPolygonId polygon);
    int (*polygonSize)(KhMeshInfo *mesh, KhPolygonId polygon);
    KhPointId (*polygonVertex)(KhMeshInfo *mesh, KhPolygonId polygon, int corner);
    const char *(*polygonTag)(KhMeshInfo *mesh, KhPolygonId polygon, unsigned int tagType);
    /** pointValue for the point as a corner of the polygon. */
    int (*pointPolygonValue)(KhMeshInfo *mesh, KhPointId point, KhPolygonId polygon, float *values);
    unsigned int (*polygonFlags)(KhMeshInfo *mesh, KhPolygonId polygon);
    /* Not called by the module; declared for the offsets of what follows. */
    void *pointValueOfMap;        /* pntVIDGet */
    void *pointPolygonValueOfMap; /* pntVPIDGet */
    void *polygonTypeFlags;       /* polTypeFlags */
    void *polygonBaseNormal;      /* polBaseNormal */
    void *polygonOtherNormal;     /* polOtherNormal */
    void *pointBaseNormal;        /* pntBaseNormal */
    void *pointOtherNormal;       /* pntOtherNormal */
    void *createIterator;         /* createMeshIterator */
    void *destroyIterator;        /* destroyMeshIterator */
    void *iterate;                /* iterateMesh */
    void *resetIterator;          /* resetMeshIterator */
    void *setEvent;               /* setMeshEvent */
    void *findMap;                /* pntVIDLookup */
    void *mapDimension;           /* VIDDimension */
    void *pointPolygonCount;      /* pntPolsNum */
    void *pointPolygons;          /* pntPols */
};

#ifdef __cplusplus
}
#endif
#endif

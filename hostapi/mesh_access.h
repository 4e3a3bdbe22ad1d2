/* Mesh access of "LW Object Info 9": an object's points, polygons and vertex
 * maps as the host holds them now. */
#ifndef KESTRANO_HOSTAPI_MESH_ACCESS_H
#define KESTRANO_HOSTAPI_MESH_ACCESS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KhVertexMap KhVertexMap;

/* Handed out by the object service's meshInfo; owned by the host until the
 * module gives it back with `release`, exactly once. */
typedef struct KhMeshInfo {
    void *mesh;
    void (*release)(struct KhMeshInfo *info);
    int (*pointCount)(void *mesh);
    int (*polygonCount)(void *mesh);
    /** The point's position; (0, 0, 0) for an index outside the points. */
    void (*pointPosition)(void *mesh, int point, float position[3]);
    /** Corners of a polygon, and the point at a corner (-1 outside). */
    int (*polygonSize)(void *mesh, int polygon);
    int (*polygonPoint)(void *mesh, int polygon, int corner);
    /** The point vertex map of a KH_VMAP_ type and name, or NULL. */
    KhVertexMap *(*findVertexMap)(void *mesh, unsigned int type, const char *name);
    int (*vertexMapDimension)(void *mesh, KhVertexMap *map);
    /** Makes `map` the one pointValue reads (NULL: none). */
    void (*selectVertexMap)(void *mesh, KhVertexMap *map);
    /** Up to `max` values of the selected map for the point into `values`;
     *  1 when the point has values in it, 0 otherwise. */
    int (*pointValue)(void *mesh, int point, float *values, int max);
    /** The polygon's KH_POLYGON_ type ("FACE", "CURV", "PTCH", "MBAL",
     *  "BONE"); 0 for an index outside the polygons. */
    unsigned int (*polygonType)(void *mesh, int polygon);
    /** The point's position in the world now, after every deformation;
     *  (0, 0, 0) for an index outside the points. */
    void (*pointFinalPosition)(void *mesh, int point, double position[3]);
} KhMeshInfo;

#ifdef __cplusplus
}
#endif
#endif

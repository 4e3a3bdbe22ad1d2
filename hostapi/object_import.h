/* Object loading: the record an "ObjectLoader" server gets to build an
 * object from a file the host cannot read itself, and the vertex-map and
 * polygon types objects use. */
#ifndef KESTRANO_HOSTAPI_OBJECT_IMPORT_H
#define KESTRANO_HOSTAPI_OBJECT_IMPORT_H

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
#define KH_POLYGON_METABALL KH_FOURCC('M', 'B', 'A', 'L')
#define KH_POLYGON_BONE KH_FOURCC('B', 'O', 'N', 'E')
#define KH_POLYGON_TAG_SURFACE KH_FOURCC('S', 'U', 'R', 'F')

/* Results a loader leaves in the record. */
#define KH_OBJECT_LOADED 0
#define KH_OBJECT_NOT_RECOGNISED 1
#define KH_OBJECT_FAILED 2

/* Points and polygons the loader made, as the host names them. */
typedef struct KhImportPoint *KhPointId;
typedef struct KhImportPolygon *KhPolygonId;

/* Filled by the host before the activation; the loader calls the operations
 * in the order it builds, then `done` once, and sets `result`. Everything the
 * host hands over stays the host's; texts the loader passes are copied. */
typedef struct KhObjectImport {
    int result; /* KH_OBJECT_ */
    const char *fileName;
    /* Where a failed load says why: at most `failureLength` bytes, the
     * terminating zero included. */
    char *failure;
    int failureLength;

    void *host;
    void (*done)(void *host);
    /** Starts a layer; the points and polygons that follow belong to it. */
    void (*layer)(void *host, int index, const char *name);
    void (*pivot)(void *host, const float pivot[3]);
    KhPointId (*point)(void *host, const float position[3]);
    /** Declares a vertex map (KH_VMAP_ type) that the values after it go to. */
    void (*vertexMap)(void *host, unsigned int type, int dimension, const char *name);
    /** `dimension` values of the current vertex map for a point. */
    void (*vertexMapValue)(void *host, KhPointId point, const float *values);
    /** A polygon of `count` points, in order; NULL when a point is unknown. */
    KhPolygonId (*polygon)(void *host, unsigned int type, int flags, int count, const KhPointId *points);
    /** A KH_POLYGON_TAG_ tag of a polygon (its surface name). */
    void (*polygonTag)(void *host, KhPolygonId polygon, unsigned int tagType, const char *tag);
    /** A surface definition: names, the size given, and `data` bytes. */
    void (*surface)(void *host, const char *name, const char *source, int size, const void *data, int dataLength);
    /** An image by file name; its index among the object's images. */
    int (*image)(void *host, const char *fileName);

    /* Block forms, for a loader that holds whole arrays: one call where the
     * operations above take one a point or polygon. NULL where the host has
     * none; the loader then makes the calls above. A block names points by
     * their place among the current layer's points, in the order given, and
     * polygons likewise. `stride` is the distance in bytes from one item's
     * first float to the next one's (0: every item is the same). Each answers
     * 0, or -1 when it took nothing because an argument or a place is wrong. */
    /** `count` points of three floats each. */
    int (*points)(void *host, int count, const float *positions, int stride);
    /** Values of the current vertex map, of its dimension, for the points
     * at places `first` ... `first` + `count` - 1. */
    int (*vertexMapValues)(void *host, int first, int count, const float *values, int stride);
    /** `count` polygons of one type and `size` points each, `size` * `count`
     * point places in all, polygon after polygon. */
    int (*polygons)(void *host, unsigned int type, int flags, int size, int count, const int *places);
    /** A KH_POLYGON_TAG_ tag for the polygons at places `first` ... `first` + `count` - 1. */
    int (*polygonTags)(void *host, int first, int count, unsigned int tagType, const char *tag);
} KhObjectImport;

#ifdef __cplusplus
}
#endif
#endif

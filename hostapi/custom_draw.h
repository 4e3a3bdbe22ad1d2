/* Custom objects: handlers that draw into the host's viewports. */
#ifndef KESTRANO_HOSTAPI_CUSTOM_DRAW_H
#define KESTRANO_HOSTAPI_CUSTOM_DRAW_H

#include "hostapi/handlers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Coordinate systems of drawing calls (the host's LWCSYS_ codes). */
#define KH_DRAW_WORLD 0
#define KH_DRAW_OBJECT 1
#define KH_DRAW_ICON 2
#define KH_DRAW_VIEWPORT 3

/* The host's LWCustomObjAccess: the drawing access handed to a custom
 * object's evaluate, valid only during that call. Every drawing function takes
 * `dispData` first. Colours are red, green, blue and alpha in 0..1. */
typedef struct KhCustomObjectAccess {
    /** The viewport being drawn, counted from 0. */
    int view;
    int flags;
    void *dispData;
    void (*setColor)(void *dispData, float rgba[4]);
    void (*setPattern)(void *dispData, int pattern);
    void (*setTexture)(void *dispData, int size, unsigned char *image);
    void (*setUvs)(void *dispData, double uv0[2], double uv1[2], double uv2[2], double uv3[2]);
    void (*point)(void *dispData, double position[3], int coordinates);
    void (*line)(void *dispData, double from[3], double to[3], int coordinates);
    void (*triangle)(void *dispData, double a[3], double b[3], double c[3], int coordinates);
    void (*quad)(void *dispData, double a[3], double b[3], double c[3], double d[3], int coordinates);
    void (*circle)(void *dispData, double centre[3], double radius, int coordinates);
    void (*text)(void *dispData, double position[3], const char *text, int justification, int coordinates);
    double viewPosition[3];
    double viewDirection[3];
    void (*setCoordinateItem)(void *dispData, KhItemId item);
    void (*polygon)(void *dispData, unsigned int count, double (*points)[3], int coordinates);
    void (*indexedPolygon)(void *dispData, unsigned int count, unsigned int *indices, double (*points)[3],
                           int coordinates);
    void (*setDrawMode)(void *dispData, unsigned int mode);
    void (*disk)(void *dispData, double centre[3], double radius, int coordinates);
    void (*setPart)(void *dispData, unsigned int part);
} KhCustomObjectAccess;

/* The host's LWCustomObjHandler: the record a "CustomObjHandler" activation
 * fills. */
typedef struct KhCustomObjectHandler {
    KhInstanceFuncs *inst;
    KhItemFuncs *item;
    KhRenderFuncs *rend;
    /** Draws the instance's item for one viewport redraw. */
    void (*evaluate)(KhInstance instance, const KhCustomObjectAccess *access);
    unsigned int (*flags)(KhInstance instance);
} KhCustomObjectHandler;

#ifdef __cplusplus
}
#endif
#endif

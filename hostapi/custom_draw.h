/* Custom objects: handlers that draw into the host's viewports. */
#ifndef KESTRANO_HOSTAPI_CUSTOM_DRAW_H
#define KESTRANO_HOSTAPI_CUSTOM_DRAW_H

#include "hostapi/handlers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Coordinate systems of drawing calls. */
#define KH_DRAW_WORLD 1

/* The drawing access handed to a custom object's evaluate, valid only during
 * that call. Colours are red, green, blue and alpha in 0..1. */
typedef struct KhCustomObjectAccess {
    void *host;
    /** The viewport being drawn, counted from 0. */
    int view;
    void (*setColor)(void *host, const float rgba[4]);
    void (*point)(void *host, const double position[3], int coordinates);
    void (*line)(void *host, const double from[3], const double to[3], int coordinates);
    void (*circle)(void *host, const double centre[3], double radius, int coordinates);
} KhCustomObjectAccess;

/* The record a "CustomObjHandler" activation fills. */
typedef struct KhCustomObjectHandler {
    KhInstanceFuncs instance;
    KhItemFuncs item;
    KhRenderFuncs render;
    /** Draws the instance's item for one viewport redraw. */
    void (*evaluate)(KhInstance instance, const KhCustomObjectAccess *access);
    unsigned int (*flags)(KhInstance instance);
} KhCustomObjectHandler;

#ifdef __cplusplus
}
#endif
#endif

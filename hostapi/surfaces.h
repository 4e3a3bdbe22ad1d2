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

/* No built server uses them yet; they gain operations as servers need them. */
typedef struct KhTextureService {
    void *host;
} KhTextureService;
typedef struct KhImageService {
    void *host;
} KhImageService;
#ifdef __cplusplus
}
#endif
#endif

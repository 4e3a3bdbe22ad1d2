/* "Surface Functions 4", "Texture Functions 4" and "LW Image List 6". */
#ifndef KESTRANO_HOSTAPI_SURFACES_H
#define KESTRANO_HOSTAPI_SURFACES_H
#ifdef __cplusplus
extern "C" {
#endif
/* No built server uses them yet; they gain operations as servers need them. */
typedef struct KhSurfaceService { void *host; } KhSurfaceService;
typedef struct KhTextureService { void *host; } KhTextureService;
typedef struct KhImageService { void *host; } KhImageService;
#ifdef __cplusplus
}
#endif
#endif

/* "LW Communication Ring": topics that plug-ins send messages on. */
#ifndef KESTRANO_HOSTAPI_RING_H
#define KESTRANO_HOSTAPI_RING_H
#ifdef __cplusplus
extern "C" {
#endif
/* No built server uses it yet; it gains operations as servers need them. */
typedef struct KhRingService { void *host; } KhRingService;
#ifdef __cplusplus
}
#endif
#endif

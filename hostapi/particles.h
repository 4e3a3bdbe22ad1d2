/* "Particle Services": host particle systems and their buffers. */
#ifndef KESTRANO_HOSTAPI_PARTICLES_H
#define KESTRANO_HOSTAPI_PARTICLES_H
#ifdef __cplusplus
extern "C" {
#endif
/* No built server uses it yet; it gains operations as servers need them. */
typedef struct KhParticleService { void *host; } KhParticleService;
#ifdef __cplusplus
}
#endif
#endif

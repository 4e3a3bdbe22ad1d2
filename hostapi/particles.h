/* "Particle Services": host particle systems and their buffers. */
#ifndef KESTRANO_HOSTAPI_PARTICLES_H
#define KESTRANO_HOSTAPI_PARTICLES_H

#include "hostapi/scene.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Standard buffers, by flag. */
#define KH_PARTICLE_POSITION 0x1u
#define KH_PARTICLE_SIZE 0x2u
#define KH_PARTICLE_SCALE 0x4u
#define KH_PARTICLE_ROTATION 0x8u
#define KH_PARTICLE_VELOCITY 0x10u
#define KH_PARTICLE_AGE 0x20u
#define KH_PARTICLE_FORCE 0x40u
#define KH_PARTICLE_PRESSURE 0x80u
#define KH_PARTICLE_TEMPERATURE 0x100u
#define KH_PARTICLE_MASS 0x200u
#define KH_PARTICLE_LINK 0x400u
#define KH_PARTICLE_ID 0x800u
#define KH_PARTICLE_ENABLE 0x1000u
#define KH_PARTICLE_RGBA 0x2000u

/* Particle types. */
#define KH_PARTICLE_TYPE_POINT 0

/* Data types of named buffers. */
#define KH_BUFFER_FLOAT 0
#define KH_BUFFER_INT 1
#define KH_BUFFER_BYTE 2

/* Values per particle of the standard buffers: position, velocity, force,
 * rotation and scale 3 floats; size, age, pressure, temperature, mass 1 float;
 * rgba 4 floats; id and link 1 int; enable 1 byte. */

typedef struct KhParticleSystem KhParticleSystem;
typedef struct KhParticleBuffer KhParticleBuffer;

typedef struct KhParticleService {
    void *host;
    /** A new system with the standard buffers of `bufferFlags`; the caller owns
     *  it until destroy. */
    KhParticleSystem *(*create)(void *host, unsigned int bufferFlags, int particleType);
    void (*destroy)(void *host, KhParticleSystem *system);
    /** Shows the system with the item (an item may carry several systems). */
    void (*attach)(void *host, KhParticleSystem *system, KhItemId item);
    /** The standard buffer of one flag, or NULL when the system has none. */
    KhParticleBuffer *(*standardBuffer)(void *host, KhParticleSystem *system, unsigned int flag);
    /** A new named buffer of `components` values of a KH_BUFFER_ type per particle. */
    KhParticleBuffer *(*addBuffer)(void *host, KhParticleSystem *system, const char *name, int dataType,
                                   int components);
    int (*count)(void *host, KhParticleSystem *system);
    /** Adds a particle with every value zero; returns its index. */
    int (*addParticle)(void *host, KhParticleSystem *system);
    /** Copies one particle's values (the buffer's type and component count) from `value`. */
    void (*setParticle)(void *host, KhParticleBuffer *buffer, int index, const void *value);
    /** Copies one particle's values into `value`. */
    void (*getParticle)(void *host, KhParticleBuffer *buffer, int index, void *value);
    /** Removes every particle; the buffers stay. */
    void (*clear)(void *host, KhParticleSystem *system);
    /** The systems attached to an item: writes up to `max` into `systems`, returns how many there are. */
    int (*systemsOfItem)(void *host, KhItemId item, KhParticleSystem **systems, int max);
    /** A named buffer by name, or NULL. */
    KhParticleBuffer *(*namedBuffer)(void *host, KhParticleSystem *system, const char *name);
} KhParticleService;

#ifdef __cplusplus
}
#endif
#endif

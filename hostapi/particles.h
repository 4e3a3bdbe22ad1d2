/* "Particle Services": host particle systems and their buffers. A system is
 * a set of buffers, one per kind of value, each holding one value per
 * particle. */
#ifndef KESTRANO_HOSTAPI_PARTICLES_H
#define KESTRANO_HOSTAPI_PARTICLES_H

#include "hostapi/item_id.h"
#include "hostapi/states.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Standard buffers, by flag, with the value each particle has in them. */
#define KH_PARTICLE_POSITION 0x1         /* 3 floats */
#define KH_PARTICLE_SIZE 0x2             /* 1 float */
#define KH_PARTICLE_SCALE 0x4            /* 3 floats */
#define KH_PARTICLE_ROTATION 0x8         /* 3 floats */
#define KH_PARTICLE_VELOCITY 0x10        /* 3 floats */
#define KH_PARTICLE_AGE 0x20             /* 1 float */
#define KH_PARTICLE_FORCE 0x40           /* 1 float */
#define KH_PARTICLE_PRESSURE 0x80        /* 1 float */
#define KH_PARTICLE_TEMPERATURE 0x100    /* 1 float */
#define KH_PARTICLE_MASS 0x200           /* 1 float */
#define KH_PARTICLE_LINK 0x400           /* 1 int */
#define KH_PARTICLE_ID 0x800             /* 1 int */
#define KH_PARTICLE_ENABLE 0x1000        /* 1 byte: dead 0, alive 1, limbo 2 */
#define KH_PARTICLE_RGBA 0x2000          /* 4 bytes */
#define KH_PARTICLE_COLLISION_AGE 0x4000 /* 1 float */

/* Particle types. */
#define KH_PARTICLE_TYPE_POINT 0
#define KH_PARTICLE_TYPE_TRAIL 1

/* Data types of added buffers. */
#define KH_BUFFER_FLOAT 0
#define KH_BUFFER_INT 1
#define KH_BUFFER_BYTE 2

typedef struct KhParticleSystem KhParticleSystem;
typedef struct KhParticleBuffer KhParticleBuffer;

/* The host's LWPSBufDesc: a buffer the module adds, passed by value. */
typedef struct KhParticleBufferDesc {
    const char *name;
    int dataType;   /* KH_BUFFER_ */
    int components; /* values per particle */
} KhParticleBufferDesc;

/* The host's LWPSysFuncs. Systems and buffers are the host's; the module
 * holds a system from create until destroy, and its buffers as long as the
 * system lives. */
typedef struct KhParticleService {
    /** A new system with the standard buffers of `bufferFlags` and no particles. */
    KhParticleSystem *(*create)(int bufferFlags, int particleType);
    int (*destroy)(KhParticleSystem *system);
    /** Makes every buffer hold `particles` particles. */
    int (*init)(KhParticleSystem *system, int particles);
    /** Frees the buffers' values. */
    void (*cleanup)(KhParticleSystem *system);
    void (*load)(KhParticleSystem *system, KhLoadState *state);
    void (*save)(KhParticleSystem *system, KhSaveState *state);
    int (*count)(KhParticleSystem *system);
    /** Shows the system with the item; an item may carry several systems and
     *  a system may go with several items. */
    void (*attach)(KhParticleSystem *system, KhItemId item);
    void (*detach)(KhParticleSystem *system, KhItemId item);
    /** The systems attached to the item, a list the host owns that ends with
     *  NULL; valid until the next call. */
    KhParticleSystem **(*systemsOf)(KhItemId item);
    KhParticleBuffer *(*addBuffer)(KhParticleSystem *system, KhParticleBufferDesc desc);
    /** The standard buffer of one flag, or NULL when the system has none. */
    KhParticleBuffer *(*buffer)(KhParticleSystem *system, int flag);
    /** Copies every particle's values at once, to and from `data`. */
    void (*setBufferData)(KhParticleBuffer *buffer, void *data);
    void (*getBufferData)(KhParticleBuffer *buffer, void *data);
    /** Adds a particle; returns its index. */
    int (*addParticle)(KhParticleSystem *system);
    /** Copies one particle's values (the buffer's type and count) from `value`. */
    void (*setParticle)(KhParticleBuffer *buffer, int index, void *value);
    void (*getParticle)(KhParticleBuffer *buffer, int index, void *value);
    /** Removes one particle. */
    void (*removeParticle)(KhParticleSystem *system, int index);
} KhParticleService;

#ifdef __cplusplus
}
#endif
#endif

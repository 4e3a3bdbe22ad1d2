/* "Animation Envelopes", "Channel Info 2" and "LWVParmFuncs 2": animated values
 * that the host keeps, evaluates and lets the artist edit. */
#ifndef KESTRANO_HOSTAPI_ENVELOPES_H
#define KESTRANO_HOSTAPI_ENVELOPES_H

#include "hostapi/states.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Envelope types. */
#define KH_ENVELOPE_PERCENT 4

typedef struct KhChannelGroup KhChannelGroup;
typedef struct KhEnvelope KhEnvelope;
typedef struct KhEnvelopeKey KhEnvelopeKey;

typedef struct KhEnvelopeService {
    void *host;
    /** A new group under `parent` (NULL: the scene's root group). */
    KhChannelGroup *(*createGroup)(void *host, KhChannelGroup *parent, const char *name);
    void (*destroyGroup)(void *host, KhChannelGroup *group);
    /** A new envelope in the group, without keys; the caller owns it until destroy. */
    KhEnvelope *(*create)(void *host, KhChannelGroup *group, const char *name, int type);
    void (*destroy)(void *host, KhEnvelope *envelope);
    /** The value at a time in seconds: 0 without keys, the key's value with one,
     *  linear between keys and constant outside them. */
    double (*evaluate)(void *host, KhEnvelope *envelope, double time);
    /** Replaces the keys of `to` with copies of the keys of `from`. */
    void (*copy)(void *host, KhEnvelope *to, KhEnvelope *from);
    /** Writes the keys through the save state, in the host's own form. */
    void (*save)(void *host, KhEnvelope *envelope, const KhSaveState *state);
    /** Reads keys written by save; returns non-zero on success. */
    int (*load)(void *host, KhEnvelope *envelope, const KhLoadState *state);
    KhEnvelopeKey *(*createKey)(void *host, KhEnvelope *envelope, double time, double value);
    void (*destroyKey)(void *host, KhEnvelope *envelope, KhEnvelopeKey *key);
    /** The key after `key` in time order (the first when `key` is NULL), or NULL. */
    KhEnvelopeKey *(*nextKey)(void *host, KhEnvelope *envelope, KhEnvelopeKey *key);
    void (*keyValue)(void *host, KhEnvelope *envelope, KhEnvelopeKey *key, double *time, double *value);
    /** Opens the host's envelope editor on the envelope. */
    void (*edit)(void *host, KhChannelGroup *group, KhEnvelope *envelope);
} KhEnvelopeService;

typedef struct KhChannelService {
    void *host;
    /** The group's name, owned by the host. */
    const char *(*groupName)(void *host, KhChannelGroup *group);
    /** The group's parent, NULL for a root group. */
    KhChannelGroup *(*groupParent)(void *host, KhChannelGroup *group);
} KhChannelService;

/* No built server uses it yet. */
typedef struct KhVParmService {
    void *host;
} KhVParmService;

#ifdef __cplusplus
}
#endif
#endif

/* "Animation Envelopes", "Channel Info 2" and "LWVParmFuncs 2": animated values
 * that the host keeps, evaluates and lets the artist edit. */
#ifndef KESTRANO_HOSTAPI_ENVELOPES_H
#define KESTRANO_HOSTAPI_ENVELOPES_H

#include "hostapi/states.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's identifiers; each is a plain pointer the host hands out. */
typedef struct KhChannelGroup KhChannelGroup;
typedef struct KhEnvelope KhEnvelope;
typedef struct KhEnvelopeKey KhEnvelopeKey;
typedef struct KhChannel KhChannel;
typedef struct KhVParm KhVParm;
typedef struct KhTextureContext KhTextureContext;
typedef struct KhMicropolygon KhMicropolygon;
struct KhTexture;

/* Envelope types. */
#define KH_ENVELOPE_FLOAT 2
#define KH_ENVELOPE_DISTANCE 3
#define KH_ENVELOPE_PERCENT 4
#define KH_ENVELOPE_ANGLE 5

/* What keyGet and keySet read or write of a key (the host's LWKeyTag); the
 * value is a double for each. */
#define KH_KEY_VALUE 0
#define KH_KEY_TIME 1
#define KH_KEY_SHAPE 2
#define KH_KEY_TENSION 3
#define KH_KEY_CONTINUITY 4
#define KH_KEY_BIAS 5
#define KH_KEY_PARAM_0 6
#define KH_KEY_PARAM_1 7
#define KH_KEY_PARAM_2 8
#define KH_KEY_PARAM_3 9

/* Envelope and channel events (the host's LWEnvEvent). */
#define KH_ENVELOPE_EVENT_DESTROY 0
#define KH_ENVELOPE_EVENT_KEY_INSERT 1
#define KH_ENVELOPE_EVENT_KEY_DELETE 2
#define KH_ENVELOPE_EVENT_KEY_VALUE 3
#define KH_ENVELOPE_EVENT_KEY_TIME 4
#define KH_CHANNEL_EVENT_VALUE 5
#define KH_CHANNEL_EVENT_TRACK 6
#define KH_CHANNEL_EVENT_CREATE 7
#define KH_CHANNEL_EVENT_EDIT_TEST 8
#define KH_ENVELOPE_EVENT_RENAME 9

typedef int (*KhEnvelopeEventFunc)(void *data, KhEnvelope *envelope, int event, void *eventData);
typedef int (*KhChannelEventFunc)(void *data, KhChannel *channel, int event, void *eventData);

/* The host's LWEnvelopeFuncs. Functions answering a `const char *` return
 * NULL on success or the host's error text. */
typedef struct KhEnvelopeService {
    /** A new envelope in the group, without keys; the caller owns it until destroy. */
    KhEnvelope *(*create)(KhChannelGroup *group, const char *name, int type);
    void (*destroy)(KhEnvelope *envelope);
    /** A new group under `parent` (NULL: the scene's root). */
    KhChannelGroup *(*createGroup)(KhChannelGroup *parent, const char *name);
    void (*destroyGroup)(KhChannelGroup *group);
    /** Replaces the keys of `to` with copies of the keys of `from`. */
    const char *(*copy)(KhEnvelope *to, KhEnvelope *from);
    /** Reads keys written by save. */
    const char *(*load)(KhEnvelope *envelope, const KhLoadState *state);
    /** Writes the keys through the save state, in the host's own form. */
    const char *(*save)(KhEnvelope *envelope, const KhSaveState *state);
    /** The value at a time in seconds. */
    double (*evaluate)(KhEnvelope *envelope, double time);
    /** Opens the host's envelope editor on the envelope. */
    int (*edit)(KhChannelGroup *group, KhEnvelope *envelope, int flags, void *data);
    int (*age)(KhEnvelope *envelope);
    KhEnvelopeKey *(*createKey)(KhEnvelope *envelope, double time, double value);
    void (*destroyKey)(KhEnvelope *envelope, KhEnvelopeKey *key);
    KhEnvelopeKey *(*findKey)(KhEnvelope *envelope, double time);
    /** The key after `key` in time order (the first when `key` is NULL), or NULL. */
    KhEnvelopeKey *(*nextKey)(KhEnvelope *envelope, KhEnvelopeKey *key);
    KhEnvelopeKey *(*previousKey)(KhEnvelope *envelope, KhEnvelopeKey *key);
    /** Writes or reads one KH_KEY_ value of a key; non-zero when done. */
    int (*keySet)(KhEnvelope *envelope, KhEnvelopeKey *key, int tag, void *value);
    int (*keyGet)(KhEnvelope *envelope, KhEnvelopeKey *key, int tag, void *value);
    int (*setEnvelopeEvent)(KhEnvelope *envelope, KhEnvelopeEventFunc event, void *data);
    int (*groupSet)(KhEnvelope *envelope, KhChannelGroup *group, int tag, void *value);
    int (*groupGet)(KhEnvelope *envelope, KhChannelGroup *group, int tag, void *value);
} KhEnvelopeService;

/* The host's LWChannelInfo, version 2. */
typedef struct KhChannelService {
    /** The group after `group` under `parent` (the first for NULL; roots for a NULL parent). */
    KhChannelGroup *(*nextGroup)(KhChannelGroup *parent, KhChannelGroup *group);
    KhChannel *(*nextChannel)(KhChannelGroup *parent, KhChannel *channel);
    /** The group's name, owned by the host. */
    const char *(*groupName)(KhChannelGroup *group);
    const char *(*channelName)(KhChannel *channel);
    /** The group's parent, NULL for a root group. */
    KhChannelGroup *(*groupParent)(KhChannelGroup *group);
    KhChannelGroup *(*channelParent)(KhChannel *channel);
    int (*channelType)(KhChannel *channel);
    double (*channelEvaluate)(KhChannel *channel, double time);
    KhEnvelope *(*channelEnvelope)(KhChannel *channel);
    int (*setChannelEvent)(KhChannel *channel, KhChannelEventFunc event, void *data);
    const char *(*server)(KhChannel *channel, const char *className, int index);
    unsigned int (*serverFlags)(KhChannel *channel, const char *className, int index);
    void *(*serverInstance)(KhChannel *channel, const char *className, int index);
    int (*serverApply)(KhChannel *channel, const char *className, const char *name, int flags);
    void (*serverRemove)(KhChannel *channel, const char *className, const char *name, void *instance);
} KhChannelService;

typedef int (*KhVParmEventFunc)(KhVParm *parm, void *userData, int eventCode, void *eventData);

/* The host's LWVParmFuncs. No server of the module uses one yet; the table is
 * looked up at activation all the same. */
typedef struct KhVParmService {
    KhVParm *(*create)(int envelopeType, int textureType);
    void (*destroy)(KhVParm *parm);
    void (*setup)(KhVParm *parm, const char *channelName, KhChannelGroup *group, KhTextureContext *context,
                  KhVParmEventFunc event, const char *pluginName, void *userData);
    const char *(*copy)(KhVParm *to, KhVParm *from);
    const char *(*load)(KhVParm *parm, const KhLoadState *state);
    const char *(*save)(KhVParm *parm, const KhSaveState *state);
    double (*getValue)(KhVParm *parm, double time, KhMicropolygon *spot, double *result);
    int (*setValue)(KhVParm *parm, double *value);
    int (*getState)(KhVParm *parm);
    void (*setState)(KhVParm *parm, int state);
    void (*editEnvelope)(KhVParm *parm);
    void (*editTexture)(KhVParm *parm);
    void (*initSpot)(KhMicropolygon *spot);
    void (*getEnvelopes)(KhVParm *parm, KhEnvelope *envelopes[3]);
    struct KhTexture *(*getTexture)(KhVParm *parm);
} KhVParmService;

#ifdef __cplusplus
}
#endif
#endif

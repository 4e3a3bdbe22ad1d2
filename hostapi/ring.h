/* "LW Communication Ring": named topics that plug-ins talk to each other on.
 * Messages are delivered synchronously, inside the send, to every listener of
 * the topic. */
#ifndef KESTRANO_HOSTAPI_RING_H
#define KESTRANO_HOSTAPI_RING_H

#ifdef __cplusplus
extern "C" {
#endif

/** The host's RingEvent: `listenerData` is what the listener attached with;
 *  `portData` is the host's own and means nothing to the module. */
typedef void (*KhRingListener)(void *listenerData, void *portData, int eventCode, void *eventData);

/* The host's LWComRing. The topic strings are only read, though the host
 * declares them writable. */
typedef struct KhRingService {
    /** Starts delivering the topic's messages to `listener`. */
    int (*attach)(char *topic, void *listenerData, KhRingListener listener);
    /** Stops delivering to the listener attached with that data; nothing when
     *  there is none. */
    void (*detach)(char *topic, void *listenerData);
    void (*send)(char *topic, int eventCode, void *eventData);
} KhRingService;

#ifdef __cplusplus
}
#endif
#endif

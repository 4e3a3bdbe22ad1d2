/* "LW Communication Ring": named topics that plug-ins talk to each other on.
 * Messages are delivered synchronously, inside send, to every listener of the
 * topic in the order they attached. */
#ifndef KESTRANO_HOSTAPI_RING_H
#define KESTRANO_HOSTAPI_RING_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KhRingListener)(void *listenerData, int eventCode, void *eventData);

typedef struct KhRingService {
    void *host;
    void (*attach)(void *host, const char *topic, void *listenerData, KhRingListener listener);
    /** Removes the listener with that data from the topic; nothing when absent. */
    void (*detach)(void *host, const char *topic, void *listenerData);
    void (*send)(void *host, const char *topic, int eventCode, void *eventData);
} KhRingService;

#ifdef __cplusplus
}
#endif
#endif

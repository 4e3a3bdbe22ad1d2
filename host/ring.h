#pragma once
// The host's communication ring: the module's one way onto it.

#include "hostapi/ring.h"

namespace kestrano::host {

/// Delivers the topic's messages to `listener` with `listenerData`; false
/// when the host offers no ring.
bool ringAttach(const char *topic, void *listenerData, KhRingListener listener);
/// Stops delivering the topic to the listener attached with that data.
void ringDetach(const char *topic, void *listenerData);
/// Sends a message to every listener of the topic; they run before it returns.
void ringSend(const char *topic, int eventCode, void *eventData);

}  // namespace kestrano::host

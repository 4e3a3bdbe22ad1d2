#include "host/ring.h"

#include <string>

#include "host/host_services.h"

namespace kestrano::host {
namespace {

// The host takes writable topics; it gets a copy, never our constant text.
struct Topic {
    explicit Topic(const char *text) : text(text ? text : "") {}
    char *get() { return text.data(); }
    std::string text;
};

}  // namespace

bool ringAttach(const char *topic, void *listenerData, KhRingListener listener) {
    const KhRingService *ring = hostServices().ring;
    if (ring == nullptr || ring->attach == nullptr || topic == nullptr || listener == nullptr)
        return false;
    Topic copy(topic);
    ring->attach(copy.get(), listenerData, listener);
    return true;
}

void ringDetach(const char *topic, void *listenerData) {
    const KhRingService *ring = hostServices().ring;
    if (ring == nullptr || ring->detach == nullptr || topic == nullptr)
        return;
    Topic copy(topic);
    ring->detach(copy.get(), listenerData);
}

void ringSend(const char *topic, int eventCode, void *eventData) {
    const KhRingService *ring = hostServices().ring;
    if (ring == nullptr || ring->send == nullptr || topic == nullptr)
        return;
    Topic copy(topic);
    ring->send(copy.get(), eventCode, eventData);
}

}  // namespace kestrano::host

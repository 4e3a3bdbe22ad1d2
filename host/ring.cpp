#include "host/ring.h"

#include <list>
#include <mutex>
#include <string>

#include "host/host_services.h"

namespace kestrano::host {
namespace {

// The host takes topics as writable text and may keep the pointer it was given
// at attach: it gets a copy of ours that stays where it is until the module
// is unloaded. A module uses a handful of topics.
char *lastingTopic(const char *topic) {
    static std::mutex guard;
    static std::list<std::string> topics;
    const std::lock_guard<std::mutex> lock(guard);
    for (std::string &known : topics)
        if (known == topic)
            return known.data();
    return topics.emplace_back(topic).data();
}

}  // namespace

bool ringAttach(const char *topic, void *listenerData, KhRingListener listener) {
    const KhRingService *ring = hostServices().ring;
    if (ring == nullptr || ring->attach == nullptr || topic == nullptr || listener == nullptr)
        return false;
    ring->attach(lastingTopic(topic), listenerData, listener);
    return true;
}

void ringDetach(const char *topic, void *listenerData) {
    const KhRingService *ring = hostServices().ring;
    if (ring == nullptr || ring->detach == nullptr || topic == nullptr)
        return;
    ring->detach(lastingTopic(topic), listenerData);
}

void ringSend(const char *topic, int eventCode, void *eventData) {
    const KhRingService *ring = hostServices().ring;
    if (ring == nullptr || ring->send == nullptr || topic == nullptr)
        return;
    ring->send(lastingTopic(topic), eventCode, eventData);
}

}  // namespace kestrano::host

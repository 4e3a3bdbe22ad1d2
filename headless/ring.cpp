/*
 * Delivers messages synchronously to listeners grouped by topic, for C callers through a service
 * record and for C++ callers directly. The static callbacks drop calls with a null topic and pass
 * the rest to the members. Serial numbers tell registrations apart while a delivery is running,
 * and one depth counter covers nested sends on all topics.
 */
#include "headless/ring.h"

#include <algorithm>

namespace kestrano::headless {

// The C calls of Ring's service records, each a named function.
struct RingCalls {
    static void ringAttach(void *host, const char *topic, void *data, KhRingListener listener) {
        if (topic && listener)
            static_cast<Ring *>(host)->attach(topic, data, listener);
    }

    static void ringDetach(void *host, const char *topic, void *data) {
        if (topic)
            static_cast<Ring *>(host)->detach(topic, data);
    }

    static void ringSend(void *host, const char *topic, int eventCode, void *eventData) {
        if (topic)
            static_cast<Ring *>(host)->send(topic, eventCode, eventData);
    }
};

Ring::Ring() {
    service_.host = this;
    service_.attach = RingCalls::ringAttach;
    service_.detach = RingCalls::ringDetach;
    service_.send = RingCalls::ringSend;
}

void Ring::attach(const std::string &topic, void *data, KhRingListener listener) {
    topics_[topic].push_back({nextSerial_++, data, listener});
}

void Ring::detach(const std::string &topic, void *data) {
    auto found = topics_.find(topic);
    if (found != topics_.end())
        std::erase_if(found->second, [data](const Listener &listener) { return listener.data == data; });
}

void Ring::send(const std::string &topic, int eventCode, void *eventData) {
    ++sent_;
    // Deliveries nest 64 deep; a send from inside the 64th finds depth_ at 64 and is dropped.
    if (depth_ >= kMaxDepth) {
        ++dropped_;
        return;
    }
    auto found = topics_.find(topic);
    if (found == topics_.end())
        return;
    // A copy: the listeners may change the topic's list while we deliver.
    const std::vector<Listener> snapshot = found->second;
    ++depth_;
    for (const Listener &listener : snapshot) {
        // Looked up afresh for each listener, as the previous one may have changed the list.
        // Comparing serials rather than data means that a listener detached and attached again
        // during the delivery counts as new and waits for the next send.
        const std::vector<Listener> &now = topics_[topic];
        bool attached =
            std::any_of(now.begin(), now.end(), [&](const Listener &l) { return l.serial == listener.serial; });
        if (attached)
            listener.func(listener.data, eventCode, eventData);
    }
    --depth_;
}

std::size_t Ring::listeners(const std::string &topic) const {
    auto found = topics_.find(topic);
    return found == topics_.end() ? 0 : found->second.size();
}

}  // namespace kestrano::headless

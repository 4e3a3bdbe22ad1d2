/*
 * Passes messages between callers that share only a topic name. The service record's C functions
 * check their arguments and hand over to the Ring made last, whose send calls the topic's
 * listeners directly, before it returns. A listener may therefore send again inside a delivery,
 * and a depth counter common to all topics limits that nesting.
 */
#include "headless/ring.h"

#include <algorithm>

namespace kestrano::headless {

namespace {

// The process's live Ring, for the record's calls.
Ring *current = nullptr;

}  // namespace

// The C calls of Ring's service records, each a named function.
struct RingCalls {
    static int ringAttach(char *topic, void *data, KhRingListener listener) {
        if (!current || !topic || !listener)
            return 0;
        current->attach(topic, data, listener);
        return 1;
    }

    static void ringDetach(char *topic, void *data) {
        if (current && topic)
            current->detach(topic, data);
    }

    static void ringSend(char *topic, int eventCode, void *eventData) {
        if (current && topic)
            current->send(topic, eventCode, eventData);
    }
};

Ring::Ring() {
    current = this;
    service_.attach = RingCalls::ringAttach;
    service_.detach = RingCalls::ringDetach;
    service_.send = RingCalls::ringSend;
}

Ring::~Ring() {
    if (current == this)
        current = nullptr;
}

void Ring::attach(const std::string &topic, void *data, KhRingListener listener) {
    // Each attachment gets a fresh serial, so a listener detached and attached again during a
    // delivery counts as new and misses that message.
    topics_[topic].push_back({nextSerial_++, data, listener});
}

void Ring::detach(const std::string &topic, void *data) {
    auto found = topics_.find(topic);
    if (found != topics_.end())
        std::erase_if(found->second, [data](const Listener &listener) { return listener.data == data; });
}

void Ring::send(const std::string &topic, int eventCode, void *eventData) {
    // Counted before any test, so dropped messages and those without listeners are included.
    ++sent_;
    // With a limit of 64, the 65th delivery nested inside the others is the first to be dropped.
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
        // Read again for each listener, since the one called before it may have detached others.
        const std::vector<Listener> &now = topics_[topic];
        bool attached =
            std::any_of(now.begin(), now.end(), [&](const Listener &l) { return l.serial == listener.serial; });
        if (attached)
            listener.func(listener.data, nullptr, eventCode, eventData);
    }
    --depth_;
}

std::size_t Ring::listeners(const std::string &topic) const {
    auto found = topics_.find(topic);
    return found == topics_.end() ? 0 : found->second.size();
}

}  // namespace kestrano::headless

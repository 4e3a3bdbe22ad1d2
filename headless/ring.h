// "LW Communication Ring": topics with listeners, messages delivered inside send.
#ifndef KESTRANO_HEADLESS_RING_H
#define KESTRANO_HEADLESS_RING_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hostapi/ring.h"

namespace kestrano::headless {

/// Listeners per topic in attach order. send() calls the listeners attached
/// when it starts, in order, skipping any detached meanwhile; listeners may
/// attach, detach and send during a delivery. Sends nested deeper than
/// kMaxDepth are dropped (and counted) so that two listeners answering each
/// other cannot exhaust the stack. The record's calls reach the one live Ring
/// of the process and do nothing when there is none; listeners get no port
/// data (NULL).
struct RingCalls;

class Ring {
public:
    static constexpr int kMaxDepth = 64;

    Ring();
    ~Ring();
    Ring(const Ring &) = delete;
    Ring &operator=(const Ring &) = delete;

    KhRingService *service() { return &service_; }

    void attach(const std::string &topic, void *data, KhRingListener listener);
    /// Removes every listener of the topic with that data.
    void detach(const std::string &topic, void *data);
    void send(const std::string &topic, int eventCode, void *eventData);

    /// Listeners attached to a topic now.
    std::size_t listeners(const std::string &topic) const;
    /// Messages sent (delivered or not), and those dropped for nesting too deep.
    std::size_t sent() const { return sent_; }
    std::size_t dropped() const { return dropped_; }

private:
    friend struct RingCalls;
    struct Listener {
        std::uint64_t serial;
        void *data;
        KhRingListener func;
    };
    std::map<std::string, std::vector<Listener>, std::less<>> topics_;
    std::uint64_t nextSerial_ = 1;
    int depth_ = 0;
    std::size_t sent_ = 0;
    std::size_t dropped_ = 0;
    KhRingService service_{};
};

}  // namespace kestrano::headless

#endif

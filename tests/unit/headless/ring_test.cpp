#include <gtest/gtest.h>

#include <string>

#include "headless/host.h"

using namespace kestrano::headless;

namespace {

// Listeners that note their calls and, once, act on the ring during a delivery.
struct Probe {
    std::string name;
    std::string *log;
    KhRingService *ring = nullptr;
    enum Action { None, DetachNext, AttachLate, SendNested, DetachSelf, Echo } action = None;
    Probe *other = nullptr;
};

void listen(void *data, int code, void *) {
    Probe &probe = *static_cast<Probe *>(data);
    *probe.log += probe.name + std::to_string(code) + " ";
    KhRingService &ring = *probe.ring;
    Probe::Action action = probe.action;
    if (code != 1 && action != Probe::Echo)
        return;  // nested messages only note
    switch (action) {
    case Probe::None: break;
    case Probe::DetachNext: ring.detach(ring.host, "topic", probe.other); break;
    case Probe::AttachLate: ring.attach(ring.host, "topic", probe.other, listen); break;
    case Probe::SendNested: ring.send(ring.host, "topic", 2, nullptr); break;
    case Probe::DetachSelf: ring.detach(ring.host, "topic", &probe); break;
    case Probe::Echo: ring.send(ring.host, "topic", code + 1, nullptr); break;
    }
}

}  // namespace

TEST(Ring, DeliversInAttachOrderAndCopesWithChangesDuringDelivery) {
    struct Case {
        const char *label;
        Probe::Action firstAction;
        const char *expected;
    } cases[] = {
        {"plain", Probe::None, "a1 b1 c1 "},
        // b detached by a before its turn is not called.
        {"detach a later listener", Probe::DetachNext, "a1 c1 "},
        // d attached during the delivery waits for the next message.
        {"attach during delivery", Probe::AttachLate, "a1 b1 c1 "},
        // The nested message reaches everyone before the outer one goes on.
        {"nested send", Probe::SendNested, "a1 a2 b2 c2 b1 c1 "},
        {"detach itself", Probe::DetachSelf, "a1 b1 c1 "},
    };
    for (const Case &c : cases) {
        Host host;
        KhRingService &ring = *static_cast<KhRingService *>(host.service(KH_SERVICE_RING));
        std::string log;
        Probe a{"a", &log, &ring}, b{"b", &log, &ring}, cc{"c", &log, &ring}, d{"d", &log, &ring};
        a.action = c.firstAction;
        a.other = c.firstAction == Probe::AttachLate ? &d : &b;
        ring.attach(ring.host, "topic", &a, listen);
        ring.attach(ring.host, "topic", &b, listen);
        ring.attach(ring.host, "topic", &cc, listen);
        ring.attach(ring.host, "elsewhere", &d, listen);
        ring.send(ring.host, "topic", 1, nullptr);
        EXPECT_EQ(log, c.expected) << c.label;
    }
}

TEST(Ring, DetachRemovesTheListenerAndDeepEchoesStop) {
    Host host;
    KhRingService &ring = *static_cast<KhRingService *>(host.service(KH_SERVICE_RING));
    std::string log;
    Probe echo{"e", &log, &ring, Probe::Echo};
    ring.attach(ring.host, "topic", &echo, listen);
    ring.send(ring.host, "topic", 1, nullptr);
    // Each message sends the next; the ring stops the chain at its depth limit.
    EXPECT_EQ(host.ring().dropped(), 1u);
    EXPECT_EQ(host.ring().sent(), static_cast<std::size_t>(Ring::kMaxDepth) + 1);
    ring.detach(ring.host, "topic", &echo);
    ring.detach(ring.host, "topic", &echo);  // absent: nothing
    ring.detach(ring.host, "missing", &echo);
    log.clear();
    ring.send(ring.host, "topic", 1, nullptr);
    EXPECT_EQ(log, "");
    EXPECT_EQ(host.ring().listeners("topic"), 0u);
}

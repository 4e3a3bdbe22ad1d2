#include <gtest/gtest.h>

#include <string>

#include "headless/host.h"

using namespace kestrano::headless;

namespace {

char topic[] = "topic";
char elsewhere[] = "elsewhere";
char missing[] = "missing";

// Listeners that note their calls and, once, act on the ring during a delivery.
struct Probe {
    std::string name;
    std::string *log;
    KhRingService *ring = nullptr;
    enum Action { None, DetachNext, AttachLate, SendNested, DetachSelf, Echo } action = None;
    Probe *other = nullptr;
};

void listen(void *data, void *, int code, void *) {
    Probe &probe = *static_cast<Probe *>(data);
    *probe.log += probe.name + std::to_string(code) + " ";
    KhRingService &ring = *probe.ring;
    Probe::Action action = probe.action;
    if (code != 1 && action != Probe::Echo)
        return;  // nested messages only note
    switch (action) {
    case Probe::None: break;
    case Probe::DetachNext: ring.detach(topic, probe.other); break;
    case Probe::AttachLate: ring.attach(topic, probe.other, listen); break;
    case Probe::SendNested: ring.send(topic, 2, nullptr); break;
    case Probe::DetachSelf: ring.detach(topic, &probe); break;
    case Probe::Echo: ring.send(topic, code + 1, nullptr); break;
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
        ring.attach(topic, &a, listen);
        ring.attach(topic, &b, listen);
        ring.attach(topic, &cc, listen);
        ring.attach(elsewhere, &d, listen);
        ring.send(topic, 1, nullptr);
        EXPECT_EQ(log, c.expected) << c.label;
    }
}

TEST(Ring, DetachRemovesTheListenerAndDeepEchoesStop) {
    Host host;
    KhRingService &ring = *static_cast<KhRingService *>(host.service(KH_SERVICE_RING));
    std::string log;
    Probe echo{"e", &log, &ring, Probe::Echo};
    ring.attach(topic, &echo, listen);
    ring.send(topic, 1, nullptr);
    // Each message sends the next; the ring stops the chain at its depth limit.
    EXPECT_EQ(host.ring().dropped(), 1u);
    EXPECT_EQ(host.ring().sent(), static_cast<std::size_t>(Ring::kMaxDepth) + 1);
    ring.detach(topic, &echo);
    ring.detach(topic, &echo);  // absent: nothing
    ring.detach(missing, &echo);
    log.clear();
    ring.send(topic, 1, nullptr);
    EXPECT_EQ(log, "");
    EXPECT_EQ(host.ring().listeners("topic"), 0u);
}

TEST(Ring, WithoutAHostTheCallsDoNothing) {
    KhRingService ring{};
    std::string log;
    Probe probe{"p", &log};
    {
        Host host;
        ring = *static_cast<KhRingService *>(host.service(KH_SERVICE_RING));
        EXPECT_EQ(ring.attach(topic, &probe, listen), 1);
        EXPECT_EQ(ring.attach(nullptr, &probe, listen), 0);
        EXPECT_EQ(ring.attach(topic, &probe, nullptr), 0);
        ring.send(nullptr, 1, nullptr);
        ring.detach(nullptr, &probe);
    }
    // The host is gone: the calls it handed out answer safely.
    EXPECT_EQ(ring.attach(topic, &probe, listen), 0);
    ring.send(topic, 1, nullptr);
    ring.detach(topic, &probe);
    EXPECT_EQ(log, "");
}

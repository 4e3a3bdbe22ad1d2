// The ring and particle bridges against the headless host, and without one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host.h"
#include "host/host_services.h"
#include "host/particles.h"
#include "host/ring.h"

namespace kestrano::host {
namespace {

// Gives each test its own headless host, with the bridge's services acquired from it.
class BridgesInHost : public ::testing::Test {
public:
    void SetUp() override {
        host = std::make_unique<headless::Host>();
        ASSERT_TRUE(acquireHostServices(headless::Host::globalFunction()));
    }
    // Runs before the `host` member is destroyed, so the bridge lets go of the services while the
    // host that gave them still exists.
    void TearDown() override { resetHostServices(); }
    std::unique_ptr<headless::Host> host;
};

// A listener that keeps what it hears as text. The port shows up as " port" when it is not null,
// so an expected "7 hello" also checks that none was passed.
struct Heard {
    std::vector<std::string> events;
    // `data` is the pointer given to ringAttach, and `eventData` is read as a C string, so a Heard
    // that is attached must not be sent null.
    static void listen(void *data, void *port, int code, void *eventData) {
        static_cast<Heard *>(data)->events.push_back(std::to_string(code) + (port ? " port" : "") + " " +
                                                     static_cast<const char *>(eventData));
    }
};

TEST_F(BridgesInHost, RingListenersHearTheirTopicUntilDetached) {
    Heard heard, other;
    EXPECT_TRUE(ringAttach("bridge_topic", &heard, Heard::listen));
    EXPECT_TRUE(ringAttach("other_topic", &other, Heard::listen));
    // An attach without a topic or without a function is refused, and the listener attached above
    // stays as it was.
    EXPECT_FALSE(ringAttach(nullptr, &heard, Heard::listen));
    EXPECT_FALSE(ringAttach("bridge_topic", &heard, nullptr));
    char hello[] = "hello";
    ringSend("bridge_topic", 7, hello);
    std::string topic = "bridge_topic";  // the same text from elsewhere reaches the same listeners
    ringSend(topic.c_str(), 8, hello);
    // The topic and the data pointer name the listener to remove, so the event with code 9 is not
    // recorded.
    ringDetach("bridge_topic", &heard);
    ringSend("bridge_topic", 9, hello);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"7 hello", "8 hello"}));
    EXPECT_TRUE(other.events.empty());
    // The ring was given the address of a local, so it must be detached before `other` goes out of
    // scope.
    ringDetach("other_topic", &other);
}

TEST_F(BridgesInHost, ParticlesAreKeptFromTheFirstAndTheSystemsOfAnItemListed) {
    const KhItemId item = host->scene().addObject("Fluid");
    KhParticleSystem *system = createParticleSystem(KH_PARTICLE_ID, KH_PARTICLE_TYPE_POINT);
    ASSERT_NE(system, nullptr);
    attachParticleSystem(system, item);
    EXPECT_EQ(particleSystemsOf(item), (std::vector<KhParticleSystem *>{system}));
    EXPECT_TRUE(particleSystemsOf(KH_NO_ITEM).empty());
    KhParticleBuffer *id = standardParticleBuffer(system, KH_PARTICLE_ID);
    for (int i = 0; i < 4; ++i) {
        // The new particle's index is returned, so the four ids are 10, 11, 12 and 13 at indexes 0
        // to 3.
        ASSERT_EQ(addParticle(system), i);
        const int value = 10 + i;
        setParticleValue(id, i, &value);
    }
    // Particles 2 and 3 go. Index 1 still holding 11 shows that the removal was from the end and
    // moved nothing.
    keepParticles(system, 2);
    EXPECT_EQ(particleCount(system), 2);
    int values[4] = {-1, -1, -1, -1};
    getParticleValue(id, 1, values);
    EXPECT_EQ(values[0], 11);
    keepParticles(system, 5);  // more than there are: nothing removed
    EXPECT_EQ(particleCount(system), 2);
    // A count below zero keeps none, just as 0 would.
    keepParticles(system, -3);
    EXPECT_EQ(particleCount(system), 0);
    EXPECT_NE(addParticleBuffer(system, "extra", KH_BUFFER_FLOAT, 3), nullptr);
    EXPECT_EQ(addParticleBuffer(system, nullptr, KH_BUFFER_FLOAT, 3), nullptr);
    destroyParticleSystem(system);
    EXPECT_TRUE(particleSystemsOf(item).empty());
}

TEST_F(BridgesInHost, AServiceAnsweringNoListOrLackingCallsGivesNothing) {
    // A reference to the host's own table, so a slot changed here changes what the bridge calls.
    // The copy below is needed to put it back.
    KhParticleService &ps = *host->particles().service();
    const KhParticleService original = ps;
    const KhItemId item = host->scene().addObject("Fluid");
    KhParticleSystem *system = createParticleSystem(KH_PARTICLE_POSITION, 0);
    attachParticleSystem(system, item);
    addParticle(system);
    ps.systemsOf = [](KhItemId) -> KhParticleSystem ** { return nullptr; };
    ps.removeParticle = nullptr;
    ps.count = [](KhParticleSystem *) { return -5; };  // a count below zero is none
    EXPECT_TRUE(particleSystemsOf(item).empty());
    EXPECT_EQ(particleCount(system), 0);
    // Must get by without the missing removeParticle; the count of 1 after the table is restored
    // shows the particle was left alone.
    keepParticles(system, 0);
    // Restored before the last calls, so that the real count and the host's own functions are used
    // for the final check and clean-up.
    ps = original;
    EXPECT_EQ(particleCount(system), 1);
    destroyParticleSystem(system);
}

TEST(BridgesWithoutHost, EveryCallIsSafeAndGivesNothing) {
    resetHostServices();
    EXPECT_FALSE(particlesOffered());
    EXPECT_EQ(createParticleSystem(KH_PARTICLE_POSITION, 0), nullptr);
    EXPECT_EQ(standardParticleBuffer(nullptr, KH_PARTICLE_POSITION), nullptr);
    EXPECT_EQ(particleCount(nullptr), 0);
    // A valid index starts at 0, so -1 stands for no particle added.
    EXPECT_EQ(addParticle(nullptr), -1);
    EXPECT_TRUE(particleSystemsOf(KH_NO_ITEM).empty());
    float value[4] = {1, 2, 3, 4};
    getParticleValue(nullptr, 0, value);
    setParticleValue(nullptr, 0, value);
    keepParticles(nullptr, 0);
    destroyParticleSystem(nullptr);
    EXPECT_EQ(value[0], 1.0f);
    Heard heard;
    EXPECT_FALSE(ringAttach("bridge_topic", &heard, Heard::listen));
    // Null event data is fine here: the attach was refused, so Heard::listen never runs to read
    // it.
    ringSend("bridge_topic", 1, nullptr);
    ringDetach("bridge_topic", &heard);
    EXPECT_TRUE(heard.events.empty());
}

}  // namespace
}  // namespace kestrano::host

/*
 * Checks how the module looks up the host's services and how a server activation depends on that.
 * A fake host stands in for the host's look-up function: it reports a chosen host kind, withholds
 * chosen services and notes every name asked for. The acquired services are kept for the whole
 * process, so each test begins with FakeGlobal::reset, which also drops what an earlier test
 * acquired.
 */
#include "host/host_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/activation.h"

namespace kestrano::host {
namespace {

// A host that answers every name except those it is told to miss, and records the look-ups.
struct FakeGlobal {
    static inline std::uint32_t kind = KH_HOST_LAYOUT;
    static inline std::set<std::string> missing;
    static inline std::vector<std::string> asked;
    static inline int record = 0;

    // The system ID is a number carried in the pointer and not an address. Further low bits are
    // mixed into it, so hostKind equals the kind only if they are masked off. It is answered
    // before the missing set is consulted, so it cannot be withheld. Every other service gets the
    // address of one dummy, which is enough as the tests only compare with null.
    static void *global(const char *name, int) {
        asked.emplace_back(name);
        if (std::string(name) == KH_SERVICE_SYSTEM_ID)
            return reinterpret_cast<void *>(std::uintptr_t{kind | 0x123u});
        if (missing.count(name))
            return nullptr;
        return &record;
    }
    // The cached services go last, so that the next acquisition starts afresh against the new kind
    // and missing set.
    static void reset(std::uint32_t k, std::set<std::string> miss = {}) {
        kind = k;
        missing = std::move(miss);
        asked.clear();
        resetHostServices();
    }
};

bool asked(const std::string &name) {
    for (const std::string &a : FakeGlobal::asked)
        if (a == name)
            return true;
    return false;
}

const char *const kPanelAndInterface[] = {KH_SERVICE_CLASSIC_PANELS, KH_SERVICE_FORM_PANELS, KH_SERVICE_INTERFACE};
const char *const kSceneServices[] = {KH_SERVICE_SCENE,   KH_SERVICE_TIME,      KH_SERVICE_CAMERAS,  KH_SERVICE_ITEMS,
                                      KH_SERVICE_OBJECTS, KH_SERVICE_PARTICLES, KH_SERVICE_COMMANDS, KH_SERVICE_BONES};

TEST(HostServices, HostKindDecidesWhichServicesAreLookedUp) {
    struct Case {
        std::uint32_t kind;
        bool panels, interface, scene;
    };
    const Case cases[] = {
        {KH_HOST_LAYOUT, true, true, true},
        {KH_HOST_MODELER, true, false, false},
        {KH_HOST_SCREAMERNET, false, false, true},
    };
    // Checks the names asked for as well as the pointers, because a service the host kind does not
    // need must not even be looked up.
    for (const Case &c : cases) {
        FakeGlobal::reset(c.kind);
        ASSERT_TRUE(acquireHostServices(FakeGlobal::global)) << std::hex << c.kind;
        EXPECT_EQ(hostServices().hostKind, c.kind);
        EXPECT_EQ(asked(KH_SERVICE_FORM_PANELS), c.panels);
        EXPECT_EQ(asked(KH_SERVICE_CLASSIC_PANELS), c.panels);
        EXPECT_EQ(asked(KH_SERVICE_INTERFACE), c.interface);
        EXPECT_EQ(hostServices().interface != nullptr, c.interface);
        for (const char *name : kSceneServices)
            EXPECT_EQ(asked(name), c.scene) << name;
        EXPECT_NE(hostServices().messages, nullptr);
    }
}

TEST(HostServices, AcquisitionHappensOncePerProcess) {
    FakeGlobal::reset(KH_HOST_LAYOUT);
    ASSERT_TRUE(acquireHostServices(FakeGlobal::global));
    const std::size_t first = FakeGlobal::asked.size();
    ASSERT_TRUE(acquireHostServices(FakeGlobal::global));
    // An unchanged number of look-ups shows that the second call was answered from what is already
    // held.
    EXPECT_EQ(FakeGlobal::asked.size(), first);
}

TEST(HostServices, AMissingServiceFailsAndIsTriedAgainLater) {
    FakeGlobal::reset(KH_HOST_LAYOUT, {KH_SERVICE_DIRECTORIES});
    EXPECT_FALSE(acquireHostServices(FakeGlobal::global));
    EXPECT_NE(hostServices().messages, nullptr);  // found before the missing one
    EXPECT_FALSE(asked(KH_SERVICE_NODE_EDITOR));  // the first missing one ends the look-up
    // There is no reset here, so the success below shows that the earlier failure was not
    // remembered.
    FakeGlobal::missing.clear();
    EXPECT_TRUE(acquireHostServices(FakeGlobal::global));
    EXPECT_NE(hostServices().directories, nullptr);
}

TEST(HostServices, MissingServicesOfTheHostKindFail) {
    const std::pair<std::uint32_t, const char *> cases[] = {
        {KH_HOST_LAYOUT, KH_SERVICE_INTERFACE},
        {KH_HOST_MODELER, KH_SERVICE_FORM_PANELS},
        {KH_HOST_SCREAMERNET, KH_SERVICE_COMMANDS},
        {KH_HOST_LAYOUT, KH_SERVICE_BONES},
    };
    // Each row withholds one service that its host kind needs, so that service alone makes the
    // acquisition fail.
    for (const auto &[kind, name] : cases) {
        FakeGlobal::reset(kind, {name});
        EXPECT_FALSE(acquireHostServices(FakeGlobal::global)) << name;
    }
    // Modeler has no use for the scene services.
    FakeGlobal::reset(KH_HOST_MODELER, {KH_SERVICE_COMMANDS, KH_SERVICE_ITEMS});
    EXPECT_TRUE(acquireHostServices(FakeGlobal::global));
}

// The three calls follow the order of the activation: a version other than the expected one ends
// it before any look-up, a missing service ends it before the fill function runs, and only then is
// the record filled, once.
TEST(Activation, VersionIsCheckedBeforeAnythingElse) {
    FakeGlobal::reset(KH_HOST_LAYOUT);
    int filled = 0;
    EXPECT_EQ(activateServer(5, 4, FakeGlobal::global, [&] { ++filled; }), KH_ACTIVATE_BAD_VERSION);
    EXPECT_TRUE(FakeGlobal::asked.empty());
    FakeGlobal::reset(KH_HOST_LAYOUT, {KH_SERVICE_RING});
    EXPECT_EQ(activateServer(4, 4, FakeGlobal::global, [&] { ++filled; }), KH_ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ(filled, 0);
    FakeGlobal::reset(KH_HOST_LAYOUT);
    EXPECT_EQ(activateServer(3, 3, FakeGlobal::global, [&] { ++filled; }), KH_ACTIVATE_OK);
    EXPECT_EQ(filled, 1);
}

}  // namespace
}  // namespace kestrano::host

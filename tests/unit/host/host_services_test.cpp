/*
 * Checks how `acquireHostServices` fills the shared `hostServices()` record through a host's
 * look-up function, and what the bridge functions and `activateServer` make of the result. A fake
 * look-up returns one zeroed table for ordinary names, null for names marked missing, and logs
 * what it was asked. The tests then compare that log with the record. Both the fake's settings and
 * the record are static state, so each test starts with `FakeGlobal::reset`; otherwise it would
 * see the services an earlier test acquired.
 */
#include "host/host_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/activation.h"
#include "host/bone_info.h"
#include "host/camera_info.h"
#include "host/interface_info.h"
#include "host/item_info.h"
#include "host/scene_info.h"
#include "host/time_info.h"

namespace kestrano::host {
namespace {

// A host that answers every name except those it is told to miss, and records the look-ups.
struct FakeGlobal {
    static inline std::uint32_t kind = KH_HOST_LAYOUT;
    static inline std::set<std::string> missing;
    static inline std::vector<std::string> asked;
    /// Every service answers this zeroed table: data records read zero,
    /// function slots are null.
    alignas(8) static inline unsigned char record[1024] = {};

    // Static and without a context argument, because it is passed on as a plain function; that is
    // why the settings and the log are static too.
    static void *global(const char *name, int) {
        // Logged before any answer is chosen, so a name that is then refused still counts as asked
        // for.
        asked.emplace_back(name);
        // The system identifier is a number carried in the pointer, not an address. Extra low bits
        // are mixed in, so where the kind constant leaves those bits clear, `hostKind` equals it
        // only if acquisition strips them.
        if (std::string(name) == KH_SERVICE_SYSTEM_ID)
            return reinterpret_cast<void *>(std::uintptr_t{kind | 0x123u});
        if (missing.count(name))
            return nullptr;
        return record;
    }
    static void reset(std::uint32_t k, std::set<std::string> miss = {}) {
        kind = k;
        missing = std::move(miss);
        asked.clear();
        // A successful acquisition is kept, so without this the next call would return at once and
        // `asked` would stay empty.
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
// Looked up as a group: a host kind gets all of these or none. The interface service is left out
// because ScreamerNet has the scene without it.
const char *const kSceneServices[] = {KH_SERVICE_SCENE,   KH_SERVICE_TIME,      KH_SERVICE_CAMERAS,  KH_SERVICE_ITEMS,
                                      KH_SERVICE_OBJECTS, KH_SERVICE_PARTICLES, KH_SERVICE_COMMANDS, KH_SERVICE_BONES};

TEST(HostServices, HostKindDecidesWhichServicesAreLookedUp) {
    struct Case {
        std::uint32_t kind;
        bool panels, interface, scene;
    };
    // Three flags are needed because the kinds overlap differently: Layout has everything, Modeler
    // only the panels, ScreamerNet only the scene.
    const Case cases[] = {
        {KH_HOST_LAYOUT, true, true, true},
        {KH_HOST_MODELER, true, false, false},
        {KH_HOST_SCREAMERNET, false, false, true},
    };
    for (const Case &c : cases) {
        FakeGlobal::reset(c.kind);
        ASSERT_TRUE(acquireHostServices(FakeGlobal::global)) << std::hex << c.kind;
        EXPECT_EQ(hostServices().hostKind, c.kind);
        EXPECT_EQ(asked(KH_SERVICE_FORM_PANELS), c.panels);
        EXPECT_EQ(asked(KH_SERVICE_CLASSIC_PANELS), c.panels);
        EXPECT_EQ(asked(KH_SERVICE_INTERFACE), c.interface);
        // The fake misses nothing here, so a null pointer means the service was never asked for.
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
    // The second call must succeed from the kept record, so the log does not grow.
    EXPECT_EQ(FakeGlobal::asked.size(), first);
}

TEST(HostServices, AMissingServiceFailsAndIsTriedAgainLater) {
    FakeGlobal::reset(KH_HOST_LAYOUT, {KH_SERVICE_DIRECTORIES});
    EXPECT_FALSE(acquireHostServices(FakeGlobal::global));
    EXPECT_NE(hostServices().messages, nullptr);  // found before the missing one
    EXPECT_FALSE(asked(KH_SERVICE_NODE_EDITOR));  // the first missing one ends the look-up
    // Only the missing set is cleared, with no reset, so the retry starts from the partly filled
    // record. It succeeds only if the earlier failure was not remembered as final.
    FakeGlobal::missing.clear();
    EXPECT_TRUE(acquireHostServices(FakeGlobal::global));
    EXPECT_NE(hostServices().directories, nullptr);
}

TEST(HostServices, MissingServicesOfTheHostKindFail) {
    // Each pair removes one service that the given host kind cannot do without.
    const std::pair<std::uint32_t, const char *> cases[] = {
        {KH_HOST_LAYOUT, KH_SERVICE_INTERFACE},     {KH_HOST_MODELER, KH_SERVICE_FORM_PANELS},
        {KH_HOST_SCREAMERNET, KH_SERVICE_COMMANDS}, {KH_HOST_LAYOUT, KH_SERVICE_BONES},
        {KH_HOST_LAYOUT, KH_SERVICE_ITEMS},         {KH_HOST_SCREAMERNET, KH_SERVICE_SCENE},
        {KH_HOST_LAYOUT, KH_SERVICE_TIME},          {KH_HOST_SCREAMERNET, KH_SERVICE_CAMERAS},
        {KH_HOST_MODELER, KH_SERVICE_MESSAGES},     {KH_HOST_SCREAMERNET, KH_SERVICE_DIRECTORIES},
    };
    for (const auto &[kind, name] : cases) {
        FakeGlobal::reset(kind, {name});
        EXPECT_FALSE(acquireHostServices(FakeGlobal::global)) << name;
        // The versions match, so activation gets past that check, tries the look-up again and
        // reports its failure.
        EXPECT_EQ(activateServer(1, 1, FakeGlobal::global, [] {}), KH_ACTIVATE_BAD_GLOBAL) << name;
    }
    // Modeler has no use for the scene services.
    FakeGlobal::reset(KH_HOST_MODELER, {KH_SERVICE_COMMANDS, KH_SERVICE_ITEMS});
    EXPECT_TRUE(acquireHostServices(FakeGlobal::global));
}

TEST(HostServices, AProgressMonitorIsOptionalAndNoLogIsAskedFor) {
    FakeGlobal::reset(KH_HOST_LAYOUT, {KH_SERVICE_PROGRESS});
    ASSERT_TRUE(acquireHostServices(FakeGlobal::global));
    EXPECT_TRUE(asked(KH_SERVICE_PROGRESS));
    // The service was asked for and refused, yet acquisition succeeded, so callers have to expect
    // a null here.
    EXPECT_EQ(hostServices().progress, nullptr);
    EXPECT_FALSE(asked("Message Log"));
    EXPECT_FALSE(asked("Progress Monitor"));
}

// Without the scene services (Modeler has none) every bridge answers as for
// no scene; with records that hold nothing, as for an empty one.
TEST(HostServices, BridgesAnswerSafelyWithoutTheirServices) {
    // Run once with no scene services and once with zeroed ones; the trace label tells which pass
    // failed.
    const auto expectEmpty = [](const char *label) {
        SCOPED_TRACE(label);
        // With nothing to list, this is `KH_NO_ITEM`, so the calls below also show how each bridge
        // treats that value.
        const KhItemId unknown = firstItem(KH_ITEM_OBJECT);
        EXPECT_EQ(unknown, KH_NO_ITEM);
        EXPECT_EQ(nextItem(unknown), KH_NO_ITEM);
        EXPECT_STREQ(itemName(unknown), "");
        EXPECT_EQ(itemType(unknown), -1);
        EXPECT_EQ(itemParent(unknown), KH_NO_ITEM);
        EXPECT_EQ(itemServerName(unknown, KH_CLASS_DISPLACEMENT_HANDLER, 1), nullptr);
        EXPECT_EQ(itemChannelGroup(unknown), nullptr);
        // Filled with 7 so that a refused read can be seen to leave the caller's values alone.
        double v[3] = {7, 7, 7};
        EXPECT_FALSE(itemParam(unknown, KH_ITEM_PARAM_POSITION, 0.0, v));
        EXPECT_EQ(v[0], 7.0);
        EXPECT_FALSE(itemSelected(unknown));
        float rgba[4] = {};
        EXPECT_FALSE(itemColor(unknown, KH_ITEM_COLOR_NORMAL, rgba));
        double h = 3.0, vertical = 3.0;
        EXPECT_FALSE(cameraFovAngles(unknown, 0.0, h, vertical));
        EXPECT_EQ(h, 3.0);
        EXPECT_EQ(boneFlags(unknown), 0u);
        EXPECT_EQ(framesPerSecond(), 0.0);
        EXPECT_FALSE(rendering());
        EXPECT_EQ(currentFrame(), 0);
        EXPECT_EQ(currentTime(), 0.0);
    };
    // Modeler is never asked for the scene services, so the bridges must cope with null service
    // pointers.
    FakeGlobal::reset(KH_HOST_MODELER);
    ASSERT_TRUE(acquireHostServices(FakeGlobal::global));
    expectEmpty("Modeler");
    int start = 4, end = 9;
    EXPECT_FALSE(previewRange(start, end));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(sceneName(), nullptr);

    // Here the tables exist but their function slots are null, so checking the table pointer alone
    // would not be enough.
    FakeGlobal::reset(KH_HOST_LAYOUT, {KH_SERVICE_PROGRESS});
    ASSERT_TRUE(acquireHostServices(FakeGlobal::global));
    expectEmpty("Layout, every table empty");
    // Zeroed data still counts as an answer: the 4 and 9 left untouched under Modeler are now
    // overwritten with 0.
    EXPECT_TRUE(previewRange(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(Activation, VersionIsCheckedBeforeAnythingElse) {
    FakeGlobal::reset(KH_HOST_LAYOUT);
    // Counts callback runs across all three activations, so the final 1 shows that only the last
    // one ran it.
    int filled = 0;
    EXPECT_EQ(activateServer(5, 4, FakeGlobal::global, [&] { ++filled; }), KH_ACTIVATE_BAD_VERSION);
    // The refused version, 5 against 4, must end activation before the host is asked for anything.
    EXPECT_TRUE(FakeGlobal::asked.empty());
    // The version passes this time, but a missing service must still keep the callback from
    // running.
    FakeGlobal::reset(KH_HOST_LAYOUT, {KH_SERVICE_RING});
    EXPECT_EQ(activateServer(4, 4, FakeGlobal::global, [&] { ++filled; }), KH_ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ(filled, 0);
    FakeGlobal::reset(KH_HOST_LAYOUT);
    EXPECT_EQ(activateServer(3, 3, FakeGlobal::global, [&] { ++filled; }), KH_ACTIVATE_OK);
    EXPECT_EQ(filled, 1);
}

}  // namespace
}  // namespace kestrano::host

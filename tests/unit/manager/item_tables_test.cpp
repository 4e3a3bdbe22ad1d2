/*
 * Checks the manager's cached lists of scene items against a headless host. Tests put cameras,
 * objects, particle systems or meshes into the host's scene, call the matching rebuild function
 * and read the result back through itemTables(). The tables are shared by the whole suite and do
 * not follow the scene by themselves, so a rebuild has to come between a change and a check. The
 * removal test goes one step further and sends events through a ManagerInstance, whose current tab
 * and open panel decide whether a table loses its row at once, later or not at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host.h"
#include "host/server_activation.h"
#include "manager/item_tables.h"
#include "manager/manager_instance.h"
#include "manager/manager_server.h"
#include "module/manager_tabs.h"
#include "tests/support/counted_meshes.h"

namespace kestrano::manager {
namespace {

using module::MeshImportTabIndex;
using module::ParticleExportTabIndex;
using module::ParticleImportTabIndex;
using module::SdExportTabIndex;

/// One host for the suite: the module's service table is acquired once.
class ItemTablesInHost : public ::testing::Test {
public:
    // The host comes first because the handler record is made through its server records;
    // activation then fills that record in for the manager's server.
    static void SetUpTestSuite() {
        host = new headless::Host();
        KhMasterHandler &local = headless::newHandlerRecord<KhMasterHandler>(host->servers().records());
        using Activation = host::ServerActivation<host::MasterHandlerClass, ManagerServer>;
        ASSERT_EQ(Activation::activate(4, headless::Host::globalFunction(), &local, nullptr), KH_ACTIVATE_OK);
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    // The host outlives each test, so its scene is emptied here; otherwise exact counts such as 40
    // cameras would include an earlier test's items. No table is rebuilt here, so a test rebuilds
    // those it reads.
    void SetUp() override {
        host->unloadModules();
        host->scene().clear();
    }

    static headless::Host *host;
};

headless::Host *ItemTablesInHost::host = nullptr;

// Names are numbered from 0, so the last of 40 is Camera39 and the last of 5000 is Object4999.
// Looking at the front, the middle and the back shows a table that stops early or loses scene
// order, and the id check ties the slot to the object itself, not just to its name.
TEST_F(ItemTablesInHost, TablesGrowSoThatNoCameraOrObjectIsMissing) {
    for (int i = 0; i < 40; ++i)
        host->scene().addCamera("Camera" + std::to_string(i));
    for (int i = 0; i < 5000; ++i)
        host->scene().addObject("Object" + std::to_string(i));
    rebuildCameraTable();
    rebuildObjectTable();
    const auto &cameras = itemTables().cameras.slots();
    const auto &objects = itemTables().objects.slots();
    ASSERT_EQ(cameras.size(), 40u);
    ASSERT_EQ(objects.size(), 5000u);
    EXPECT_EQ(cameras.front().name, "Camera0");
    EXPECT_EQ(cameras.back().name, "Camera39");
    EXPECT_EQ(objects[4095].name, "Object4095");
    EXPECT_EQ(objects.back().name, "Object4999");
    EXPECT_EQ(objects.back().item, host->scene().findByName("Object4999")->id);
}

TEST_F(ItemTablesInHost, NamesAreCutToTheirBufferAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::size_t bytes;
        std::string kept;
    };
    const std::string a63(63, 'a');
    // The byte count includes the terminator, so 64 leaves room for 63 bytes of text. In the
    // fourth case 62 letters and a two-byte character make 64 bytes; cutting at 63 would keep half
    // of that character, so it goes entirely and 62 bytes remain.
    const Case cases[] = {
        {"Short", 64, "Short"},
        {a63, 64, a63},
        {a63 + "b", 64, a63},
        {std::string(62, 'a') + "\xC3\xA9", 64, std::string(62, 'a')},  // é would be split
        {std::string(127, 'p') + "q", 128, std::string(127, 'p')},
        {"", 64, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutName(c.name, c.bytes), c.kept) << c.name;
}

TEST_F(ItemTablesInHost, ParticleItemTableHoldsObjectsWithASystem) {
    const KhItemId plain = host->scene().addObject("Plain");
    const KhItemId carrying = host->scene().addObject("Carrying");
    KhParticleService *particles = host->particles().service();
    KhParticleSystem *system = particles->create(0, 0);
    particles->attach(system, carrying);
    // The table is filled from the state at this moment, so the system has to be attached before
    // the call.
    rebuildParticleItemTable();
    ASSERT_EQ(itemTables().particleItems.slots().size(), 1u);
    EXPECT_EQ(itemTables().particleItems.first(), carrying);
    EXPECT_FALSE(itemTables().particleItems.contains(plain));
    particles->destroy(system);
}

TEST_F(ItemTablesInHost, GeometryTableHoldsObjectsWithPointsAndPolygons) {
    struct Case {
        const char *name;
        int points, polygons;
        bool listed;
    };
    const Case cases[] = {
        {"Empty", 0, 0, false}, {"PointsOnly", 8, 0, false}, {"Cube", 8, 6, true}, {"Triangle", 3, 1, true}};
    testing::CountedMeshes meshes(host->objects());
    for (const Case &c : cases)
        meshes.set(host->scene().addObject(c.name), c.points, c.polygons);
    rebuildGeometryTable();
    std::vector<std::string> listed, expected;
    for (const ItemSlot &slot : itemTables().geometry.slots())
        listed.push_back(slot.name);
    for (const Case &c : cases)
        if (c.listed)
            expected.emplace_back(c.name);
    // Comparing the whole lists checks the order as well: Cube, then Triangle, as they were added.
    EXPECT_EQ(listed, expected);
}

TEST_F(ItemTablesInHost, RemovalEventsTakeTheItemOutWhileItsTabIsShown) {
    std::vector<KhItemId> objects, cameras;
    for (int i = 0; i < 3; ++i)
        objects.push_back(host->scene().addObject("Object" + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        cameras.push_back(host->scene().addCamera("Camera" + std::to_string(i)));
    std::unique_ptr<ManagerInstance> manager = ManagerInstance::create();
    struct Case {
        const char *what;
        int tab;
        bool panel;
        KhItemId removed;
        int pendingRefresh;
        std::size_t objectsLeft, camerasLeft;
    };
    // The case without a panel must stay first: the panel is opened on demand in the loop and
    // stays open for the cases that follow.
    const Case cases[] = {
        {"no panel yet: nothing", SdExportTabIndex, false, objects[1], 0, 3, 2},
        {"camera on a tab that lists no cameras: nothing", MeshImportTabIndex, true, cameras[1], 0, 3, 2},
        // The importer's row goes after the event: the next selection event draws the list again.
        {"object on Particle Import", ParticleImportTabIndex, true, objects[1], kObjectRemoved, 3, 2},
        {"object on SD Export", SdExportTabIndex, true, objects[1], kObjectRemoved, 2, 2},
        {"camera on SD Export", SdExportTabIndex, true, cameras[0], kCameraRemoved, 3, 1},
        {"object on Particle Export", ParticleExportTabIndex, true, objects[0], kObjectRemoved, 2, 2},
    };
    for (const Case &c : cases) {
        // The events only report a removal and the items stay in the scene, so these rebuilds
        // bring back all 3 objects and 2 cameras for the next case.
        rebuildObjectTable();
        rebuildCameraTable();
        if (c.panel && !manager->panel())
            manager->openInterface();
        manager->currentTab = c.tab;
        manager->pendingRefresh = 0;
        manager->event(host::MasterEvent{KH_MASTER_EVENT_ITEM_REMOVED, c.removed, nullptr, nullptr, 0});
        EXPECT_EQ(manager->pendingRefresh, c.pendingRefresh) << c.what;
        EXPECT_EQ(itemTables().objects.slots().size(), c.objectsLeft) << c.what;
        EXPECT_EQ(itemTables().cameras.slots().size(), c.camerasLeft) << c.what;
        // The guard limits this to cases that drop an object row; on Particle Import the row is
        // still there after the event.
        EXPECT_FALSE(c.objectsLeft == 2 && itemTables().objects.contains(c.removed)) << c.what;
    }
    // The removed object's later neighbours moved down, in order.
    EXPECT_EQ(itemTables().objects.slots().front().item, objects[1]);
    // A selection change after a removal rebuilds what the removal touched.
    host->scene().addObject("Object3");
    manager->currentTab = SdExportTabIndex;
    // The last case left pendingRefresh at kObjectRemoved, which this event acts on. The scene
    // still holds the three first objects, so with Object3 the rebuilt table has 4.
    manager->event(host::MasterEvent{KH_MASTER_EVENT_SELECTION_CHANGED, KH_NO_ITEM, nullptr, nullptr, 0});
    EXPECT_EQ(itemTables().objects.slots().size(), 4u);
}

}  // namespace
}  // namespace kestrano::manager

/*
 * Checks what a headless Host answers when a module asks for a service by name. A test builds a
 * Host, fills its Scene, fetches a record by name and casts the untyped pointer to the type that
 * belongs to that name. Some records hold data that is compared with the scene, others hold
 * function pointers that are called with item ids. The global function takes no host argument and
 * answers for the one current Host, so a test's first Host has to be gone before another can be
 * built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "hostapi/object_import.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::headless;

namespace {

// The services every kind answers, then those that depend on the kind.
const char *const kEveryKind[] = {
    KH_SERVICE_RING,        KH_SERVICE_SCENE_OBJECTS, KH_SERVICE_SURFACES,    KH_SERVICE_TEXTURES, KH_SERVICE_IMAGES,
    KH_SERVICE_MESSAGES,    KH_SERVICE_DIRECTORIES,   KH_SERVICE_NODE_EDITOR, KH_SERVICE_NODES,    KH_SERVICE_CHANNELS,
    KH_SERVICE_NODE_INPUTS, KH_SERVICE_NODE_OUTPUTS,  KH_SERVICE_ENVELOPES,   KH_SERVICE_VPARMS,
};

// One service whose presence depends on the host kind, with the expected answer for each kind.
struct KindRow {
    const char *service;
    // The rows below fill these flags by position, so reordering them changes what the table means
    // without a compile error.
    bool layout, modeler, screamerNet;
};

// Layout answers every row. Modeler answers only the two panel services, and ScreamerNet answers
// all but those two and the interface service.
const KindRow kByKind[] = {
    {KH_SERVICE_CLASSIC_PANELS, true, true, false}, {KH_SERVICE_FORM_PANELS, true, true, false},
    {KH_SERVICE_INTERFACE, true, false, false},     {KH_SERVICE_SCENE, true, false, true},
    {KH_SERVICE_TIME, true, false, true},           {KH_SERVICE_CAMERAS, true, false, true},
    {KH_SERVICE_ITEMS, true, false, true},          {KH_SERVICE_OBJECTS, true, false, true},
    {KH_SERVICE_PARTICLES, true, false, true},      {KH_SERVICE_COMMANDS, true, false, true},
    {KH_SERVICE_BONES, true, false, true},
};

}  // namespace

// The fixture holds no state; it only carries the HostKind, and the test body builds the Host
// itself.
class ServicesByKind : public ::testing::TestWithParam<HostKind> {};

TEST_P(ServicesByKind, AnswerAsARealHostOfThatKind) {
    HostKind kind = GetParam();
    Host host(kind);
    // The function is static and finds its host through the current one, so `host` must stay alive
    // for all the calls below.
    KhGlobalFunc global = Host::globalFunction();
    for (const char *name : kEveryKind) {
        void *record = global(name, KH_GLOBAL_TRANSIENT);
        // A missing common service ends the test here, while a mismatch in the table below is only
        // recorded, so one run shows all the wrong rows.
        ASSERT_NE(record, nullptr) << name;
    }
    for (const KindRow &row : kByKind) {
        // The last branch takes whatever is neither Layout nor Modeler. A further HostKind would
        // be compared with the ScreamerNet column unless it gets its own branch.
        bool expected = kind == HostKind::Layout    ? row.layout
                        : kind == HostKind::Modeler ? row.modeler
                                                    : row.screamerNet;
        EXPECT_EQ(global(row.service, KH_GLOBAL_TRANSIENT) != nullptr, expected) << row.service;
    }
    // This service returns a number in the pointer's bits, not an address, so it is converted and
    // must not be dereferenced. Under the mask it equals the HostKind value, which ties the enum's
    // numbers to the host interface.
    auto id = reinterpret_cast<std::uintptr_t>(global(KH_SERVICE_SYSTEM_ID, KH_GLOBAL_TRANSIENT));
    EXPECT_EQ(id & KH_SYSTEM_KIND_MASK, static_cast<std::uintptr_t>(kind));
    // A name that is not offered, or no name at all, is answered with null.
    EXPECT_EQ(global("LW Item Info 5", KH_GLOBAL_TRANSIENT), nullptr);
    EXPECT_EQ(global("", KH_GLOBAL_TRANSIENT), nullptr);
    EXPECT_EQ(global(nullptr, KH_GLOBAL_TRANSIENT), nullptr);
}

// The kind's name becomes the suffix of the test name, so hostKindName has to give distinct names
// of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Kinds, ServicesByKind,
                         ::testing::Values(HostKind::Layout, HostKind::Modeler, HostKind::ScreamerNet),
                         [](const auto &info) { return std::string(hostKindName(info.param)); });

TEST(Services, ARemovedServiceAnswersMissingUntilRestored) {
    Host host;
    ASSERT_NE(host.service(KH_SERVICE_MESSAGES), nullptr);
    host.removeService(KH_SERVICE_MESSAGES);
    // Asked through the global function this time, because a removal has to show there as well as
    // in the host's own lookup.
    EXPECT_EQ(Host::globalFunction()(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT), nullptr);
    EXPECT_FALSE(host.offers(KH_SERVICE_MESSAGES));
    host.restoreService(KH_SERVICE_MESSAGES);
    EXPECT_NE(host.service(KH_SERVICE_MESSAGES), nullptr);
}

TEST(Services, OneHostAtATime) {
    // With no Host alive, even a service that every kind offers is missing. This also needs
    // earlier tests to have left no host behind.
    EXPECT_EQ(Host::globalFunction()(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT), nullptr);
    {
        Host host;
        EXPECT_EQ(Host::current(), &host);
        // The constructor throws, so the destructor of `second` does not run. The refusal itself
        // must therefore leave the current host untouched.
        EXPECT_THROW(Host second(HostKind::Modeler), HostError);
        EXPECT_EQ(Host::current(), &host);  // the refused one changed nothing
        EXPECT_NE(Host::globalFunction()(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT), nullptr);
    }
    EXPECT_EQ(Host::current(), nullptr);
    EXPECT_EQ(Host::globalFunction()(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT), nullptr);
    // Once the first host is destroyed its place is free again, for a host of another kind too.
    Host next(HostKind::ScreamerNet);
    EXPECT_EQ(Host::current(), &next);
}

TEST(Services, SceneRecordsReportTheScene) {
    Host host;
    Scene &scene = host.scene();
    KhItemId cube = scene.addObject("Cube");
    KhItemId camera = scene.addCamera("Camera");
    // The second argument makes Cube the parent, which the firstChild, nextChild and parent checks
    // rely on.
    KhItemId child = scene.addObject("Child", cube);
    KhItemId bone = scene.addBone("Root", cube);
    // This bone is added after Root but under another object. If next() ignored the owner, it
    // would turn up as Root's successor.
    scene.addBone("Other", child);
    scene.applyServer(cube, KH_CLASS_DISPLACEMENT_HANDLER, "First");
    scene.applyServer(cube, KH_CLASS_DISPLACEMENT_HANDLER, "Second");
    scene.select(child);
    scene.setPreviewRange(5, 25);
    scene.setFramesPerSecond(25.0);
    // Frame 50 at 25 frames per second is 2.0 seconds, the time expected below. At the default
    // rate of 30 it would be about 1.67, so a rate that was ignored would show.
    scene.goToFrame(50);
    scene.setContentDirectory("/content/");

    auto *items = static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));
    EXPECT_EQ(items->first(KH_ITEM_OBJECT, KH_NO_ITEM), cube);
    EXPECT_EQ(items->next(cube), child);
    EXPECT_EQ(items->next(child), KH_NO_ITEM);
    EXPECT_EQ(items->first(KH_ITEM_CAMERA, KH_NO_ITEM), camera);
    EXPECT_EQ(items->first(KH_ITEM_LIGHT, KH_NO_ITEM), KH_NO_ITEM);
    // For bones the second argument names the owning object; for objects, cameras and lights
    // KH_NO_ITEM is passed.
    EXPECT_EQ(items->first(KH_ITEM_BONE, cube), bone);
    EXPECT_EQ(items->next(bone), KH_NO_ITEM);  // the other bone belongs to another object
    EXPECT_EQ(items->firstChild(cube), child);
    EXPECT_EQ(items->nextChild(cube, child), KH_NO_ITEM);
    EXPECT_EQ(items->firstChild(child), KH_NO_ITEM);
    EXPECT_STREQ(items->name(child), "Child");
    // No item here has this id. The name is then an empty string rather than null, and the type is
    // -1.
    EXPECT_STREQ(items->name(itemWithNumber(0x7777u)), "");
    EXPECT_EQ(items->type(camera), KH_ITEM_CAMERA);
    EXPECT_EQ(items->type(itemWithNumber(0x7777u)), -1);
    EXPECT_EQ(items->parent(child), cube);
    // Servers are numbered from 1 in the order they were applied. Index 0, an index past the last
    // one and a class with no servers all give null.
    EXPECT_STREQ(items->serverName(cube, KH_CLASS_DISPLACEMENT_HANDLER, 1), "First");
    EXPECT_STREQ(items->serverName(cube, KH_CLASS_DISPLACEMENT_HANDLER, 2), "Second");
    EXPECT_EQ(items->serverName(cube, KH_CLASS_DISPLACEMENT_HANDLER, 3), nullptr);
    EXPECT_EQ(items->serverName(cube, KH_CLASS_DISPLACEMENT_HANDLER, 0), nullptr);
    EXPECT_EQ(items->serverName(cube, KH_CLASS_CUSTOM_OBJECT_HANDLER, 1), nullptr);
    EXPECT_EQ(items->selected(child), 1u);
    EXPECT_EQ(items->selected(cube), 0u);

    auto *ui = static_cast<KhInterfaceService *>(host.service(KH_SERVICE_INTERFACE));
    EXPECT_EQ(ui->previewStart, 5);
    EXPECT_EQ(ui->previewEnd, 25);
    EXPECT_EQ(ui->previewStep, 1);
    EXPECT_DOUBLE_EQ(ui->currentTime, 2.0);
    // The next two lines index this array, so a null pointer has to stop the test first.
    ASSERT_NE(ui->selectedItems, nullptr);
    EXPECT_EQ(ui->selectedItems[0], child);
    // The list ends with KH_NO_ITEM and carries no count, so readers must stop at that entry.
    EXPECT_EQ(ui->selectedItems[1], KH_NO_ITEM);
    EXPECT_EQ(ui->itemFlags(child), KH_ITEM_FLAG_SELECTED);
    EXPECT_EQ(ui->itemFlags(cube), 0u);

    auto *time = static_cast<KhTimeInfo *>(host.service(KH_SERVICE_TIME));
    EXPECT_EQ(time->frame, 50);
    EXPECT_DOUBLE_EQ(time->time, 2.0);
    auto *sceneInfo = static_cast<KhSceneInfo *>(host.service(KH_SERVICE_SCENE));
    EXPECT_DOUBLE_EQ(sceneInfo->framesPerSecond, 25.0);
    EXPECT_EQ(sceneInfo->renderMode, KH_RENDERING_NONE);
    EXPECT_STREQ(sceneInfo->name, "Untitled");
    EXPECT_EQ(sceneInfo->renderCamera(0.0), camera);
    // The directory service is itself a function rather than a record, hence the reinterpret_cast.
    // A folder type that was not set, or a null type, gives null.
    const auto directory = reinterpret_cast<KhDirectoryFunc>(host.service(KH_SERVICE_DIRECTORIES));
    EXPECT_STREQ(directory("Content"), "/content/");
    EXPECT_EQ(directory("Plugins"), nullptr);
    EXPECT_EQ(directory(nullptr), nullptr);
}

// The time, scene and interface records are data the module reads whenever
// it likes: each change of the scene shows in them at once.
TEST(Services, DataRecordsFollowEveryChangeOfTheScene) {
    Host host;
    Scene &scene = host.scene();
    const KhItemId cube = scene.addObject("Cube");
    const KhItemId light = scene.addLight("Light");
    // The three pointers are fetched once and never again. The checks below pass only if the host
    // updates the records in place instead of handing out new ones.
    const auto *time = static_cast<const KhTimeInfo *>(host.service(KH_SERVICE_TIME));
    const auto *info = static_cast<const KhSceneInfo *>(host.service(KH_SERVICE_SCENE));
    const auto *ui = static_cast<const KhInterfaceService *>(host.service(KH_SERVICE_INTERFACE));
    const auto selection = [&] {
        std::vector<KhItemId> ids;
        // The list pointer is read afresh from the record on each call, so the helper still works
        // if a selection change moves the array.
        for (const KhItemId *id = ui->selectedItems; *id != KH_NO_ITEM; ++id)
            ids.push_back(*id);
        return ids;
    };

    // At the default 30 frames per second, 1.5 seconds is frame 45.
    host.goToTime(1.5);
    EXPECT_EQ(time->frame, 45);
    EXPECT_DOUBLE_EQ(time->time, 1.5);
    EXPECT_DOUBLE_EQ(ui->currentTime, 1.5);
    // Changing the rate keeps the frame and recomputes the time: frame 45 at 24 frames per second
    // is 1.875 seconds.
    scene.setFramesPerSecond(24.0);
    EXPECT_DOUBLE_EQ(info->framesPerSecond, 24.0);
    EXPECT_DOUBLE_EQ(time->time, 45.0 / 24.0);
    scene.setSceneName("shot.lws");
    EXPECT_STREQ(info->name, "shot.lws");
    scene.setPreviewRange(-3, 9);
    EXPECT_EQ(ui->previewStart, -3);
    EXPECT_EQ(ui->previewEnd, 9);
    scene.setRendering(true);
    EXPECT_NE(info->renderMode, KH_RENDERING_NONE);
    scene.setRendering(false);
    EXPECT_EQ(info->renderMode, KH_RENDERING_NONE);

    scene.select(light);
    scene.addToSelection(cube);
    EXPECT_EQ(selection(), (std::vector<KhItemId>{cube, light}));  // in item order
    // Removing an item must also take it out of the selection, or the module would read the id of
    // an item that is gone.
    host.removeItem(cube);
    EXPECT_EQ(selection(), std::vector<KhItemId>{light});
    scene.clearSelection();
    EXPECT_TRUE(selection().empty());
    // The scene still stands at frame 45 here, so the zeros below come from clear().
    scene.clear();
    EXPECT_EQ(time->frame, 0);
    EXPECT_DOUBLE_EQ(time->time, 0.0);
}

// The functions reach the scene without a context: with no scene alive they
// answer as for an unknown item.
TEST(Services, SceneFunctionsWithoutASceneAnswerSafely) {
    // The records are copied by value so that their function pointers can still be called after
    // the host that supplied them is destroyed.
    KhItemService items{};
    KhInterfaceService ui{};
    KhCameraService cameras{};
    KhBoneService bones{};
    KhDirectoryFunc directory = nullptr;
    KhItemId cube = KH_NO_ITEM, camera = KH_NO_ITEM;
    {
        Host host;
        cube = host.scene().addObject("Cube");
        camera = host.scene().addCamera("Camera");
        host.scene().setContentDirectory("/content/");
        items = *static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));
        ui = *static_cast<KhInterfaceService *>(host.service(KH_SERVICE_INTERFACE));
        cameras = *static_cast<KhCameraService *>(host.service(KH_SERVICE_CAMERAS));
        bones = *static_cast<KhBoneService *>(host.service(KH_SERVICE_BONES));
        directory = reinterpret_cast<KhDirectoryFunc>(host.service(KH_SERVICE_DIRECTORIES));
        // These calls work while the host lives, so the empty answers further down are due to its
        // absence and not to a bad copy.
        ASSERT_STREQ(items.name(cube), "Cube");
        ASSERT_STREQ(directory("Content"), "/content/");
    }
    EXPECT_EQ(items.first(KH_ITEM_OBJECT, KH_NO_ITEM), KH_NO_ITEM);
    EXPECT_EQ(items.next(cube), KH_NO_ITEM);
    EXPECT_STREQ(items.name(cube), "");
    EXPECT_EQ(items.type(cube), -1);
    EXPECT_EQ(items.serverName(cube, KH_CLASS_DISPLACEMENT_HANDLER, 1), nullptr);
    EXPECT_EQ(items.channelGroup(cube), nullptr);
    // The buffer starts at 7 to show that zeros are really written, not that the array was left
    // alone. The colour and angle checks start from 1 for the same reason.
    double v[3] = {7, 7, 7};
    items.param(cube, KH_ITEM_PARAM_POSITION, 0.0, v);
    EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{0, 0, 0}));
    // A null output pointer has to be accepted too; the test only needs the call to return.
    items.param(cube, KH_ITEM_PARAM_POSITION, 0.0, nullptr);
    EXPECT_EQ(ui.itemFlags(cube), 0u);
    float rgba[4] = {1, 1, 1, 1};
    ui.itemColorRgba(cube, KH_ITEM_COLOR_NORMAL, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{0, 0, 0, 0}));
    double h = 1.0, vertical = 1.0;
    cameras.fovAngles(camera, 0.0, &h, &vertical);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(vertical, 0.0);
    EXPECT_EQ(bones.flags(cube), 0u);
    EXPECT_EQ(directory("Content"), nullptr);
}

TEST(Services, CamerasBonesAndColoursAnswerForTheirOwnItemsOnly) {
    Host host;
    Scene &scene = host.scene();
    const KhItemId cube = scene.addObject("Cube");
    const KhItemId camera = scene.addCamera("Camera");
    const KhItemId active = scene.addBone("Active", cube);
    const KhItemId resting = scene.addBone("Resting", cube);
    // A new bone starts as KH_BONE_ACTIVE, which the untouched bone shows below, so the flags are
    // cleared here to get a resting one.
    scene.find(resting)->boneFlags = 0;
    scene.find(camera)->fov = {1.25, 0.5};
    scene.find(cube)->color = {0.25f, 0.5f, 0.75f, 1.0f};

    auto *cameras = static_cast<KhCameraService *>(host.service(KH_SERVICE_CAMERAS));
    auto *bones = static_cast<KhBoneService *>(host.service(KH_SERVICE_BONES));
    auto *ui = static_cast<KhInterfaceService *>(host.service(KH_SERVICE_INTERFACE));
    // The cases are a camera, an item of another type and an unknown id. The last two must both
    // give zero angles.
    struct FovCase {
        KhItemId item;
        double horizontal, vertical;
    };
    for (const FovCase &c :
         {FovCase{camera, 1.25, 0.5}, FovCase{cube, 0.0, 0.0}, FovCase{itemWithNumber(0x7777u), 0.0, 0.0}}) {
        double h = -1.0, v = -1.0;
        cameras->fovAngles(c.item, 0.0, &h, &v);
        EXPECT_DOUBLE_EQ(h, c.horizontal) << c.item;
        EXPECT_DOUBLE_EQ(v, c.vertical) << c.item;
    }
    double h = 0.0, v = 0.0;
    cameras->fovAngles(scene.addCamera("New"), 0.0, &h, &v);
    EXPECT_NEAR(v, 0.7853981634, 1e-9);  // 45 degrees, 4:3
    // The angles are in radians, and the 4:3 shape relates their half-angle tangents, not the
    // angles themselves. A vertical 0.785 gives a horizontal angle of about 1.009, not 1.047.
    EXPECT_NEAR(std::tan(h / 2.0), std::tan(v / 2.0) * 4.0 / 3.0, 1e-12);

    struct BoneCase {
        KhItemId item;
        unsigned int flags;
    };
    for (const BoneCase &c : {BoneCase{active, KH_BONE_ACTIVE}, BoneCase{resting, 0u}, BoneCase{cube, 0u}})
        EXPECT_EQ(bones->flags(c.item), c.flags) << c.item;

    float rgba[4] = {-1, -1, -1, -1};
    ui->itemColorRgba(cube, KH_ITEM_COLOR_NORMAL, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    ui->itemColorRgba(itemWithNumber(0x7777u), KH_ITEM_COLOR_NORMAL, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST(Services, CameraAnglesColoursAndBoneFlagsTravelWithTheScene) {
    const std::string path = (kestrano::testing::freshTestFolder() / "items.lws").generic_string();
    // The ids are kept outside the block because the loaded scene is searched with them, so saving
    // and loading must preserve item ids as well as values.
    KhItemId camera = KH_NO_ITEM, plain = KH_NO_ITEM, cube = KH_NO_ITEM, bone = KH_NO_ITEM;
    {
        // The block ends this host's life before the second is built, since two cannot exist at
        // once.
        Host host;
        Scene &scene = host.scene();
        cube = scene.addObject("Cube");
        camera = scene.addCamera("Shot");
        plain = scene.addCamera("Plain");
        bone = scene.addBone("Arm", cube);
        scene.find(camera)->fov = {1.5, 0.625};
        scene.find(cube)->color = {0.1f, 0.2f, 0.3f, 0.5f};
        // Zero differs from a new bone's flags, so a value lost on the way through the file would
        // be noticed.
        scene.find(bone)->boneFlags = 0;
        host.saveScene(path);
    }
    Host host;
    host.loadScene(path);
    const Scene &scene = host.scene();
    EXPECT_EQ(scene.find(camera)->fov, (std::array<double, 2>{1.5, 0.625}));
    EXPECT_NEAR(scene.find(plain)->fov[1], 0.7853981634, 1e-9);  // a new camera's
    // This is an exact comparison, and 0.1f has no short exact decimal form, so the file must keep
    // enough digits to restore the same float.
    EXPECT_EQ(scene.find(cube)->color, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(scene.find(bone)->boneFlags, 0u);
}

TEST(Services, DefaultsOfANewScene) {
    Host host;
    EXPECT_EQ(host.scene().previewStart(), 0);
    EXPECT_EQ(host.scene().previewEnd(), 60);
    EXPECT_DOUBLE_EQ(host.scene().framesPerSecond(), 30.0);
    EXPECT_EQ(host.scene().frame(), 0);
    // Identifiers are unique across types and never 0.
    KhItemId ids[] = {host.scene().addObject("a"), host.scene().addLight("a"), host.scene().addCamera("a"),
                      host.scene().addObject("b")};
    // Comparing each id with the earlier ones covers every pair once, six pairs for the four ids.
    for (size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_NE(ids[i], KH_NO_ITEM);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
}

TEST(Services, SceneObjectsNameEachVertexMapTypeOnceOverAllObjects) {
    Host host;
    // Builds an object of one point with the given weight maps and a texture map "uv". The maps
    // hold no values, as only their type, name and dimension matter here.
    const auto weights = [](std::initializer_list<const char *> names) {
        ObjectGeometry g;
        g.points = {{0, 0, 0}};
        for (const char *name : names)
            g.vmaps.push_back({"WGHT", name, 1, {}});
        g.vmaps.push_back({"TXUV", "uv", 2, {}});
        return g;
    };
    // Both objects have "w2" and "uv", so the two three-map objects give four distinct maps, not
    // six.
    host.objects().setGeometry(host.scene().addObject("a"), weights({"w1", "w2"}));
    host.objects().setGeometry(host.scene().addObject("b"), weights({"w2", "w3"}));
    // An object with no geometry must add nothing to the lists and not disturb them.
    host.scene().addObject("null");
    auto *scene = static_cast<KhSceneObjectsService *>(host.service(KH_SERVICE_SCENE_OBJECTS));
    struct Case {
        unsigned int type;
        std::vector<std::string> names;
    } cases[] = {
        {KH_VMAP_WEIGHT, {"w1", "w2", "w3"}},
        {KH_VMAP_TEXTURE, {"uv"}},
        {KH_VMAP_MORPH, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The count has to be right before the loop runs, since building a std::string from a null
        // name is undefined.
        ASSERT_EQ(scene->vertexMapCount(c.type), static_cast<int>(c.names.size()));
        std::vector<std::string> names;
        for (int i = 0; i < static_cast<int>(c.names.size()); ++i)
            names.push_back(scene->vertexMapName(c.type, i));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(scene->vertexMapName(c.type, -1), nullptr);
        // The index just past the end gives null. For the morph type, which has no maps, that is
        // index 0.
        EXPECT_EQ(scene->vertexMapName(c.type, static_cast<int>(c.names.size())), nullptr);
    }
    // Type 0 lists the maps of every type, each with its type and dimension.
    ASSERT_EQ(scene->vertexMapCount(0), 4);
    // Maps are listed in the order they are first met: object a gives w1, w2 and uv, then object b
    // adds only w3, so uv has index 2.
    EXPECT_STREQ(scene->vertexMapName(0, 2), "uv");
    EXPECT_EQ(scene->vertexMapType(2), KH_VMAP_TEXTURE);
    EXPECT_EQ(scene->vertexMapDimension(0, 2), 2);
    EXPECT_EQ(scene->vertexMapType(0), KH_VMAP_WEIGHT);
    // The last valid index is 3, so index 4 gives type 0, which is no map type.
    EXPECT_EQ(scene->vertexMapType(4), 0u);
}

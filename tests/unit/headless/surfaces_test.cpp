/*
 * Checks the surfaces the headless host keeps for object files, through its own C++ calls and
 * through the service tables. Tests add surfaces to a Surfaces built on an Envelopes, turn the
 * models into opaque handles with Surfaces::handle, and compare what the service functions return.
 * The Envelopes is declared first, so it outlives the Surfaces that was given it. The service
 * functions take no data pointer, so they have to find the living Surfaces by themselves, and one
 * test calls copies of them after it is gone.
 */
#include <gtest/gtest.h>

#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "headless/surfaces.h"

#include <vector>

using namespace kestrano::headless;

namespace {

// Copies a null-closed array into a vector so that whole lists can be compared. A null array gives
// an empty vector, and the cap of 100 ends the walk if the closing null is missing.
std::vector<KhSurface *> listed(KhSurface **list) {
    std::vector<KhSurface *> out;
    for (std::size_t i = 0; list && list[i] && i < 100; ++i)
        out.push_back(list[i]);
    return out;
}

}  // namespace

TEST(Surfaces, ListsAFilesSurfacesInOrderClosedByNull) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    SurfaceModel &skin = surfaces.addSurface("/objects/drop.lwo", "Skin");
    // The same name in another file is a surface of its own: file and name together identify one.
    SurfaceModel &elsewhere = surfaces.addSurface("/objects/other.lwo", "Skin");
    SurfaceModel &core = surfaces.addSurface("/objects/drop.lwo", "Core");
    // Compares addresses. The references from earlier adds are used throughout the test, so a
    // model must not move when others are added.
    EXPECT_EQ(&surfaces.addSurface("/objects/drop.lwo", "Skin"), &skin) << "the same name is the same surface";

    KhSurfaceService *service = surfaces.service();
    EXPECT_EQ(listed(service->byObject("/objects/drop.lwo")),
              (std::vector<KhSurface *>{Surfaces::handle(skin), Surfaces::handle(core)}));
    EXPECT_STREQ(service->name(Surfaces::handle(core)), "Core");
    EXPECT_STREQ(service->sceneObject(Surfaces::handle(core)), "/objects/drop.lwo");
    // A null object name means surfaces from every file.
    EXPECT_EQ(listed(service->byName("Skin", nullptr)),
              (std::vector<KhSurface *>{Surfaces::handle(skin), Surfaces::handle(elsewhere)}));
    EXPECT_EQ(listed(service->byName("Skin", "/objects/other.lwo")),
              std::vector<KhSurface *>{Surfaces::handle(elsewhere)});
    // Compared directly, because listed() would turn both a null result and an empty list into an
    // empty vector.
    EXPECT_EQ(service->byObject("/objects/none.lwo"), nullptr);
    EXPECT_EQ(service->byObject(nullptr), nullptr);
    EXPECT_EQ(service->byName(nullptr, nullptr), nullptr);

    // The whole list, in the order added.
    std::vector<KhSurface *> all;
    // The bound of 10 ends the loop if the chain ever runs in a circle.
    for (KhSurface *s = service->first(); s && all.size() < 10; s = service->next(s))
        all.push_back(s);
    EXPECT_EQ(all,
              (std::vector<KhSurface *>{Surfaces::handle(skin), Surfaces::handle(elsewhere), Surfaces::handle(core)}));

    // The address of a plain int stands for a handle the host never gave out. It has to be told
    // apart by its address alone, as there is no model behind it to read.
    int junk = 0;
    auto *unknown = reinterpret_cast<KhSurface *>(&junk);
    EXPECT_STREQ(service->name(unknown), "");
    EXPECT_EQ(service->sceneObject(unknown), nullptr);
    EXPECT_EQ(service->channelGroup(unknown), nullptr);
    EXPECT_EQ(service->getNodeEditor(unknown), nullptr);
    EXPECT_EQ(service->getTexture(unknown, "BaseColor"), nullptr);
    EXPECT_EQ(service->next(unknown), nullptr);
    EXPECT_EQ(service->create("/objects/drop.lwo", "Core"), Surfaces::handle(core)) << "made once";
    KhSurface *made = service->create("/objects/drop.lwo", "Rim");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(listed(service->byObject("/objects/drop.lwo")).back(), made);
    // The service answers an empty or null name with null, while the host's own addSurface throws
    // HostError for an empty one.
    EXPECT_EQ(service->create("/objects/drop.lwo", ""), nullptr);
    EXPECT_EQ(service->create(nullptr, "Rim"), nullptr);
    EXPECT_THROW(surfaces.addSurface("", "Skin"), HostError);
    EXPECT_THROW(surfaces.addSurface("/objects/drop.lwo", ""), HostError);
}

TEST(Surfaces, EachSurfaceHasItsOwnRootGroupThatOutlivesAClearOfTheGroups) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    SurfaceModel &skin = surfaces.addSurface("/objects/drop.lwo", "Skin");
    SurfaceModel &core = surfaces.addSurface("/objects/drop.lwo", "Core");
    KhSurfaceService *service = surfaces.service();
    KhChannelGroup *group = service->channelGroup(Surfaces::handle(skin));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(service->channelGroup(Surfaces::handle(skin)), group) << "stable between calls";
    EXPECT_NE(service->channelGroup(Surfaces::handle(core)), group);
    KhChannelService *channels = envelopes.channelService();
    EXPECT_STREQ(channels->groupName(group), "Skin");
    EXPECT_EQ(channels->groupParent(group), nullptr);

    envelopes.clear();
    // Asked for again, since the pointer from before the clear may no longer name a live group.
    KhChannelGroup *again = service->channelGroup(Surfaces::handle(skin));
    // Looked up in the Envelopes first, so the name below is read only from a group known to
    // exist.
    ASSERT_NE(envelopes.group(again), nullptr) << "a live group after the clear";
    EXPECT_STREQ(channels->groupName(again), "Skin");
}

TEST(Surfaces, EachSurfacesNodeEditorIsToldOfNewTimes) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    SurfaceModel &skin = surfaces.addSurface("/objects/drop.lwo", "Skin");
    SurfaceModel &core = surfaces.addSurface("/objects/drop.lwo", "Core");
    KhSurfaceService *service = surfaces.service();
    KhNodeEditorService *editors = surfaces.nodeEditorService();
    KhNodeEditor *skinEditor = service->getNodeEditor(Surfaces::handle(skin));
    ASSERT_NE(skinEditor, nullptr);
    EXPECT_NE(service->getNodeEditor(Surfaces::handle(core)), skinEditor);
    // Null means no error; a pointer that is not null reports one, as the unknown editor below
    // shows.
    EXPECT_EQ(editors->newTime(skinEditor, 12, 0.5), nullptr);
    int junk = 0;
    EXPECT_NE(editors->newTime(reinterpret_cast<KhNodeEditor *>(&junk), 13, 0.75), nullptr) << "an unknown editor";
    // Two calls were made but only the one with a known editor is recorded. The test stops here on
    // a wrong size, because entry 0 is read next.
    ASSERT_EQ(surfaces.nodeTimes().size(), 1u);
    EXPECT_EQ(surfaces.nodeTimes()[0].surface, "Skin");
    EXPECT_EQ(surfaces.nodeTimes()[0].frame, 12);
    EXPECT_EQ(surfaces.nodeTimes()[0].time, 0.5);
}

TEST(Surfaces, ServicesAnswerSafelyWithNoSurfacesAlive) {
    // Filled by value inside the scope below, so the function pointers can still be called once
    // the Surfaces has gone.
    KhSurfaceService service{};
    KhNodeEditorService editors{};
    {
        Envelopes envelopes;
        Surfaces surfaces(envelopes);
        surfaces.addSurface("/objects/drop.lwo", "Skin");
        service = *surfaces.service();
        editors = *surfaces.nodeEditorService();
    }
    EXPECT_EQ(Surfaces::current(), nullptr);
    EXPECT_EQ(service.byObject("/objects/drop.lwo"), nullptr);
    EXPECT_EQ(service.first(), nullptr);
    int junk = 0;
    EXPECT_STREQ(service.name(reinterpret_cast<KhSurface *>(&junk)), "");
    EXPECT_NE(editors.newTime(reinterpret_cast<KhNodeEditor *>(&junk), 1, 0.0), nullptr);
}

TEST(Surfaces, ObjectFileNamesAreSetClearedAndForgottenWithTheItem) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    EXPECT_EQ(surfaces.objectFile(itemWithNumber(0x10000000u)), nullptr) << "none until set";
    surfaces.setObjectFile(itemWithNumber(0x10000000u), "/objects/drop.lwo");
    surfaces.setObjectFile(itemWithNumber(0x10000001u), "/objects/splash.lwo");
    // Must hold before the next line reads through the pointer.
    ASSERT_NE(surfaces.objectFile(itemWithNumber(0x10000000u)), nullptr);
    EXPECT_EQ(*surfaces.objectFile(itemWithNumber(0x10000000u)), "/objects/drop.lwo");
    // An empty name removes the entry: the lookup then gives null, not a pointer to an empty
    // string.
    surfaces.setObjectFile(itemWithNumber(0x10000001u), "");
    EXPECT_EQ(surfaces.objectFile(itemWithNumber(0x10000001u)), nullptr);
    surfaces.addSurface("/objects/drop.lwo", "Skin");
    surfaces.removeItem(itemWithNumber(0x10000000u));
    EXPECT_EQ(surfaces.objectFile(itemWithNumber(0x10000000u)), nullptr);
    // Surfaces belong to the file name and not to the item that uses the file, so removing the
    // item leaves them.
    EXPECT_EQ(surfaces.surfacesOf("/objects/drop.lwo").size(), 1u) << "the file's surfaces stay";
    EXPECT_EQ(surfaces.print(), "surface /objects/drop.lwo Skin\n");
}

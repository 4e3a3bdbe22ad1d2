#include <gtest/gtest.h>

#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "headless/surfaces.h"

using namespace kestrano::headless;

TEST(Surfaces, ListsAFilesSurfacesInOrderWithinTheCallersRoom) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    SurfaceModel &skin = surfaces.addSurface("/objects/drop.lwo", "Skin");
    surfaces.addSurface("/objects/other.lwo", "Skin");
    SurfaceModel &core = surfaces.addSurface("/objects/drop.lwo", "Core");
    EXPECT_EQ(&surfaces.addSurface("/objects/drop.lwo", "Skin"), &skin) << "the same name is the same surface";

    KhSurfaceService *service = surfaces.service();
    KhSurface *found[4] = {};
    ASSERT_EQ(service->surfacesOfObject(service->host, "/objects/drop.lwo", found, 4), 2);
    EXPECT_EQ(found[0], Surfaces::handle(skin));
    EXPECT_EQ(found[1], Surfaces::handle(core));
    EXPECT_STREQ(service->name(service->host, found[1]), "Core");

    // Fewer slots than surfaces: only the room is written, the count is whole.
    KhSurface *one[2] = {nullptr, nullptr};
    EXPECT_EQ(service->surfacesOfObject(service->host, "/objects/drop.lwo", one, 1), 2);
    EXPECT_EQ(one[0], Surfaces::handle(skin));
    EXPECT_EQ(one[1], nullptr);
    EXPECT_EQ(service->surfacesOfObject(service->host, "/objects/drop.lwo", nullptr, 0), 2);
    EXPECT_EQ(service->surfacesOfObject(service->host, "/objects/none.lwo", found, 4), 0);
    EXPECT_EQ(service->surfacesOfObject(service->host, nullptr, found, 4), 0);

    int junk = 0;
    auto *unknown = reinterpret_cast<KhSurface *>(&junk);
    EXPECT_STREQ(service->name(service->host, unknown), "");
    EXPECT_EQ(service->channelGroup(service->host, unknown), nullptr);
    EXPECT_THROW(surfaces.addSurface("", "Skin"), HostError);
    EXPECT_THROW(surfaces.addSurface("/objects/drop.lwo", ""), HostError);
}

TEST(Surfaces, EachSurfaceHasItsOwnRootGroupThatOutlivesAClearOfTheGroups) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    SurfaceModel &skin = surfaces.addSurface("/objects/drop.lwo", "Skin");
    SurfaceModel &core = surfaces.addSurface("/objects/drop.lwo", "Core");
    KhSurfaceService *service = surfaces.service();
    KhChannelGroup *group = service->channelGroup(service->host, Surfaces::handle(skin));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(service->channelGroup(service->host, Surfaces::handle(skin)), group) << "stable between calls";
    EXPECT_NE(service->channelGroup(service->host, Surfaces::handle(core)), group);
    KhChannelService *channels = envelopes.channelService();
    EXPECT_STREQ(channels->groupName(channels->host, group), "Skin");
    EXPECT_EQ(channels->groupParent(channels->host, group), nullptr);

    envelopes.clear();
    KhChannelGroup *again = service->channelGroup(service->host, Surfaces::handle(skin));
    ASSERT_NE(envelopes.group(again), nullptr) << "a live group after the clear";
    EXPECT_STREQ(channels->groupName(channels->host, again), "Skin");
}

TEST(Surfaces, ObjectFileNamesAreSetClearedAndForgottenWithTheItem) {
    Envelopes envelopes;
    Surfaces surfaces(envelopes);
    EXPECT_EQ(surfaces.objectFile(itemWithNumber(0x10000000u)), nullptr) << "none until set";
    surfaces.setObjectFile(itemWithNumber(0x10000000u), "/objects/drop.lwo");
    surfaces.setObjectFile(itemWithNumber(0x10000001u), "/objects/splash.lwo");
    ASSERT_NE(surfaces.objectFile(itemWithNumber(0x10000000u)), nullptr);
    EXPECT_EQ(*surfaces.objectFile(itemWithNumber(0x10000000u)), "/objects/drop.lwo");
    surfaces.setObjectFile(itemWithNumber(0x10000001u), "");
    EXPECT_EQ(surfaces.objectFile(itemWithNumber(0x10000001u)), nullptr);
    surfaces.addSurface("/objects/drop.lwo", "Skin");
    surfaces.removeItem(itemWithNumber(0x10000000u));
    EXPECT_EQ(surfaces.objectFile(itemWithNumber(0x10000000u)), nullptr);
    EXPECT_EQ(surfaces.surfacesOf("/objects/drop.lwo").size(), 1u) << "the file's surfaces stay";
    EXPECT_EQ(surfaces.print(), "surface /objects/drop.lwo Skin\n");
}

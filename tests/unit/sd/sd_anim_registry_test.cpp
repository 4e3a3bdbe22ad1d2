/*
 * Checks the process-wide SD animation registry and the two values handed over beside it, a
 * pending path and a set of pending key items. Entries are found by item, and registering an item
 * again updates its entry. All of this state outlives a single test, so each test empties what it
 * filled; the checks for an empty start rely on that.
 */
#include "sd/sd_anim_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "host/item_ids.h"

using namespace kestrano::sd;
using kestrano::host::itemFromNumber;

namespace {
SdItemId item(unsigned number) { return itemFromNumber(number); }
}  // namespace

// The last forward slash decides, and a backslash counts only when there is no forward slash. That
// is why the mixed path keeps "mixed\anim.sd", and a path ending in a slash gives an empty name.
TEST(SdAnimRegistry, FileNamesOfPaths) {
    struct Case {
        const char *path;
        const char *fileName;
    };
    for (const Case c :
         {Case{"/data/run/anim.sd", "anim.sd"}, Case{"C:\\sim\\anim.sd", "anim.sd"},
          Case{"C:\\sim/mixed\\anim.sd", "mixed\\anim.sd"}, Case{"anim.sd", "anim.sd"}, Case{"folder/", ""}})
        EXPECT_EQ(sdFileNameOf(c.path), c.fileName) << c.path;
}

TEST(SdAnimRegistry, OneEntryPerItem) {
    registerSdAnimFile(item(7), "box", "/a/one.sd");
    registerSdAnimFile(item(9), "ball", "C:\\b\\two.sd");
    registerSdAnimFile(item(7), "renamed box", "/a/three.sd");
    ASSERT_EQ(sdAnimRegistry().count(), 2u);
    const SdAnimEntry *box = findSdAnimEntry(item(7));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->itemName.view(), "box") << "the name when the entry was made";
    EXPECT_EQ(box->path.view(), "/a/three.sd");
    EXPECT_EQ(box->fileName.view(), "three.sd");
    EXPECT_EQ(box->enabled, 1);
    EXPECT_EQ(sdAnimRegistry().at(1)->fileName.view(), "two.sd");

    // Long texts are cut to fit: 127 characters of the item name and 255 of the path. The file
    // name keeps 259, more than the stored path holds, so it must come from the path as given.
    registerSdAnimFile(item(11), std::string(500, 'n'), std::string(1000, 'p'));
    EXPECT_EQ(findSdAnimEntry(item(11))->itemName.size(), 127u);
    EXPECT_EQ(findSdAnimEntry(item(11))->path.size(), 255u);
    EXPECT_EQ(findSdAnimEntry(item(11))->fileName.size(), 259u);

    // Item 12 was not registered, so this also covers removing an item without an entry.
    for (unsigned number : {7u, 9u, 11u, 12u})
        unregisterSdAnimItem(item(number));
    EXPECT_TRUE(sdAnimRegistry().empty());
    EXPECT_FALSE(findSdAnimEntry(item(7)));
}

TEST(SdAnimRegistry, HandOverValues) {
    EXPECT_FALSE(takePendingSdPath());
    setPendingSdPath("first.sd");
    setPendingSdPath("second.sd");
    EXPECT_EQ(takePendingSdPath(), "second.sd");
    EXPECT_FALSE(takePendingSdPath()) << "taken once";
    setPendingSdPath("x.sd");
    // Setting an empty path withdraws the one that was waiting.
    setPendingSdPath("");
    EXPECT_FALSE(takePendingSdPath());

    EXPECT_FALSE(pendingKeyItemsExist());
    EXPECT_FALSE(pendingKeyItemsHold(item(3)));
    addPendingKeyItem(item(3));
    addPendingKeyItem(item(5));
    EXPECT_TRUE(pendingKeyItemsExist());
    EXPECT_TRUE(pendingKeyItemsHold(item(5)));
    EXPECT_FALSE(pendingKeyItemsHold(item(4)));
    clearPendingKeyItems();
    EXPECT_FALSE(pendingKeyItemsExist());
    EXPECT_FALSE(pendingKeyItemsHold(item(3)));
}

// VX_SDAnim instances in an in-memory host with this test's own copy of the
// handler: what create takes over from the SD import, keying while the
// import steps through the frames, and the registry entry of each item.

#include "sd/sd_anim_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/item_numbers.h"
#include "hostapi/handlers.h"
#include "hostapi/module.h"
#include "sd/sd_anim_registry.h"
#include "sd/sd_anim_server.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sd {
namespace {

using testing::AnimObject;

/// The host services are looked up at the first activation only, so every
/// test shares one host.
class SdAnimInHost : public ::testing::Test {
public:
    // Runs once for the whole suite. The activation is handed &funcs, and apply() later calls
    // create through that same record, so the host and the record are static and outlive the
    // single tests.
    static void SetUpTestSuite() {
        host = new headless::Host();
        funcs = headless::newHandlerRecord<KhDisplacementHandler>(host->servers().records());
        ASSERT_EQ((host::ServerActivation<host::DisplacementHandlerClass, SdAnimServer>::activate(
                      headless::Host::offeredVersion("DisplacementHandler"), headless::Host::globalFunction(), &funcs,
                      nullptr)),
                  KH_ACTIVATE_OK);
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    void SetUp() override {
        folder = kestrano::testing::freshTestFolder();
        // generic_string() gives forward slashes on each platform, so cutting the path at its last
        // slash leaves "slide.sd", the file name expected in the registry entry.
        path = (folder / "slide.sd").generic_string();
        // "slider" moves along x by 10 per frame, frames 1 to 3.
        AnimObject slider{"slider",
                          false,
                          2,
                          [](int k) { return testing::scaledAt(1, 10.0f * static_cast<float>(k + 1), 0, 0); },
                          {}};
        // k counts from 0, so the three samples stand at x = 10, 20 and 30 for frames 1, 2 and 3.
        // The positions expected in the tests come from these numbers.
        ASSERT_TRUE(testing::writeAnimFile(path, {slider}, 1, 3));
        item = host->scene().addObject("slider");
        other = host->scene().addObject("other");
    }
    void TearDown() override {
        // The instances go first, while the items they sit on still exist. The pending path and
        // key items are kept outside the fixture, so a test that ended early could otherwise hand
        // them to the next one.
        host->instances().destroyAll();
        host->removeItem(item);
        host->removeItem(other);
        setPendingSdPath({});
        clearPendingKeyItems();
    }
    /// A new instance on `on`, placed on the item so that the host's new
    /// times reach it; the host destroys it.
    SdAnimInstance &apply(KhItemId on) {
        const char *error = nullptr;
        KhInstance made = funcs.inst->create(funcs.inst->priv, on, &error);
        EXPECT_NE(made, nullptr);
        headless::AppliedServer server{"VX_SDAnim"};
        server.instance = made;
        server.funcs = funcs;
        // The counter is static and only grows, so each server placed in the shared host has a
        // serial of its own, starting at 1000001.
        server.serial = 1000000 + ++placed;
        host->scene().applyServer(on, "DisplacementHandler", server);
        return *static_cast<SdAnimInstance *>(made);
    }
    // A test notes the size of the log, acts, and then gets just the texts added since. The host
    // is shared, so counting from 0 could pick up commands of earlier tests.
    std::vector<std::string> commandsFrom(std::size_t first) const {
        std::vector<std::string> out;
        for (std::size_t i = first; i < host->commandLog().size(); ++i)
            out.push_back(host->commandLog()[i].text);
        return out;
    }

    static inline headless::Host *host = nullptr;
    static inline KhDisplacementHandler funcs{};
    static inline int placed = 0;
    std::filesystem::path folder;
    std::string path;
    KhItemId item = KH_NO_ITEM;
    KhItemId other = KH_NO_ITEM;
};

TEST_F(SdAnimInHost, CreateTakesThePendingPathOnceAndRegistersTheItem) {
    setPendingSdPath(path);
    SdAnimInstance &first = apply(item);
    EXPECT_EQ(first.settings().File.view(), path);
    EXPECT_EQ(first.settings().StartFrame, 1);
    EXPECT_EQ(first.settings().EndFrame, 3);
    EXPECT_FALSE(takePendingSdPath());
    const SdAnimEntry *entry = findSdAnimEntry(item);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->itemName.view(), "slider");
    EXPECT_EQ(entry->fileName.view(), "slide.sd");
    EXPECT_EQ(entry->enabled, 1);

    // The first create used up the pending path and no new one was set, so this instance starts
    // without a file.
    SdAnimInstance &second = apply(other);
    EXPECT_FALSE(second.settings().File.nonEmpty());
    EXPECT_FALSE(findSdAnimEntry(other)) << "no file, no entry";

    host->instances().destroyAll();
    EXPECT_FALSE(findSdAnimEntry(item)) << "destroy removes the entry";
}

TEST_F(SdAnimInHost, ItemsPendingForKeysAreKeyedAsTheFramesChange) {
    setPendingSdPath(path);
    SdAnimInstance &keyed = apply(item);
    // Create takes the path away, so it has to be set again for the second instance. Both now have
    // the same file, and only the first item is put on the key list.
    setPendingSdPath(path);
    SdAnimInstance &unkeyed = apply(other);
    addPendingKeyItem(item);
    const std::size_t first = host->commandLog().size();
    for (int f = 1; f <= 3; ++f)
        ASSERT_EQ(host->runCommand("GoToFrame " + std::to_string(f)), KH_COMMAND_OK);
    const std::vector<std::string> sent = commandsFrom(first);
    char select[32];
    std::snprintf(select, sizeof select, "SelectItem %x", static_cast<unsigned>(headless::itemNumber(item)));
    // Each frame change logs seven commands: GoToFrame itself and six for the keyed item, of which
    // the loop checks the first two. The exact total of 21 also shows that the other item sent
    // nothing.
    ASSERT_EQ(sent.size(), 3u * 7u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sent[7u * k], "GoToFrame " + std::to_string(k + 1));
        EXPECT_EQ(sent[7u * k + 1], select);
        EXPECT_EQ(sent[7u * k + 2], "Position " + std::to_string(10 * (k + 1)) + ".000000 0.000000 0.000000");
    }
    EXPECT_EQ(keyed.settings().KeyFrames, 1);
    EXPECT_EQ(unkeyed.settings().KeyFrames, 0);

    // The same frame again is no new frame: no second key.
    const std::size_t again = host->commandLog().size();
    host->goToFrame(3);
    EXPECT_EQ(host->commandLog().size(), again);
}

TEST_F(SdAnimInHost, KeyedMatrixObjectsAreLeftToTheirKeys) {
    setPendingSdPath(path);
    SdAnimInstance &instance = apply(item);
    host->goToFrame(2);
    KhDisplacementAccess access{{1, 0, 0}, {1, 0, 0}, nullptr, nullptr, {}};
    instance.displace(access);
    // Frame 2 moves the object by 20 along x, so the point at x = 1 lands on 21.
    EXPECT_EQ(access.source[0], 21);
    instance.settings().KeyFrames = 1;
    // The source starts at 5 here, apart from the 1 in the first field, so a displacement worked
    // out from either one would show up as a changed value.
    KhDisplacementAccess keyed{{1, 0, 0}, {5, 6, 7}, nullptr, nullptr, {}};
    instance.displace(keyed);
    EXPECT_EQ(keyed.source[0], 5) << "the host's own position stays";
}

}  // namespace
}  // namespace kestrano::sd

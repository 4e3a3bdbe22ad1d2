// Loads the small test module through the OS loader, as the real module is loaded.
#include <gtest/gtest.h>

#include <string>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/item_numbers.h"

using namespace kestrano::headless;

namespace {

// The test module reports its callbacks as info boxes, so this list, in log order, shows which
// callbacks ran and in what sequence. Only the first line of each box is kept.
std::vector<std::string> infoTexts(const MessageLog &log) {
    std::vector<std::string> texts;
    for (const Message &message : log.ofKind(MessageKind::Info))
        texts.push_back(message.first);
    return texts;
}

}  // namespace

// TestDisplace is listed twice under different classes, so a name alone does not identify a
// server; class and name do so together.
TEST(ModuleLoading, ListsTheServerTableWithTags) {
    Host host;
    ModuleLibrary &module = host.loadModule(TEST_MODULE);
    EXPECT_EQ(module.machineId(), KH_MACHINE_ID);
    ASSERT_EQ(module.servers().size(), 5u);
    EXPECT_EQ(module.servers()[0].className, KH_CLASS_LAYOUT_GENERIC);
    EXPECT_EQ(module.servers()[0].name, "TestPanel");
    ASSERT_EQ(module.servers()[0].tags.size(), 2u);
    EXPECT_EQ(module.servers()[0].tags[0], std::make_pair(KH_TAG_USER_NAME, std::string("Test Panel")));
    EXPECT_EQ(host.servers().print(),
              "LayoutGeneric TestPanel 0x10409=\"Test Panel\" 0x409=\"Test Panel\"\n"
              "LayoutGeneric TestProbe 0x10409=\"Test Probe\" 0x409=\"Test Probe\"\n"
              "DisplacementHandler TestDisplace 0x10409=\"Test Displace\" 0x409=\"Test Displace\"\n"
              "DisplacementInterface TestDisplace 0x10409=\"Test Displace\" 0x409=\"Test Displace\"\n"
              "MasterHandler TestMaster 0x10409=\"Test Master\" 0x409=\"Test Master\"\n");
}

// One host takes all the attempts, so a refused module must leave nothing behind that disturbs the
// next, and the list of modules must still be empty at the end. Only part of each message is
// compared, which leaves the text around the reason free to change.
TEST(ModuleLoading, RefusesBadModulesWithAClearReason) {
    struct Case {
        const char *path;
        const char *reason;
    } cases[] = {
        {TEST_MODULE_BAD_SYNC, "sync code 0x12345678, expected 0x04121994"},
        {TEST_MODULE_BAD_VERSION, "descriptor version 2, expected 3"},
        {TEST_MODULE_REFUSING, "refused to start"},
        {"/nonexistent/kestrano_missing.so", "Cannot load module"},
    };
    Host host;
    for (const Case &c : cases) {
        try {
            host.loadModule(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const HostError &error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(host.modules().empty());
}

TEST(ModuleLoading, ActivationResults) {
    Host host;
    host.loadModule(TEST_MODULE);
    // The same server refuses version 4 and accepts the default version, so this result depends on
    // the number passed and not on the server being absent.
    EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestProbe", 4), KH_ACTIVATE_BAD_VERSION);
    EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestProbe"), KH_ACTIVATE_OK);
    EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "NoSuchServer", 5), kActivateNotFound);
    // TestProbe exists, but under another class, so the lookup fails just as it does for an
    // unknown name.
    EXPECT_EQ(host.activate(KH_CLASS_MASTER_HANDLER, "TestProbe", 4), kActivateNotFound);
    // Attempts that found no server are recorded too, in call order, which is why four calls give
    // four entries.
    ASSERT_EQ(host.activations().size(), 4u);
    EXPECT_EQ(host.activations()[0].result, KH_ACTIVATE_BAD_VERSION);
    // Activation runs the server against the services present at that moment. The service is put
    // back afterwards so that the next check cannot fail for want of it.
    host.removeService(KH_SERVICE_MESSAGES);
    EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestProbe"), KH_ACTIVATE_BAD_GLOBAL);
    host.restoreService(KH_SERVICE_MESSAGES);
    // An interface needs the instance it edits: without a record from the
    // caller the server is not called at all.
    const std::size_t before = host.activations().size();
    EXPECT_THROW(host.activate(KH_CLASS_DISPLACEMENT_INTERFACE, "TestDisplace"), HostError);
    // Unlike the attempts that found no server, a call refused with an exception adds no entry.
    EXPECT_EQ(host.activations().size(), before);
}

TEST(ModuleLoading, TheModuleSeesTheSceneAndItsCommandsAreLogged) {
    Host host;
    KhItemId cube = host.scene().addObject("Cube");
    KhItemId ball = host.scene().addObject("Ball");
    host.scene().select(ball);
    host.loadModule(TEST_MODULE);
    ASSERT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestProbe"), KH_ACTIVATE_OK);
    // The module's boxes land in this host's own log, one for each object, in the order the
    // objects were added.
    auto infos = host.messages().ofKind(MessageKind::Info);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].first, "Cube");
    EXPECT_EQ(infos[0].second, "0");
    EXPECT_EQ(infos[1].first, "Ball");
    EXPECT_EQ(infos[1].second, "1");
    ASSERT_EQ(host.commandLog().size(), 1u);
    // The text is built from the cube's actual number, so the test does not depend on how numbers
    // are given out. The prefix, up to eight hex digits and the terminator fit in the 32 bytes.
    char expected[32];
    std::snprintf(expected, sizeof expected, "SelectItem 0x%x", itemNumber(cube));
    EXPECT_EQ(host.commandLog()[0].text, expected);
    // The ball was selected before the activation, so finding only the cube shows that the command
    // replaces the selection and does not add to it.
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{cube});
}

// The panel server fails with the same code as a server whose needed service was removed. The
// probe still succeeds but issues no command, although there is a cube it could select.
TEST(ModuleLoading, ScreamerNetHasNoPanelsAndNoSelection) {
    Host host(HostKind::ScreamerNet);
    host.scene().addObject("Cube");
    host.loadModule(TEST_MODULE);
    EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestPanel"), KH_ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestProbe"), KH_ACTIVATE_OK);
    EXPECT_TRUE(host.commandLog().empty());
}

TEST(ModuleLoading, AModulePanelIsDrivenThroughTheHost) {
    Host host;
    host.loadModule(TEST_MODULE);
    ASSERT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestPanel"), KH_ACTIVATE_OK);
    FormPanelModel *panel = host.openPanel("Test Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->enabled("Name"));
    // Setting the path notifies the module, which enables Name and fills it with the last part of
    // the path before set returns.
    EXPECT_EQ(panel->set("File Path", "/tmp/seq/fluid_0001.bin"), PanelAction::Applied);
    EXPECT_TRUE(panel->enabled("Name"));
    EXPECT_EQ(panel->stringValue("Name"), "fluid_0001.bin");
    EXPECT_EQ(panel->intValue("Padding"), 23);  // the module's own set is not clamped
    EXPECT_EQ(panel->press("Calculate"), PanelAction::Applied);
    EXPECT_DOUBLE_EQ(panel->floatValue("Scale"), 3.0);
    // The answer must be queued before the press, because the question is opened and answered
    // while press is still running. Count then receives the code that the box returned.
    host.answers().push_back(Answer::All);
    EXPECT_EQ(panel->press("Ask"), PanelAction::Applied);
    EXPECT_EQ(panel->intValue("Count"), KH_ANSWER_YES_TO_ALL);
    // One notification per action, none nested.
    EXPECT_EQ(panel->stringValue("Events"), "1:2 8:3 11:3");  // a value, then two hits
    ASSERT_EQ(host.commandLog().size(), 1u);
    EXPECT_EQ(host.commandLog()[0].text, "AddNull Calculated");
    EXPECT_NE(host.scene().findByName("Calculated"), nullptr);
}

TEST(ModuleLoading, UnloadClosesPanelsBeforeShutdown) {
    Host host;
    host.loadModule(TEST_MODULE);
    ASSERT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestPanel"), KH_ACTIVATE_OK);
    // A second activation opens a second panel, so one can be closed by hand and the other left
    // for unloading.
    ASSERT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestPanel"), KH_ACTIVATE_OK);
    EXPECT_EQ(host.panels().openPanels().size(), 2u);
    host.openPanel()->close();
    EXPECT_EQ(infoTexts(host.messages()), std::vector<std::string>{"panel closed"});
    host.unloadModules();
    // The remaining panel is closed before the shutdown entry. In the other order the module would
    // get a panel callback after it had already shut down.
    EXPECT_EQ(infoTexts(host.messages()), (std::vector<std::string>{"panel closed", "panel closed", "shutdown"}));
    EXPECT_TRUE(host.modules().empty());
    EXPECT_EQ(host.openPanel(), nullptr);
}

// The panel disappears while press is still inside the module's notification, and press must still
// return normally. Unloading then finds no panel to close, so only the shutdown follows the
// module's own message.
TEST(ModuleLoading, AModuleDestroyingItsPanelFromItsNotificationGetsNoClosedCallback) {
    Host host;
    host.loadModule(TEST_MODULE);
    ASSERT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestPanel"), KH_ACTIVATE_OK);
    EXPECT_EQ(host.openPanel()->press("Destroy"), PanelAction::Applied);
    EXPECT_EQ(host.openPanel(), nullptr);
    host.unloadModules();
    EXPECT_EQ(infoTexts(host.messages()), (std::vector<std::string>{"destroyed by module", "shutdown"}));
}

TEST(ModuleLoading, TheModuleCanBeLoadedAgainAfterUnloading) {
    // Each pass ends with the host going out of scope, its panel open and unloadModules not
    // called, so cleaning up is left to the destructor. The second pass then loads the same module
    // under another kind of host.
    for (HostKind kind : {HostKind::Layout, HostKind::Modeler}) {
        Host host(kind);
        host.loadModule(TEST_MODULE);
        EXPECT_EQ(host.activate(KH_CLASS_LAYOUT_GENERIC, "TestPanel"), KH_ACTIVATE_OK) << hostKindName(kind);
        EXPECT_NE(host.openPanel("Test Panel"), nullptr);
    }
}

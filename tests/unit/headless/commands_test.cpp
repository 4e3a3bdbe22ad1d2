/*
 * Drives a headless host through text commands and checks the result codes, the changes to scene
 * and selection, and the log the commands leave. A fixture gives its tests a fresh host with two
 * objects and a light. Commands reach the same log along three paths: the host itself, the
 * function pointer fetched as a service, and the generic layout record. The last test does without
 * a host and uses a bare runner, because it has to observe moments when no runner is alive.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless/handler_classes.h"
#include "headless/host.h"
#include "headless/item_numbers.h"

using namespace kestrano::headless;

namespace {

class CommandsTest : public ::testing::Test {
protected:
    Host host;
    // The items are made by member initialisers, which run in declaration order, so host has to
    // stay declared above them.
    KhItemId cube = host.scene().addObject("Cube");
    KhItemId ball = host.scene().addObject("Ball");
    KhItemId light = host.scene().addLight("Key");

    // Spells an item's number in hexadecimal with or without 0x, since the selection commands
    // accept both forms. A 32-bit number needs at most 2 + 8 characters and the terminator, which
    // fits the 16 bytes.
    std::string hex(KhItemId id, bool prefix) {
        char text[16];
        std::snprintf(text, sizeof text, prefix ? "0x%x" : "%x", itemNumber(id));
        return text;
    }
};

}  // namespace

TEST_F(CommandsTest, SelectionCommandsChangeTheSelection) {
    EXPECT_EQ(host.runCommand("SelectItem " + hex(ball, true)), KH_COMMAND_OK);
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{ball});
    EXPECT_EQ(host.runCommand("SelectItem " + hex(cube, false)), KH_COMMAND_OK);
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{cube});
    EXPECT_EQ(host.runCommand("AddToSelection " + hex(light, true)), KH_COMMAND_OK);
    // The added item comes after the one already selected; the vector comparison checks order as
    // well as content.
    EXPECT_EQ(host.scene().selection(), (std::vector<KhItemId>{cube, light}));
    EXPECT_EQ(host.runCommand("ClearSelected 1"), KH_COMMAND_OK);
    EXPECT_TRUE(host.scene().selection().empty());
}

TEST_F(CommandsTest, ResultsOfWellAndBadlyFormedCommands) {
    struct Case {
        std::string command;
        int result;
    } cases[] = {
        {"SelectItem " + hex(cube, true), KH_COMMAND_OK},
        {"SelectItem 0x7fffffff", KH_COMMAND_FAILED},  // no such item
        {"SelectItem zz", KH_COMMAND_BAD_ARGUMENTS},
        {"SelectItem", KH_COMMAND_BAD_ARGUMENTS},
        {"AddToSelection 0x", KH_COMMAND_BAD_ARGUMENTS},
        {"ClearSelected", KH_COMMAND_BAD_ARGUMENTS},
        {"GoToFrame 12", KH_COMMAND_OK},
        {"GoToFrame twelve", KH_COMMAND_BAD_ARGUMENTS},
        {"GoToFrame 1.5", KH_COMMAND_BAD_ARGUMENTS},
        {"AddNull", KH_COMMAND_BAD_ARGUMENTS},
        {"AddCamera", KH_COMMAND_BAD_ARGUMENTS},
        {"RedrawNow", KH_COMMAND_OK},
        {"RedrawNow now", KH_COMMAND_BAD_ARGUMENTS},
        {"selectitem 1", KH_COMMAND_UNKNOWN},  // verbs are case-sensitive
        {"FlyToTheMoon 3", KH_COMMAND_UNKNOWN},
        {"", KH_COMMAND_UNKNOWN},
    };
    // All cases run on one host, so the log built up here can be compared with the table row by
    // row. The command text is streamed into a failure to show which row broke.
    for (const Case &c : cases)
        EXPECT_EQ(host.runCommand(c.command), c.result) << c.command;

    // Every command is logged in order with its result, known or not.
    ASSERT_EQ(host.commandLog().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(host.commandLog()[i].text, cases[i].command);
        EXPECT_EQ(host.commandLog()[i].result, cases[i].result);
    }
}

TEST_F(CommandsTest, GoToFrameSetsFrameAndTimeFromTheFrameRate) {
    host.scene().setFramesPerSecond(24.0);
    // The time is the frame divided by the rate: 36 / 24 = 1.5 seconds, and below zero -6 / 24 =
    // -0.25.
    ASSERT_EQ(host.runCommand("GoToFrame 36"), KH_COMMAND_OK);
    EXPECT_EQ(host.scene().frame(), 36);
    EXPECT_DOUBLE_EQ(host.scene().time(), 1.5);
    ASSERT_EQ(host.runCommand("GoToFrame -6"), KH_COMMAND_OK);
    EXPECT_DOUBLE_EQ(host.scene().time(), -0.25);
}

TEST_F(CommandsTest, AddNullAddsASelectedObject) {
    // The name contains a space, so everything after the verb has to be taken as one name.
    ASSERT_EQ(host.runCommand("AddNull VX_Fluid Null"), KH_COMMAND_OK);
    const SceneItem *added = host.scene().findByName("VX_Fluid Null");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->type, KH_ITEM_OBJECT);
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{added->id});
}

TEST_F(CommandsTest, AddCameraAddsASelectedCameraWithItsAngles) {
    ASSERT_EQ(host.runCommand("AddCamera Shot Camera"), KH_COMMAND_OK);
    const SceneItem *added = host.scene().findByName("Shot Camera");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->type, KH_ITEM_CAMERA);
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{added->id});
    EXPECT_GT(added->fov[1], 0.0);
    EXPECT_GT(added->fov[0], added->fov[1]);  // wider than high
}

TEST_F(CommandsTest, TheCommandTableTakesNewVerbs) {
    std::string seen;
    // The lambda holds a reference to the local string, so the verb must not run after this test
    // body ends. The assignment copies the characters out of the view.
    host.commands().define("Rename", [&seen](std::string_view arguments) {
        seen = arguments;
        return KH_COMMAND_OK;
    });
    EXPECT_EQ(host.runCommand("Rename   VX_Other "), KH_COMMAND_OK);
    // The handler gets its arguments without the surrounding spaces, while the log keeps the
    // command as typed, including the trailing space before the arrow.
    EXPECT_EQ(seen, "VX_Other");
    EXPECT_EQ(host.commands().print(), "Rename   VX_Other  -> OK\n");
}

TEST_F(CommandsTest, TheModuleRecordsRunThroughTheSameLog) {
    const auto command = reinterpret_cast<KhCommandFunc>(host.service(KH_SERVICE_COMMANDS));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command("GoToFrame 3"), KH_COMMAND_OK);
    // A null command is answered like an unknown verb and still takes an entry in the log, as the
    // list of texts below shows.
    EXPECT_EQ(command(nullptr), KH_COMMAND_UNKNOWN);
    const KhLayoutGeneric generic = layoutGeneric();
    EXPECT_EQ(generic.evaluate(generic.data, "Nonsense"), KH_COMMAND_UNKNOWN);
    EXPECT_EQ(host.commands().texts(), (std::vector<std::string>{"GoToFrame 3", "", "Nonsense"}));
}

// The host's command function takes no context: it runs on the runner alive
// now, and fails the command when there is none.
TEST(CommandFunction, RunsOnTheRunnerAliveNow) {
    // The pointer is fetched before any runner exists and used before, during and after one's
    // life, so it cannot be bound to a particular runner.
    const KhCommandFunc command = CommandRunner::function();
    EXPECT_EQ(command("Ping"), KH_COMMAND_FAILED);
    {
        CommandRunner runner;
        runner.define("Ping", [](std::string_view) { return KH_COMMAND_OK; });
        EXPECT_EQ(command("Ping"), KH_COMMAND_OK);
        EXPECT_EQ(command("Pong"), KH_COMMAND_UNKNOWN);
        EXPECT_EQ(runner.texts(), (std::vector<std::string>{"Ping", "Pong"}));
    }
    EXPECT_EQ(command("Ping"), KH_COMMAND_FAILED);
}

/*
 * Loads a test module into an in-memory host and checks which server callbacks run, in what order
 * and with what effect on the scene. Most tests drive the host with command strings and then read
 * the outcome from the item service, the scene, the instance descriptions or the message log.
 * Callbacks become visible as messages the module writes to that log, so a test empties it before
 * the step it wants to examine. Scene files go out to a temporary folder and are loaded back to
 * compare the two states. The script and master handler tests at the end build their own host
 * instead of using the fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "headless/script.h"

using namespace kestrano::headless;

namespace {

// The test module's TestDisplace server reports each call as an info
// message "TestDisplace" with the call in the second line.
class HandlersTest : public ::testing::Test {
protected:
    // Must stay declared before `items`, whose initializer calls into it: members are built in
    // declaration order.
    Host host;
    KhItemService &items = *static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));

    // GoogleTest builds a new fixture for every test, so each has its own host and starts with the
    // module already loaded.
    void SetUp() override { host.loadModule(TEST_MODULE); }

    // Adds through the command rather than the scene, because AddNull also selects the new item
    // and the ApplyServer calls that follow depend on that selection. The identifier is then found
    // by name, so a test should give each item a name of its own.
    KhItemId add(const std::string &name) {
        EXPECT_EQ(host.runCommand("AddNull " + name), KH_COMMAND_OK);
        return host.scene().findByName(name)->id;
    }

    // Returns the second lines of the module's messages in log order, then empties the whole log,
    // so each result covers only what happened since the last call. Errors and warnings are
    // dropped too: read them first if the test needs them. Some tests call this just to discard
    // the messages of their setup.
    std::vector<std::string> calls() {
        std::vector<std::string> result;
        for (const Message &message : host.messages().entries())
            if (message.first == "TestDisplace")
                result.push_back(message.second);
        host.messages().clear();
        return result;
    }

    // SelectItem reads identifiers as hexadecimal, with or without 0x in front; both forms are
    // used below.
    static std::string hex(KhItemId id) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", itemNumber(id));
        return text;
    }

    // KESTRANO_TEST_TMP, when set, replaces the system's temporary folder. Only the base folder is
    // created, not folders named inside `name`; the failing save to missing/folder relies on that.
    static std::string tempPath(const std::string &name) {
        const char *dir = std::getenv("KESTRANO_TEST_TMP");
        std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(base);
        return (base / name).string();
    }

    // Binary mode keeps the line ends as given on every platform. The unnamed stream is destroyed
    // at the end of the statement, which closes the file before a test goes on to load it.
    static void write(const std::string &path, const std::string &text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Binary as well, so that comparing two saved files compares their bytes. A file that does not
    // open reads as an empty string.
    static std::string read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

// Applying the same server twice must give two instances, not replace the first, and the item that
// is not selected must get none. Server indexes count from 1, and the name at an index past the
// last is null.
TEST_F(HandlersTest, ApplyServerCreatesTheInstanceOnTheFirstSelectedItem) {
    KhItemId a = add("A");
    KhItemId b = add("B");
    ASSERT_EQ(host.runCommand("SelectItem " + hex(b)), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler TestDisplace"), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler TestDisplace"), KH_COMMAND_OK);
    EXPECT_EQ(calls(), (std::vector<std::string>{"create B", "create B"}));
    EXPECT_STREQ(items.serverName(b, KH_CLASS_DISPLACEMENT_HANDLER, 1), "TestDisplace");
    EXPECT_STREQ(items.serverName(b, KH_CLASS_DISPLACEMENT_HANDLER, 2), "TestDisplace");
    EXPECT_EQ(items.serverName(b, KH_CLASS_DISPLACEMENT_HANDLER, 3), nullptr);
    EXPECT_EQ(items.serverName(a, KH_CLASS_DISPLACEMENT_HANDLER, 1), nullptr);
    EXPECT_EQ(host.instances().describe(b), "DisplacementHandler 1 TestDisplace: TestDisplace value 0\n"
                                            "DisplacementHandler 2 TestDisplace: TestDisplace value 0\n");
    // Handlers are activated with version 5; the interface that EditServer opens has version 4.
    EXPECT_EQ(host.activations().back().version, 5);
}

// The item's name matters: the test server's create fails on an item called "Refuse". The table
// keeps two results apart. An incomplete command or an index that is not a number gives
// KH_COMMAND_BAD_ARGUMENTS with an empty note, while a well-formed command that cannot be carried
// out gives KH_COMMAND_FAILED with the reason in the note.
TEST_F(HandlersTest, ServerCommandsThatCannotBeCarriedOutFail) {
    add("Refuse");
    struct Case {
        const char *command;
        int result;
        const char *note;
    } cases[] = {
        {"ApplyServer DisplacementHandler TestDisplace", KH_COMMAND_FAILED, "create failed"},
        {"ApplyServer DisplacementHandler Missing", KH_COMMAND_FAILED,
         "no loaded module has the server DisplacementHandler Missing"},
        {"ApplyServer CustomObjHandler VX_ParticleDisplay", KH_COMMAND_FAILED,
         "no loaded module has the server CustomObjHandler VX_ParticleDisplay"},
        {"ApplyServer LayoutGeneric TestProbe", KH_COMMAND_FAILED,
         "this host cannot make instances of class LayoutGeneric yet"},
        {"ApplyServer DisplacementHandler", KH_COMMAND_BAD_ARGUMENTS, ""},
        {"EditServer DisplacementHandler 1", KH_COMMAND_FAILED, "the item has no instance DisplacementHandler 1"},
        {"EditServer DisplacementHandler one", KH_COMMAND_BAD_ARGUMENTS, ""},
        {"EditServer LayoutGeneric 1", KH_COMMAND_FAILED, "class LayoutGeneric has no interface"},
        {"RemoveServer DisplacementHandler 0", KH_COMMAND_FAILED, "the item has no server DisplacementHandler 0"},
        {"Rename", KH_COMMAND_BAD_ARGUMENTS, ""},
        {"GoToFrame", KH_COMMAND_BAD_ARGUMENTS, ""},
    };
    // The cases share one host and one selected item. That works because none of them leaves a
    // server behind, so the item still has no instance 1 when the EditServer case asks for it.
    for (const Case &c : cases) {
        EXPECT_EQ(host.runCommand(c.command), c.result) << c.command;
        EXPECT_EQ(host.commandLog().back().note, c.note) << c.command;
    }
    // create's own error text is shown to the artist.
    ASSERT_EQ(host.messages().ofKind(MessageKind::Error).size(), 1u);
    // The one error comes from the first case. The other ten explain themselves at most in the
    // command log's note and add no error message.
    EXPECT_EQ(host.messages().ofKind(MessageKind::Error)[0].first, "refused by test");
    // A failed create must not leave the server's name on the item.
    EXPECT_EQ(items.serverName(host.scene().findByName("Refuse")->id, KH_CLASS_DISPLACEMENT_HANDLER, 1), nullptr);

    // add left the item selected, so the selection has to be emptied to reach this failure.
    host.scene().clearSelection();
    EXPECT_EQ(host.runCommand("ApplyServer DisplacementHandler TestDisplace"), KH_COMMAND_FAILED);
    EXPECT_EQ(host.commandLog().back().note, "no item is selected");
    EXPECT_EQ(host.runCommand("Rename X"), KH_COMMAND_FAILED);
}

TEST_F(HandlersTest, SceneCommandsChangeItems) {
    ASSERT_EQ(host.runCommand("AddPartigon VX_Fluid"), KH_COMMAND_OK);
    const SceneItem *partigon = host.scene().findByName("VX_Fluid");
    ASSERT_NE(partigon, nullptr);
    EXPECT_TRUE(partigon->partigon);
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{partigon->id});
    // Everything after the command word is the new name, space included. Rename acts on the
    // selection, which AddPartigon has just set, and the item keeps its identifier.
    ASSERT_EQ(host.runCommand("Rename VX_Wave Two"), KH_COMMAND_OK);
    EXPECT_STREQ(items.name(partigon->id), "VX_Wave Two");
}

// Servers are applied to A, then B, then A again, so that the order of creation differs from the
// order expected. Calls go item by item in scene order and by server index within an item, so both
// of A's come before B's.
TEST_F(HandlersTest, GoToFrameAndTimeCallNewTimeInSceneThenServerOrder) {
    add("A");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    add("B");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    // Adding B moved the selection there, so A must be selected again to get its second server.
    host.runCommand("SelectItem 0x" + hex(host.scene().findByName("A")->id));
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    // At 24 frames per second frame 12 is at 0.5 seconds, the pair of numbers each newTime message
    // ends with.
    host.scene().setFramesPerSecond(24.0);
    // Discards the create messages, so the next reading holds newTime calls alone.
    calls();
    ASSERT_EQ(host.runCommand("GoToFrame 12"), KH_COMMAND_OK);
    EXPECT_EQ(calls(), (std::vector<std::string>{"newTime A 12 0.5", "newTime A 12 0.5", "newTime B 12 0.5"}));

    // The frame is the time multiplied by the rate and rounded down, not towards zero: 0.52 * 24 =
    // 12.48 gives 12, and -0.01 * 24 = -0.24 gives -1. A double cannot hold 7/24 exactly, yet that
    // time must still land on frame 7.
    struct Case {
        double seconds;
        int frame;
    } cases[] = {{0.5, 12}, {0.52, 12}, {1.0 / 24.0 * 7.0, 7}, {-0.01, -1}};
    for (const Case &c : cases) {
        host.goToTime(c.seconds);
        EXPECT_EQ(host.scene().frame(), c.frame) << c.seconds;
        // The scene keeps the time it was given, not the time of the frame it rounds to, so the
        // comparison is exact.
        EXPECT_EQ(host.scene().time(), c.seconds);
        // One call for each of the three instances, even in the first case, which repeats the time
        // the scene is already at. Reading the calls also empties the log for the next case.
        EXPECT_EQ(calls().size(), 3u) << c.seconds;
    }
    // At 24 frames per second this time lies far beyond any integer frame number, so it has to be
    // refused instead of converted.
    EXPECT_THROW(host.goToTime(1e300), HostError);
}

// The test server reports an error from its newTime for an item named "Late". The second item
// comes after it in the scene, so its call shows that the error did not stop the round.
TEST_F(HandlersTest, ANewTimesErrorTextIsShownAndTheOthersStillHearIt) {
    add("Late");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    add("On Time");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    host.scene().setFramesPerSecond(10.0);
    host.messages().clear();
    ASSERT_EQ(host.runCommand("GoToFrame 3"), KH_COMMAND_OK);
    // Gathered before calls() is used, since that empties the whole log, errors included.
    std::vector<std::string> errors;
    for (const Message &message : host.messages().ofKind(MessageKind::Error))
        errors.push_back(message.first + " | " + message.second);
    EXPECT_EQ(errors, std::vector<std::string>{"TestDisplace is late | new time of TestDisplace"});
    EXPECT_EQ(calls(), (std::vector<std::string>{"newTime Late 3 0.3", "newTime On Time 3 0.3"}));
}

TEST_F(HandlersTest, EditServerOpensTheInstancePanelAndRemoveServerClosesItFirst) {
    KhItemId a = add("A");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    ASSERT_EQ(host.runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
    FormPanelModel *panel = host.openPanel("Test Displace");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(host.activations().back().className, KH_CLASS_DISPLACEMENT_INTERFACE);
    EXPECT_EQ(host.activations().back().version, 4);
    // The panel writes straight through to the instance: describe shows 42 while the panel is
    // still open.
    ASSERT_EQ(panel->set("Value", 42), PanelAction::Applied);
    EXPECT_EQ(host.instances().describe(a), "DisplacementHandler 1 TestDisplace: TestDisplace value 42\n");

    // A second edit: the instance replaces its own panel; one stays open.
    ASSERT_EQ(host.runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
    EXPECT_EQ(host.panels().openPanels().size(), 1u);
    // The new panel takes its value from the instance, so the 42 set through the first panel is
    // there again.
    EXPECT_EQ(host.openPanel("Test Displace")->intValue("Value"), 42);
    calls();
    ASSERT_EQ(host.runCommand("RemoveServer DisplacementHandler 1"), KH_COMMAND_OK);
    // The panel has to close first because its controls work on the instance. Destroying the
    // instance before it would leave an open panel with nothing behind it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"panel closed A", "destroy A"}));
    EXPECT_EQ(host.openPanel(), nullptr);
    EXPECT_EQ(items.serverName(a, KH_CLASS_DISPLACEMENT_HANDLER, 1), nullptr);
    EXPECT_TRUE(host.envelopes().envelopes().empty());  // the instance destroyed its own
}

// A has an open panel and B has none, so the expected order shows both rules at once: panels
// before instances, and instances in scene order. The module's shutdown comes last, when none of
// its instances is left.
TEST_F(HandlersTest, UnloadingClosesPanelsThenDestroysInstancesThenShutsDown) {
    add("A");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    host.runCommand("EditServer DisplacementHandler 1");
    add("B");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    host.messages().clear();
    host.unloadModules();
    // calls() would skip the shutdown message, which carries its text in the first line. The log
    // is therefore read whole, taking the second line of TestDisplace messages and the first line
    // of others.
    std::vector<std::string> order;
    for (const Message &message : host.messages().entries())
        order.push_back(message.first == "TestDisplace" ? message.second : message.first);
    EXPECT_EQ(order, (std::vector<std::string>{"panel closed A", "destroy A", "destroy B", "shutdown"}));
    // The item itself outlives the module; only its server entry goes.
    EXPECT_EQ(items.serverName(host.scene().findByName("A")->id, KH_CLASS_DISPLACEMENT_HANDLER, 1), nullptr);
}

// Sets values that differ from their defaults where it can, then compares the scene before saving
// with the scene after loading. Item identifiers, the instance's value and the envelope key must
// all come back.
TEST_F(HandlersTest, ASavedSceneLoadsBackWithItsItemsInstancesAndBlocks) {
    KhEnvelopeService &env = *static_cast<KhEnvelopeService *>(host.service(KH_SERVICE_ENVELOPES));
    KhItemId a = add("A with spaces");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    host.runCommand("EditServer DisplacementHandler 1");
    host.openPanel()->set("Value", 7);
    // The service works on KhEnvelope pointers, while the host lists its own envelope objects,
    // hence the cast. At this point the only envelope is the one made by the first item's
    // instance, so index 0 is certain to be that one.
    env.createKey(reinterpret_cast<KhEnvelope *>(host.envelopes().envelopes()[0].get()), 0.5, 0.25);
    KhItemId child = host.scene().addObject("Child", a);
    host.scene().setPosition(child, {1, 2.5, -3});
    host.scene().setRotation(child, {10, 20, 30});
    host.scene().find(child)->partigon = true;
    // ApplyServer acts on the selection, so the child must be selected before it can get its
    // server.
    host.scene().select(child);
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    host.scene().setFramesPerSecond(25.0);
    host.scene().setPreviewRange(5, 50);
    host.goToFrame(10);
    // Taken after the last change, because this text is what the loaded scene is compared with.
    const std::string before = host.scene().print();
    const std::string path = tempPath("round_trip.kscene");
    calls();
    host.saveScene(path);
    EXPECT_EQ(calls(), (std::vector<std::string>{"save A with spaces", "save Child"}));
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(read(path).rfind("KestranoScene 1\n", 0), 0u);

    host.loadScene(path);
    // The old scene is taken down first, panel before instances. Then each item's instance is
    // created and at once given its saved block, before the next item's turn. The trailing numbers
    // are the values read: 7 was set through the panel, 0 was never changed.
    EXPECT_EQ(calls(), (std::vector<std::string>{"panel closed A with spaces", "destroy A with spaces", "destroy Child",
                                                 "create A with spaces", "load A with spaces 7", "create Child",
                                                 "load Child 0"}));
    EXPECT_EQ(host.scene().print(), before);
    EXPECT_EQ(host.scene().framesPerSecond(), 25.0);
    EXPECT_EQ(host.scene().find(child)->parent, a);  // identifiers survive
    EXPECT_EQ(host.instances().describe(a), "DisplacementHandler 1 TestDisplace: TestDisplace value 7\n");
    // One envelope for each of the two instances. Four would mean that those of the old scene were
    // left behind.
    ASSERT_EQ(host.envelopes().envelopes().size(), 2u);
    ASSERT_EQ(host.envelopes().envelopes()[0]->keys.size(), 1u);
    EXPECT_EQ(host.envelopes().envelopes()[0]->keys[0]->value, 0.25);
    // Saving the loaded scene gives the same file.
    const std::string first = read(path);
    // Overwrites the same path, which is why the first contents were read beforehand.
    host.saveScene(path);
    EXPECT_EQ(read(path), first);
    EXPECT_THROW(host.saveScene(tempPath("missing/folder/x.kscene")), HostError);
}

TEST_F(HandlersTest, BadSceneFilesAreRefusedAndLeaveTheSceneAsItWas) {
    add("Keep");
    host.runCommand("ApplyServer DisplacementHandler TestDisplace");
    const std::string before = host.scene().print();
    const std::string head = "KestranoScene 1\n";
    struct Case {
        const char *label;
        std::string text;
        const char *error;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"not a scene", "hello\n", "this is not a scene file"},
        {"newer version", "KestranoScene 2\n", "has version 2; this host reads version 1 only"},
        {"bad fps", head + "FramesPerSecond 0\n", "line 2: frames per second must be positive"},
        {"unknown key", head + "Lights on\n", "line 2: unexpected \"Lights\""},
        {"wrong id range", head + "Item light 10000001\nEndItem\n", "is not one of a light"},
        {"item never ends", head + "Item object 10000001\nName X\n", "without \"EndItem\""},
        {"duplicate id", head + "Item object 10000001\nEndItem\nItem object 10000001\nEndItem\n", "a second item"},
        {"block line unmarked",
         head + "Item object 10000001\nServer DisplacementHandler TestDisplace\nEnd\nEndServer\nEndItem\n",
         "must begin with \"| \""},
        {"bad position", head + "Item object 10000001\nPosition 1 2\nEndItem\n", "expected a number"},
    };
    for (const Case &c : cases) {
        const std::string path = tempPath("bad.kscene");
        write(path, c.text);
        // EXPECT_THROW would not let the message be examined, so the exception is caught by hand
        // and a load that returns normally is reported as a failure.
        try {
            host.loadScene(path);
            ADD_FAILURE() << c.label << ": loaded";
        } catch (const HostError &error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.label << ": " << error.what();
        }
        // Checked inside the loop, so that a change to the scene is blamed on the case that made
        // it.
        EXPECT_EQ(host.scene().print(), before) << c.label;
    }
    // The log was not cleared after the setup. A single create therefore shows that none of the
    // ten loads destroyed or created an instance: each fault is found before the old scene is
    // touched.
    EXPECT_EQ(calls(), std::vector<std::string>{"create Keep"});
}

TEST_F(HandlersTest, ALoadedBlockIsExactlyTheSavedLinesEvenWhenTheyLookLikeSceneLines) {
    // The block holds a line "EndServer" and one with a line break; neither ends
    // the block early, and the server missing from the modules is left out with a warning.
    const std::string path = tempPath("tricky.kscene");
    // The "| " mark is what separates the two meanings: "| EndServer" is a line of the block, the
    // bare "EndServer" ends it. The doubled backslash puts a backslash and an n into the file, the
    // escaped form of a line break.
    write(path,
          "KestranoScene 1\nItem object 10000005\nName N\nSelected 1\n"
          "Server DisplacementHandler TestDisplace\n| TestDisplace\n| Value 3\n| { envelope 0\n| }\n| End\nEndServer\n"
          "Server DisplacementHandler Gone\n| EndServer\n| a\\nb\nEndServer\nEndItem\n");
    host.loadScene(path);
    ASSERT_EQ(host.messages().ofKind(MessageKind::Warning).size(), 1u);
    EXPECT_NE(host.messages().ofKind(MessageKind::Warning)[0].first.find("DisplacementHandler Gone"),
              std::string::npos);
    EXPECT_EQ(calls(), (std::vector<std::string>{"create N", "load N 3"}));
    EXPECT_EQ(host.scene().selection(), std::vector<KhItemId>{itemWithNumber(0x10000005u)});
    // New items after a load take fresh identifiers.
    EXPECT_EQ(host.scene().addObject("After"), itemWithNumber(0x10000006u));
}

TEST(HandlersScript, SceneVerbsDriveTheHandlerEndToEnd) {
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    // Chooses the folder as tempPath does; that one is a protected member of the fixture, out of
    // reach for a plain TEST.
    const char *dir = std::getenv("KESTRANO_TEST_TMP");
    std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(base);
    std::string scene = (base / "script.kscene").string();
    // The unquoted name contains a space, so position and rotation must tell it from the three
    // numbers at the end. At 10 frames per second goto 3 gives time 0.3, and time 0.45 gives 4.5,
    // rounded down to frame 4. The scene is printed after the load, so what it shows has been
    // through the file.
    std::istringstream in(std::string("module ") + TEST_MODULE +
                          "\n"
                          "add-null \"My Null\"\nselect My Null\nposition My Null 1 2 3\nrotation My Null 90 0 0\n"
                          "command ApplyServer DisplacementHandler TestDisplace\n"
                          "fps 10\nfps\ngoto 3\ntime 0.45\nrendering on\n"
                          "describe My Null\nparticles My Null\n"
                          "save " +
                          scene + "\nload " + scene + "\nscene\nenvelopes\n");
    runner.run(in, "test.script");
    const std::string text = out.str();
    EXPECT_NE(text.find("fps 10\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DisplacementHandler 1 TestDisplace: TestDisplace value 0\n"), std::string::npos);
    EXPECT_NE(text.find("no particle systems\n"), std::string::npos);
    EXPECT_NE(
        text.find(
            "object 0x10000001 My Null (selected) position 1 2 3 rotation 90 0 0 [DisplacementHandler TestDisplace]\n"),
        std::string::npos);
    EXPECT_NE(text.find("frame 4 time 0.45\n"), std::string::npos);
    EXPECT_NE(text.find("envelope My Null/Test/Amount type 4 keys 0\n"), std::string::npos);
    EXPECT_TRUE(runner.host().scene().rendering());
    std::vector<std::string> times;
    for (const Message &message : runner.host().messages().entries())
        if (message.second.rfind("newTime", 0) == 0)
            times.push_back(message.second);
    // Just the two verbs that move the time cause a call; loading the scene adds none.
    EXPECT_EQ(times, (std::vector<std::string>{"newTime My Null 3 0.3", "newTime My Null 4 0.45"}));
}

// A master handler hears what happens in the scene, in order, and comes back
// with a loaded scene that tells it once that it has loaded.
TEST(MasterHandlers, HearTheScenesEventsInOrder) {
    Host host;
    host.loadModule(TEST_MODULE);
    ASSERT_EQ(host.runCommand("ApplyServer MasterHandler TestMaster"), KH_COMMAND_OK);
    ASSERT_EQ(host.masters().masters().size(), 1u);
    // Returns all that the master has noted so far as one growing string. The master is looked up
    // on each call because loading a scene can replace it, which would leave a kept reference
    // dangling.
    const auto heard = [&host] {
        const MasterServer &master = host.masters().masters().at(0);
        return std::string(master.funcs.inst->describe(master.instance));
    };
    KhItemId box = KH_NO_ITEM;
    struct Step {
        const char *what;
        std::function<void()> act;
        const char *told;
    };
    // The steps build on each other and cannot be reordered: Rename needs the null selected by the
    // first step, RemoveServer needs the server applied before it, and the last step finds the
    // item under its new name.
    const Step steps[] = {
        {"a null added and selected", [&] { host.runCommand("AddNull Cube"); }, " 281(Cube) 3 3(Cube)"},
        {"renamed", [&] { host.runCommand("Rename Box"); }, " 258(Box)"},
        {"a server applied", [&] { host.runCommand("ApplyServer DisplacementHandler TestDisplace"); },
         " 290(TestDisplace 1)"},
        {"a server removed", [&] { host.runCommand("RemoveServer DisplacementHandler 1"); }, " 290(TestDisplace 2)"},
        {"a new time", [&] { host.runCommand("GoToFrame 2"); }, " 2"},
        {"an unknown master index", [&] { host.runCommand("EditServer MasterHandler 2"); }, ""},
        {"the item removed, told while it is there",
         [&] {
             box = host.scene().findByName("Box")->id;
             host.removeItem(box);
         },
         " 282(Box)"},
    };
    for (const Step &step : steps) {
        const std::string before = heard();
        step.act();
        const std::string after = heard();
        // Stops the test on a mismatch, because the next line would throw if the new text were
        // shorter than the old. Once the old text is known to be a prefix, the remainder is what
        // this step alone caused.
        ASSERT_EQ(after.substr(0, before.size()), before) << step.what;
        EXPECT_EQ(after.substr(before.size()), step.told) << step.what;
    }
    const std::string path = (std::filesystem::temp_directory_path() / "kestrano_master_events.scene").string();
    host.saveScene(path);
    const std::string saved = heard();
    EXPECT_EQ(saved.substr(saved.size() - 4), " 279");
    host.loadScene(path);
    ASSERT_EQ(host.masters().masters().size(), 1u);
    // The notes come back with the scene, followed by exactly one event for the load. They already
    // include the 279 of the save, so the handler must be told of a save before its own state is
    // written.
    EXPECT_EQ(heard(), saved + " 278");
    std::filesystem::remove(path);
}

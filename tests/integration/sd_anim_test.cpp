// VX_SDAnim through the headless host and the built module: its panel, the
// motion keys it sends, its question and its saved block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/item_numbers.h"
#include "headless/states.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/working_directory.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using testing::AnimObject;

// The title under which openPanel() finds the handler's panel.
constexpr const char *kTitle = "Voluxa SD Anim";
// File headings for frames 1 to 4, in the range that ends at 180: the step from 179 to -179 is a
// turn of 2 degrees.
const double kHeadings[] = {170, 179, -179, -170};
// As keyed: the turn runs on past 180.
const double kKeyedHeadings[] = {170, 179, 181, 190};

/// "box" turning through +180 over frames 1 to 4, at (1, 2, 3) with scale 2.
std::string writeTurningBox(const fs::path &dir) {
    // The same folder gives the same path, so calling this again puts a deleted file back where
    // the handler looks for it.
    const std::string path = (dir / "turn.sd").generic_string();
    AnimObject box{"box",
                   false,
                   8,
                   [](int k) {
                       // The keyed position and pivot come from the record's own origin and pivot
                       // fields, which are set here apart from the matrix. Distinct values for
                       // position, scale and pivot keep the commands from being confused.
                       sd::SdObjectFrame r = testing::rotated(kHeadings[k], 0, 0, {2, 2, 2});
                       r.origin = {1, 2, 3};
                       r.pivot = {0.5f, 0, 0};
                       return r;
                   },
                   {}};
    EXPECT_TRUE(testing::writeAnimFile(path, {box}, 1, 4));
    return path;
}

/// The numbers after the command word.
std::vector<double> numbers(const std::string &command) {
    // Parsing starts at the first space, so the command must have one. "Rotation 170 0 0" gives
    // {170, 0, 0}.
    std::vector<double> out;
    const char *at = command.c_str() + command.find(' ');
    // Each round starts where the last number ended. strtod skips the space between them, and an
    // unmoved end pointer means that no number is left.
    for (char *end = nullptr;; at = end) {
        const double v = std::strtod(at, &end);
        if (end == at)
            break;
        out.push_back(v);
    }
    return out;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

// `first` is the size of the log before an action, so the result holds just what that action sent.
std::vector<std::string> commandsFrom(const Host &host, std::size_t first) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < host.commandLog().size(); ++i)
        out.push_back(host.commandLog()[i].text);
    return out;
}

// Leaves each test with "box" carrying the handler and its panel open, but no file set yet. After
// a scene load the tests look the box up by name and open the panel anew, and don't go on with
// `box` and `panel`.
struct AnimatedBox : ::testing::Test {
    void SetUp() override {
        dir = testing::freshTestFolder();
        path = writeTurningBox(dir);
        host.loadModule(KESTRANO_MODULE_PATH);
        // Set before the handler is applied, because the panel takes this range as its first Start
        // Frame and End Frame. It differs from the file's 1 to 4, so the two sources can be told
        // apart.
        host.scene().setPreviewRange(10, 20);
        box = host.scene().addObject("box");
        // ApplyServer names no object and works on the selection.
        host.scene().select(box);
        ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_SDAnim"), KH_COMMAND_OK);
        ASSERT_EQ(host.instances().edit(box, "DisplacementHandler", 1), KH_COMMAND_OK);
        panel = host.openPanel(kTitle);
        ASSERT_NE(panel, nullptr);
    }
    // Goes through the panel's control, so the range update, the question and the error message
    // happen as they do for a pick by hand.
    void pick(const std::string &file) { panel->set("SD File...", file); }

    fs::path dir;
    std::string path;
    Host host;
    KhItemId box = KH_NO_ITEM;
    FormPanelModel *panel = nullptr;
};

TEST_F(AnimatedBox, ThePanelShowsTheDefaultsAndThenTheFilesRange) {
    EXPECT_EQ(panel->intValue("Start Frame"), 10) << "the preview range until a file is set";
    EXPECT_EQ(panel->intValue("End Frame"), 20);
    pick(path);
    EXPECT_EQ(panel->stringValue("SD File..."), path);
    EXPECT_EQ(panel->intValue("Start Frame"), 1);
    EXPECT_EQ(panel->intValue("End Frame"), 4);
    EXPECT_TRUE(host.messages().entries().empty()) << host.messages().print();
    EXPECT_EQ(host.instances().describe(box), "DisplacementHandler 1 VX_SDAnim: VX SD Animation\n");
}

// The panel stores a pick inside the content folder relative to it; the file
// is opened through the content folder, wherever the working folder is, on
// the pick and on a scene load.
TEST_F(AnimatedBox, AContentRelativeFileOpensWithTheWorkingFolderElsewhere) {
    const fs::path elsewhere = dir / "elsewhere";
    // The folder has to exist before it can become the working folder.
    fs::create_directories(elsewhere);
    testing::WorkingDirectory cwd(elsewhere);
    // Must come before the pick, which is what shortens the path to "turn.sd". The working folder
    // has no file of that name, so opening the short path directly would fail.
    host.scene().setContentDirectory(dir.generic_string());
    pick(path);
    EXPECT_EQ(panel->stringValue("SD File..."), "turn.sd");
    EXPECT_EQ(panel->intValue("End Frame"), 4);
    EXPECT_TRUE(host.messages().entries().empty()) << host.messages().print();

    const std::string scene = (dir / "relative.kscene").generic_string();
    panel->close();
    host.saveScene(scene);
    host.loadScene(scene);
    // This is the real check that the load found the file. The End Frame below could come from the
    // saved block alone, as the range is kept even when the file can't be opened.
    EXPECT_TRUE(host.messages().entries().empty()) << host.messages().print();
    // The load builds the scene's items again, so the id is taken from the new "box".
    const KhItemId loaded = host.scene().findByName("box")->id;
    ASSERT_EQ(host.instances().edit(loaded, "DisplacementHandler", 1), KH_COMMAND_OK);
    panel = host.openPanel(kTitle);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->intValue("End Frame"), 4);
}

// A failed pick gives one error, with the path as its second line, and leaves the range at the
// preview's 10 to 20.
TEST_F(AnimatedBox, AFileThatDoesNotOpenIsReported) {
    const std::string missing = (dir / "missing.sd").generic_string();
    pick(missing);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Could not open file to read");
    EXPECT_EQ(errors[0].second, missing);
    EXPECT_EQ(panel->intValue("Start Frame"), 10);
}

TEST_F(AnimatedBox, CreateMotionKeysKeysEveryFrameWithTheHeadingUnwrapped) {
    pick(path);
    // Frame 7 lies outside the keyed range, so the final return to it can't be mistaken for one of
    // the frames being keyed.
    host.goToFrame(7);
    // Taken after the pick and the frame change, so neither counts among the button's commands.
    const std::size_t first = host.commandLog().size();
    panel->press("Create Motion Keys");
    const std::vector<std::string> sent = commandsFrom(host, first);
    // Seven commands for each of four frames and one to return to the starting frame, 29 in all.
    ASSERT_EQ(sent.size(), 4u * 7u + 1u) << joined(sent);
    char select[32];
    // The command names the item by its number in hexadecimal.
    std::snprintf(select, sizeof select, "SelectItem %x", static_cast<unsigned>(itemNumber(box)));
    const double fps = host.scene().framesPerSecond();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The commands of one frame stand together: those for frame 3, where k is 2, are entries
        // 14 to 20.
        const std::size_t at = 7u * static_cast<std::size_t>(k);
        EXPECT_EQ(sent[at], "GoToFrame " + std::to_string(1 + k));
        EXPECT_EQ(sent[at + 1], select);
        EXPECT_EQ(sent[at + 2], "Position 1.000000 2.000000 3.000000");
        // The angles are compared as numbers with a tolerance, as they are worked out from a
        // matrix and needn't print as round figures. The position, scale and pivot are compared as
        // text.
        ASSERT_EQ(sent[at + 3].rfind("Rotation ", 0), 0u);
        const std::vector<double> hpb = numbers(sent[at + 3]);
        ASSERT_EQ(hpb.size(), 3u);
        EXPECT_NEAR(hpb[0], kKeyedHeadings[k], 1e-3);
        EXPECT_NEAR(hpb[1], 0, 1e-3);
        EXPECT_NEAR(hpb[2], 0, 1e-3);
        EXPECT_EQ(sent[at + 4], "Scale 2.000000 2.000000 2.000000");
        EXPECT_EQ(sent[at + 5], "PivotPosition 0.500000 0.000000 0.000000");
        ASSERT_EQ(sent[at + 6].rfind("CreateKey ", 0), 0u);
        // CreateKey takes seconds, not frames: at 30 frames a second, frame 3 is 0.1. The
        // tolerance covers the rounding to six decimals in the command.
        EXPECT_NEAR(numbers(sent[at + 6])[0], (1 + k) / fps, 1e-6);
    }
    EXPECT_EQ(sent.back(), "GoToFrame 7");
    EXPECT_EQ(host.scene().frame(), 7);
}

// Deleting sends a pair of commands for each frame, GoToFrame and then DeleteKey, since DeleteKey
// works at the current frame. Four pairs and the return make nine, which leaves no room for a
// SelectItem.
TEST_F(AnimatedBox, DeleteMotionKeysDeletesAtEveryFrameWithoutSelecting) {
    pick(path);
    const std::size_t first = host.commandLog().size();
    panel->press("Delete Motion Keys");
    const std::vector<std::string> sent = commandsFrom(host, first);
    ASSERT_EQ(sent.size(), 9u) << joined(sent);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(sent[2u * k], "GoToFrame " + std::to_string(1 + k));
        EXPECT_EQ(sent[2u * k + 1].rfind("DeleteKey ", 0), 0u);
    }
    // This test doesn't change the frame beforehand, so the return goes to frame 0, where the host
    // starts.
    EXPECT_EQ(sent.back(), "GoToFrame 0");
}

TEST_F(AnimatedBox, ChangesAfterKeyingAskWhetherToRecreateTheKeys) {
    pick(path);
    EXPECT_TRUE(host.messages().ofKind(MessageKind::Question).empty()) << "no keys yet: no question";
    panel->press("Create Motion Keys");

    // The answer has to be queued before the change, because set() raises the question and needs
    // the reply before it returns.
    host.answers().push_back(Answer::No);
    std::size_t first = host.commandLog().size();
    panel->set("Offset", 0);
    std::vector<Message> questions = host.messages().ofKind(MessageKind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "SD Animation");
    EXPECT_EQ(questions[0].first, "Changes will take effect when the motion keys are recreated.");
    EXPECT_EQ(questions[0].second, "Would you like to recreate motion keys now?");
    EXPECT_EQ(host.commandLog().size(), first) << "no: nothing sent";

    host.answers().push_back(Answer::Yes);
    first = host.commandLog().size();
    // Shortens the range to frames 1 and 2, so the keys are recreated for those two.
    panel->set("End Frame", 2);
    const std::vector<std::string> sent = commandsFrom(host, first);
    // Recreating adds a DeleteKey to the seven commands of keying. Two frames of eight and the
    // return to the starting frame make 17.
    ASSERT_EQ(sent.size(), 2u * 8u + 1u) << joined(sent);
    EXPECT_EQ(sent[0], "GoToFrame 1");
    EXPECT_EQ(sent[1].rfind("DeleteKey ", 0), 0u) << "each frame's key goes before the new one";
    EXPECT_EQ(sent[7].rfind("CreateKey ", 0), 0u);
    // Entry 8 opens the second frame's group, which shows that deleting and keying go frame by
    // frame and not in two passes over the range.
    EXPECT_EQ(sent[8], "GoToFrame 2");

    host.answers().push_back(Answer::Yes);
    pick(path);
    // Messages add up over the test, so three is one question for each of the three changes made
    // since the keys were created.
    EXPECT_EQ(host.messages().ofKind(MessageKind::Question).size(), 3u) << "a new file while keys exist asks too";
}

TEST_F(AnimatedBox, TheSavedBlockBringsTheFileBack) {
    pick(path);
    // The offset and the lock aren't part of the motion file, so after the load they can come only
    // from the saved block.
    panel->set("Offset", 2);
    panel->set("Lock Last Frame", 1);
    const std::string scene = (dir / "scene.txt").generic_string();
    host.saveScene(scene);
    host.loadScene(scene);
    const KhItemId loaded = host.scene().findByName("box")->id;
    ASSERT_EQ(host.instances().edit(loaded, "DisplacementHandler", 1), KH_COMMAND_OK);
    FormPanelModel *again = host.openPanel(kTitle);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->stringValue("SD File..."), path);
    EXPECT_EQ(again->intValue("Offset"), 2);
    EXPECT_EQ(again->intValue("Lock Last Frame"), 1);
    EXPECT_EQ(again->intValue("End Frame"), 4);

    // Without its file the saved range stays and the file is reported.
    again->set("End Frame", 3);
    host.saveScene(scene);
    // The order is save, delete, load: the saved block still names the file, and the load is the
    // first to find it gone.
    fs::remove(path);
    // Cleared so that the single error counted below belongs to this load.
    host.messages().clear();
    host.loadScene(scene);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Could not open file to read");
    EXPECT_EQ(errors[0].second, path);
    const KhItemId reloaded = host.scene().findByName("box")->id;
    ASSERT_EQ(host.instances().edit(reloaded, "DisplacementHandler", 1), KH_COMMAND_OK);
    // The value 3 matches neither the file's last frame, 4, nor the preview's, 20, so it must be
    // the saved one.
    EXPECT_EQ(host.openPanel(kTitle)->intValue("End Frame"), 3);
}

// Every frame read finds the file gone: scrubbing says so in one box, a
// render in none (a render node writes one line to its log), and the
// description line says it until the file is back.
TEST(SdAnimFileGone, IsReportedOnceAndNeverInABoxWhileRendering) {
    // One expected message: its kind and its two lines.
    struct Said {
        MessageKind kind;
        std::string first;
        std::string second;
    };
    struct Case {
        const char *label;
        HostKind kind;
        bool render;
        std::vector<Said> said;
    };
    const fs::path dir = testing::freshTestFolder();
    const std::string path = writeTurningBox(dir);
    // In Layout the text and the path are two lines of one box. On the render node they form a
    // single line, joined by a colon, with the second left empty. Rendering in Layout expects no
    // message at all.
    const Case cases[] = {
        {"scrubbed in Layout", HostKind::Layout, false, {{MessageKind::Error, "Could not open file to read", path}}},
        {"rendered in Layout", HostKind::Layout, true, {}},
        {"rendered on a render node",
         HostKind::ScreamerNet,
         true,
         {{MessageKind::Error, "Could not open file to read: " + path, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs the file on disk at first, as the one before it has deleted it. The path
        // must stay the same because the expected texts hold it.
        ASSERT_EQ(writeTurningBox(dir), path);
        Host host(c.kind);
        host.loadModule(KESTRANO_MODULE_PATH);
        const KhItemId box = host.scene().addObject("box");
        host.scene().select(box);
        ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_SDAnim"), KH_COMMAND_OK);
        AppliedServer *anim = host.scene().server(box, "DisplacementHandler", 1);
        ASSERT_NE(anim, nullptr);
        // Feeds the handler a saved block directly, so the file is set without a panel being
        // opened.
        LineLoadState block({"VX_SDAnim", "File " + path, "End"});
        anim->funcs.inst->load(anim->instance, block.state());
        // The file is read successfully here, so a message found later comes from reading frames
        // after the deletion.
        ASSERT_TRUE(host.messages().entries().empty()) << host.messages().print();

        fs::remove(path);
        if (c.render) {
            host.render(1, 5, 3);
        } else {
            // Four frames fail to read, yet a single error is expected: the later failures are not
            // reported again.
            for (int frame : {2, 3, 4, 5})
                host.goToFrame(frame);
        }
        const std::vector<Message> &said = host.messages().entries();
        EXPECT_EQ(said.size(), c.said.size()) << host.messages().print();
        // Stops at the shorter list, so a wrong number of messages is reported by the check above
        // and doesn't lead to a read past the end.
        for (std::size_t i = 0; i < std::min(said.size(), c.said.size()); ++i) {
            EXPECT_EQ(said[i].kind, c.said[i].kind);
            EXPECT_EQ(said[i].first, c.said[i].first);
            EXPECT_EQ(said[i].second, c.said[i].second);
        }
        // The description names the missing file in all three cases, including the render in
        // Layout that shows no message.
        EXPECT_EQ(host.instances().describe(box),
                  "DisplacementHandler 1 VX_SDAnim: VX SD Animation Could not open file to read: " + path + "\n");

        // Back again, the file reads and the line no longer says it.
        ASSERT_EQ(writeTurningBox(dir), path);
        // The description changes after a frame has been read successfully, so a new frame is
        // asked for before checking it.
        host.goToFrame(2);
        EXPECT_EQ(host.instances().describe(box), "DisplacementHandler 1 VX_SDAnim: VX SD Animation\n");
        // The count is what it was before the file came back, so recovering adds no message of its
        // own.
        EXPECT_EQ(host.messages().entries().size(), c.said.size());
    }
}

}  // namespace
}  // namespace kestrano::headless

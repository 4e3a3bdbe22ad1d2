/*
 * Feeds short scripts to a ScriptRunner from memory and compares the text it prints, or the
 * message of the HostError it throws, with fragments of what is expected. Some tests drive a
 * module's panel, the scene verbs, the FIFO verb and the memory verb this way; others walk the
 * table of verbs itself and hold it against the lookup and the help text. The order of script
 * lines matters, since a line acts on what earlier lines left in the same runner. Each run builds
 * its own runner, so only what a script leaves on disk outlasts it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "headless/fifo.h"
#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/script_verbs.h"

using namespace kestrano::headless;

namespace {

// The name given to run is what errors put before the line number, so the messages expected below
// start with test.script. When a line throws, the text printed up to then is lost with the stream.
std::string runScript(const std::string &text, HostKind kind = HostKind::Layout) {
    std::ostringstream out;
    ScriptRunner runner(kind, out);
    std::istringstream in(text);
    runner.run(in, "test.script");
    return out.str();
}

// A script that runs to its end gives "no error", which contains none of the expected messages, so
// a failure that did not happen still fails the search. Exceptions of other types pass through and
// fail the test themselves.
std::string errorOf(const std::string &text) {
    try {
        runScript(text);
    } catch (const HostError &error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(Script, DrivesAModulePanelAndPrintsTheState) {
    std::string out = runScript(std::string("# a comment\n\nmodule ") + TEST_MODULE +
                                "\n"
                                "add-object Cube\n"
                                "activate LayoutGeneric TestPanel 4\n"
                                "generic TestPanel\n"
                                "generic Missing\n"
                                "set Padding = 3\n"
                                "set \"File Path\" /tmp/a.bin\n"
                                "set Test Panel: Padding = 12\n"
                                "set Name = x\n"
                                "press Calculate\n"
                                "answer yes\n"
                                "press \"Ask\"\n"
                                "command GoToFrame 5\n"
                                "command Jump\n"
                                "print panel\n"
                                "messages\n"
                                "close-panel\n"
                                "echo done\n");
    EXPECT_NE(out.find("activate LayoutGeneric TestPanel 4 -> 1\n"), std::string::npos) << out;
    // The generic verb is reported as an activation with 5. A panel name that is not found prints
    // a line and lets the script go on.
    EXPECT_NE(out.find("activate LayoutGeneric TestPanel 5 -> 0\n"), std::string::npos);
    EXPECT_NE(out.find("activate LayoutGeneric Missing 5 -> not found\n"), std::string::npos);
    // The first set of Padding comes before File Path has a value and is refused. After the path
    // is set, 12 gets through, so swapping these script lines would lose this message.
    EXPECT_NE(out.find("set Padding: disabled\n"), std::string::npos);
    EXPECT_NE(out.find("set Name: read-only\n"), std::string::npos);
    EXPECT_NE(out.find("command GoToFrame 5 -> OK\ncommand Jump -> unknown\n"), std::string::npos);
    EXPECT_NE(out.find("  File Path [sFileName] = /tmp/a.bin\n"), std::string::npos);
    EXPECT_NE(out.find("  Padding [iSliderText] = 10\n"), std::string::npos);  // 12 clamped
    EXPECT_NE(out.find("  Count [integer] = 2\n"), std::string::npos);         // yes to a yes/no/all box
    EXPECT_NE(out.find("panel: Select a file first! | Padding\n"), std::string::npos);
    EXPECT_NE(out.find("question: [Test] Overwrite? -> yes\n"), std::string::npos);
    EXPECT_NE(out.find("done\n"), std::string::npos);
}

TEST(Script, ErrorsNameTheLine) {
    struct Case {
        const char *script;
        const char *error;
    } cases[] = {
        {"echo fine\nfly away\n", "test.script:2: fly: unknown verb, did you mean \""},
        {"gotoo 3\n", "test.script:1: gotoo: unknown verb, did you mean \"goto\"?"},
        {"panel-jsn\n", "test.script:1: panel-jsn: unknown verb, did you mean \"panel-json\"?"},
        {"fps 0\n", "test.script:1: fps: frames per second must be positive"},
        {"preview 1 x\n", "test.script:1: preview: the end frame must be a number"},
        {"set A = 1\n", "test.script:1: set: no panel is open"},
        {"select Nobody\n", "test.script:1: select: no item named"},
        {"answer maybe\n", "test.script:1: answer: an answer is yes, no, cancel or all"},
        {"kind plasma\n", "test.script:1: kind: unknown host kind"},
        {"module /nonexistent/x.so\n", "test.script:1: module: Cannot load module /nonexistent/x.so"},
        {"load /nonexistent/scene.kss\n", "test.script:1: load: Cannot open the scene file /nonexistent/scene.kss"},
    };
    // Expected texts are matched as parts, which lets the first case stop at the opening quote and
    // leave the verb suggested for fly open. The text after << is built only on failure, by
    // running the script again.
    for (const Case &c : cases)
        EXPECT_NE(errorOf(c.script).find(c.error), std::string::npos) << errorOf(c.script);
}

TEST(Script, SceneVerbsAndKind) {
    std::string out = runScript("kind screamernet\nadd-object Cube\nadd-camera Cam\nadd-light Key\nselect Cam\n"
                                "preview 10 20\nfps 24\ngoto 12\ncontent /c\nscene\n"
                                "command SelectItem 0x10000001\ncommands\n");
    // The first item of each sort ends in 1 and the top digit tells the sorts apart: 1 for
    // objects, 2 for lights, 3 for cameras. SelectItem 0x10000001 therefore names the Cube.
    EXPECT_NE(out.find("object 0x10000001 Cube\n"), std::string::npos) << out;
    EXPECT_NE(out.find("camera 0x30000001 Cam (selected)\n"), std::string::npos);
    EXPECT_NE(out.find("light 0x20000001 Key\n"), std::string::npos);
    // Frame 12 at 24 frames per second gives the time 12 / 24 = 0.5.
    EXPECT_NE(out.find("preview 10 20\nfps 24\nframe 12 time 0.5\ncontent /c\n"), std::string::npos);
    EXPECT_NE(out.find("SelectItem 0x10000001 -> OK\n"), std::string::npos);
    EXPECT_NE(errorOf(std::string("module ") + TEST_MODULE + "\nkind modeler\n").find("before a module is loaded"),
              std::string::npos);
}

TEST(ScriptVerbs, EachVerbIsOneRowThatTheRunnerFindsAndTheHelpLists) {
    const std::string help = scriptHelp();
    std::set<std::string_view> names;
    for (ScriptVerbGroup group : scriptVerbGroups())
        for (const ScriptVerb &verb : group()) {
            SCOPED_TRACE(std::string(verb.name));
            // A second row of the same name would never be reached.
            EXPECT_TRUE(names.insert(verb.name).second) << "two rows for " << verb.name;
            // Compares addresses, not contents: the group has to hand out the very rows that the
            // lookup searches, and a copied table would fail here.
            EXPECT_EQ(findScriptVerb(verb.name), &verb);
            EXPECT_NE(verb.run, nullptr);
            EXPECT_FALSE(verb.help.empty());
            // The line break and two blanks tie the match to the start of a help line, so a name
            // that merely occurs inside another verb's help does not count.
            std::string line =
                "\n  " + std::string(verb.name) + (verb.form.empty() ? "" : " " + std::string(verb.form));
            EXPECT_NE(help.find(line), std::string::npos) << help;
        }
    EXPECT_EQ(findScriptVerb("fly"), nullptr);
    EXPECT_EQ(findScriptVerb(""), nullptr);
    // The loop cannot notice a group that dropped out of the list, as it sees only the groups it
    // is given; these names would then be absent.
    for (const char *verb : {"module", "activate", "set", "goto", "save", "load", "print", "snapshot", "shade"})
        EXPECT_TRUE(names.contains(verb)) << verb;
}

TEST(ScriptVerbs, HelpContinuesAVerbsLinesUnderItsFirst) {
    const std::string help = scriptHelp();
    std::istringstream lines(help);
    std::string line, previous;
    std::getline(lines, line);  // the heading
    // Where the help text of the latest verb starts. It is 0 when that verb's line has no help,
    // and the lines under it may then have any indent.
    std::size_t column = 0;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(line.starts_with("  ")) << line;
        EXPECT_EQ(line.find_last_not_of(' '), line.size() - 1) << "trailing blanks: \"" << line << "\"";
        if (line[2] != ' ') {
            // A verb's line: its help starts after two blanks at least.
            std::size_t gap = line.find("  ", 2);
            // In "  fps N  text" the gap is at 7 and the help at 9, so the lines that continue it
            // must be indented by 9. The single blank before N is no gap.
            column = gap == std::string::npos ? 0 : line.find_first_not_of(' ', gap);
        } else {
            std::size_t indent = line.find_first_not_of(' ');
            EXPECT_TRUE(column == 0 || indent == column) << previous << "\n" << line;
        }
        previous = line;
    }
}

TEST(Script, MakesFifosAndReportsPeakMemory) {
    const std::string out = runScript("memory\n");
    const std::string prefix = "peak memory: ";
    ASSERT_EQ(out.rfind(prefix, 0), 0u) << out;
    EXPECT_GT(std::stoull(out.substr(prefix.size())), 0u) << out;

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrano-script-test.fifo";
    // The path is the same on every run and the verb refuses one that exists, so a FIFO left by an
    // interrupted run has to go first.
    std::filesystem::remove(path);
    if (!fifosSupported()) {
        EXPECT_NE(errorOf("fifo " + path.string() + "\n").find("no FIFOs here"), std::string::npos);
        return;
    }
    runScript("fifo " + path.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    EXPECT_NE(errorOf("fifo " + path.string() + "\n").find("cannot make a FIFO"), std::string::npos) << "it exists";
    std::filesystem::remove(path);
}

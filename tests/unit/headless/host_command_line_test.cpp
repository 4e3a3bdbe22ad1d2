// kestrano-host's command line as a script or a person meets it: the exit
// status and the first line said for help, version, typos, bad values and
// missing files, the same convention for every command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "headless/nearest_name.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

namespace kestrano {
namespace {

using testing::TempFolder;

// Text without a line break is returned whole, since find then gives npos and substr takes
// everything.
std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// Every case starts the built program in a process of its own, so nothing carries over from one to
// the next. What is checked is what a caller sees: the exit status and the printed text.
TEST(HostCommandLine, EachLineGivesItsStatusAndFirstLine) {
    TempFolder folder;
    // Quoted because the arguments are pasted into a shell command line, where a space in the
    // folder's path would split it in two. The file is never created.
    const std::string missing = "\"" + folder.file("nope.bin") + "\"";
    // The first line is valid and the typo stands on the second, which is where the ":2:" in the
    // expected message comes from.
    const std::string script = folder.write("typo.script", "fps 24\ngotoo 3\n");
    const std::string version = std::string("kestrano-host ") + kVersion;
    struct Case {
        std::string arguments;
        int status;
        std::string first;  // the first line of what it printed (out, then errors)
        std::string has;    // and a line somewhere in it ("" for none)
    };
    // Status 0 is an answer, 1 a fault in a file or its content, 2 a usage error. Several usage
    // cases name the missing file on purpose: "check --lod 150" with it must end with 2, not 1, so
    // the arguments have to be judged before the file is opened. The script with the typo serves
    // the same end in the "--kind plasma" case, where the wrong kind is reported and not the bad
    // verb.
    const std::vector<Case> cases = {
        {"--version", 0, version, "module interface: the host's 11.x plug-in records, descriptor version 3"},
        {"--help", 0,
         "kestrano-host: a host in memory that loads the Kestrano module, plays host scripts against "
         "it, and reads the files it reads and writes",
         "Usage: kestrano-host [OPTIONS] SUBCOMMAND"},
        {"-h", 0,
         "kestrano-host: a host in memory that loads the Kestrano module, plays host scripts against it, "
         "and reads the files it reads and writes",
         "Exit status: 0 success, 1 a file or content fault, 2 a usage error."},
        {"check --help", 0, "check the sequence around a frame file before a farm job",
         "Usage: kestrano-host check [OPTIONS] FRAME-FILE"},
        {"inspect --help", 0, "print a frame, object, surface or SD file as JSON",
         "Usage: kestrano-host inspect [OPTIONS] FILE"},
        {"run --help", 0, "play a host script line by line (run --help lists its verbs)",
         "  goto FRAME                         move the scene and run every new-time callback"},
        {"servers --help", 0, "load a module file and list the servers it registers",
         "Usage: kestrano-host servers [OPTIONS] MODULE"},
        {"help check", 0, "check the sequence around a frame file before a farm job",
         "Usage: kestrano-host check [OPTIONS] FRAME-FILE"},
        {"help", 0,
         "kestrano-host: a host in memory that loads the Kestrano module, plays host scripts against it, "
         "and reads the files it reads and writes",
         ""},
        {"check --version", 0, version, ""},
        {"inspect --version", 0, version, ""},
        {"run --version", 0, version, ""},
        {"servers --version", 0, version, ""},
        // Typos name the nearest known word, in one line.
        {"inspekt " + missing, 2,
         "kestrano-host: unknown command \"inspekt\", did you mean \"inspect\"? (kestrano-host --help lists the "
         "commands)",
         ""},
        {"chek", 2,
         "kestrano-host: unknown command \"chek\", did you mean \"check\"? (kestrano-host --help lists "
         "the commands)",
         ""},
        {"--verison", 2,
         "kestrano-host: unknown command \"--verison\", did you mean \"--version\"? (kestrano-host --help lists the "
         "commands)",
         ""},
        {"help chek", 2, "kestrano-host help: no command named \"chek\", did you mean \"check\"?", ""},
        {"run \"" + script + "\"", 1, "kestrano-host: " + script + ":2: gotoo: unknown verb, did you mean \"goto\"?",
         ""},
        // Values it does not take are named as given.
        {"check --lod 150 " + missing, 2, "kestrano-host check: --lod takes a percentage from 0 to 100, not \"150\"",
         ""},
        {"inspect " + missing + " --lod 150", 2,
         "kestrano-host inspect: --lod takes a percentage from 0 to 100, not \"150\"", ""},
        {"inspect " + missing + " --records some", 2,
         "kestrano-host inspect: --records takes a count or \"all\", not \"some\"", ""},
        {"run \"" + script + "\" --kind plasma", 2,
         "kestrano-host run: unknown host kind \"plasma\", one of layout, modeler, screamernet", ""},
        {"check " + missing + " --jsn", 2, "kestrano-host check: The following argument was not expected: --jsn", ""},
        {"check", 2, "kestrano-host check: FRAME-FILE is required", ""},
        {"", 2,
         "kestrano-host: a host in memory that loads the Kestrano module, plays host scripts against it, and "
         "reads the files it reads and writes",
         ""},
        // A file that is not there is a fault of the file, whatever the command.
        {"inspect " + missing, 1, "kestrano-host inspect: " + folder.file("nope.bin") + ": did not open: no such file",
         ""},
        {"check " + missing, 1, "kestrano-host check: " + folder.file("nope.bin") + ": did not open: no such file", ""},
        {"run \"" + folder.file("nope.script") + "\"", 1,
         "kestrano-host: cannot open script " + folder.file("nope.script") + ": no such file", ""},
        {"servers \"" + folder.file("nope.so") + "\"", 1, "kestrano-host: Cannot load module " + folder.file("nope.so"),
         ""},
    };
    for (const Case &c : cases) {
        // The second argument takes the error output in as well; without it, messages printed
        // there would be discarded and the failing cases could not be compared.
        const testing::HostRun run = testing::runHostProgram(c.arguments, true);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
        // Compares only as many characters as `first` has, so a case may give just the beginning
        // of the line. The servers case uses this: it stops after the path and leaves open what
        // follows.
        EXPECT_EQ(firstLine(run.out).substr(0, c.first.size()), c.first) << c.arguments;
        if (!c.has.empty()) {
            // The line break in front ties `has` to the start of a line, so a match in the middle
            // of one does not count. It also means that the very first line of the output cannot
            // match.
            EXPECT_NE(run.out.find("\n" + c.has), std::string::npos) << c.arguments << "\n" << run.out;
        }
    }
}

// An edit inserts, removes or replaces one character. Swapped neighbours therefore cost two, as in
// "chekc" and "hepl", while "inspekt" needs a single replacement and "rn" a single insertion.
TEST(HostCommandLine, NearestNameTakesTheFewestEdits) {
    const std::vector<std::string_view> names = {"run", "servers", "inspect", "check", "help"};
    // An empty word costs the full length of each name, so the shortest one wins: "run" with 3
    // against 4 for "help".
    struct Case {
        std::string_view typed, nearest;
        std::size_t edits;
    } cases[] = {
        {"inspekt", "inspect", 1}, {"chekc", "check", 2}, {"server", "servers", 1},
        {"rn", "run", 1},          {"", "run", 3},        {"hepl", "help", 2},
    };
    for (const Case &c : cases) {
        // Checks the choice and the count separately, since a wrong distance could still happen to
        // pick the right name.
        EXPECT_EQ(headless::nearestName(c.typed, names), c.nearest) << c.typed;
        EXPECT_EQ(headless::editDistance(c.typed, c.nearest), c.edits) << c.typed;
    }
    // With no names to choose from the answer is empty, which callers have to expect.
    EXPECT_EQ(headless::nearestName("x", {}), "");
}

}  // namespace
}  // namespace kestrano

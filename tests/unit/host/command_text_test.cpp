// Command texts: every command is formed by one function, which refuses
// control characters (a host may read command text line by line), quotes
// that arguments bring in (the host ends a name at one) and texts too long
// for the host's buffer; issuing a refused command sends nothing and says why.

#include "host/command_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/host_commands.h"
#include "recording_host.h"

namespace kestrano::host {
namespace {

using testing::RecordingHost;

// One command to form and what must come of it. The verb is expected for refused commands too,
// since the error message names the command by it.
struct TextCase {
    const char *what;
    // Held as a function so that the command is formed inside the test, under the trace that names
    // the case, and not while the table is being built.
    std::function<CommandText()> form;
    CommandFault fault;
    // Empty for a refused command, so that no part of a bad text can be sent by mistake.
    std::string text;  // when formed
    std::string verb;
};

// "Rename VX_" is 10 characters long, so a name of 501 gives exactly the 511 that still fit, and
// one of 502 gives 512 and is refused.
std::string rename(const std::string &name) { return "Rename VX_" + name; }

// The checks concern what arguments bring in, so a quote written in the format passes and the same
// quote in a name does not. Let through, the name a" "b would turn two quoted arguments into
// three. Bytes above 0x7f, as in the UTF-8 name, are not control characters, but 0x7f itself is. A
// zero given to %c counts as one as well, since it would end the text early.
const TextCase kCases[] = {
    {"a plain name", [] { return formCommand("Rename VX_%s", "fluid"); }, CommandFault::None, "Rename VX_fluid",
     "Rename"},
    {"spaces and punctuation", [] { return formCommand("Rename VX_%s", "wave two (3)"); }, CommandFault::None,
     "Rename VX_wave two (3)", "Rename"},
    {"letters beyond ASCII", [] { return formCommand("Rename VX_%s", "fl\xc3\xbcssig"); }, CommandFault::None,
     "Rename VX_fl\xc3\xbcssig", "Rename"},
    {"a line feed", [] { return formCommand("Rename VX_%s", "flu\nid"); }, CommandFault::ControlCharacter, "",
     "Rename"},
    {"a carriage return", [] { return formCommand("Rename VX_%s", "fluid\r"); }, CommandFault::ControlCharacter, "",
     "Rename"},
    {"a line break then a command", [] { return formCommand("Rename VX_%s", "x\r\nSaveObject /tmp/a.lwo"); },
     CommandFault::ControlCharacter, "", "Rename"},
    {"a tab", [] { return formCommand("Rename VX_%s", "a\tb"); }, CommandFault::ControlCharacter, "", "Rename"},
    {"an escape", [] { return formCommand("Rename VX_%s", "\x1b[2J"); }, CommandFault::ControlCharacter, "", "Rename"},
    {"a delete", [] { return formCommand("Rename VX_%s", "a\x7f"); }, CommandFault::ControlCharacter, "", "Rename"},
    {"a terminator through %c", [] { return formCommand("Rename VX_%c", 0); }, CommandFault::ControlCharacter, "",
     "Rename"},
    {"two names, the second bad", [] { return formCommand("ApplyServer %s %s", "CustomObjHandler", "VX\nX"); },
     CommandFault::ControlCharacter, "", "ApplyServer"},
    {"numbers", [] { return formCommand("EditServer %s %d", "CustomObjHandler", 2); }, CommandFault::None,
     "EditServer CustomObjHandler 2", "EditServer"},
    {"an item identifier", [] { return formCommand("SelectItem 0x%x", 0x1au); }, CommandFault::None, "SelectItem 0x1a",
     "SelectItem"},
    {"no arguments", [] { return formCommand("RedrawNow"); }, CommandFault::None, "RedrawNow", "RedrawNow"},
    {"511 characters", [] { return formCommand("Rename VX_%s", std::string(511 - 10, 'a').c_str()); },
     CommandFault::None, rename(std::string(501, 'a')), "Rename"},
    {"512 characters", [] { return formCommand("Rename VX_%s", std::string(512 - 10, 'a').c_str()); },
     CommandFault::TooLong, "", "Rename"},
    {"the format's quotes round a name with blanks", [] { return formCommand("LoadObject \"%s\"", "/a b/c.lwo"); },
     CommandFault::None, "LoadObject \"/a b/c.lwo\"", "LoadObject"},
    {"a quote in a bare name", [] { return formCommand("AddNull %s", "flu\"id"); }, CommandFault::Quote, "", "AddNull"},
    {"a quote in a quoted name", [] { return formCommand("LoadObject \"%s\"", "/a\"b.lwo"); }, CommandFault::Quote, "",
     "LoadObject"},
    {"a pair of quotes that would split one name in two",
     [] { return formCommand("Surf_SetSurf \"%s\" \"%s\"", "a\" \"b", "c.lwo"); }, CommandFault::Quote, "",
     "Surf_SetSurf"},
    {"a quote through %c", [] { return formCommand("Rename VX_%c", '"'); }, CommandFault::Quote, "", "Rename"},
};

TEST(CommandText, FormedOrRefusedWithTheReason) {
    for (const TextCase &c : kCases) {
        SCOPED_TRACE(c.what);
        const CommandText command = c.form();
        EXPECT_EQ(command.fault, c.fault);
        // ok() must agree with the fault in each case, as callers may test either.
        EXPECT_EQ(command.ok(), c.fault == CommandFault::None);
        EXPECT_EQ(command.text, c.text);
        EXPECT_EQ(command.verb, c.verb);
    }
}

// Sends each name through issueCommand and looks at both sides: what reached the host and what the
// artist was shown. The recording host has to be started first, because it takes the place of the
// real one.
TEST(IssueCommand, ARefusedCommandIsNotSentAndTheArtistIsToldWhy) {
    ASSERT_TRUE(RecordingHost::start());
    struct Case {
        const char *what;
        std::string name;
        // For a refused command this is the answer issueCommand gives by itself, without asking
        // the host.
        int result;
        bool sent;
        const char *reason;  // nullptr when nothing is shown
    };
    const Case cases[] = {
        {"a good name", "fluid", KH_COMMAND_OK, true, nullptr},
        {"a line feed", "flu\nid", KH_COMMAND_BAD_ARGUMENTS, false,
         "A name in it holds a line break or another control character."},
        {"a carriage return", "flu\rid", KH_COMMAND_BAD_ARGUMENTS, false,
         "A name in it holds a line break or another control character."},
        {"too long", std::string(600, 'a'), KH_COMMAND_BAD_ARGUMENTS, false,
         "It would be longer than the 511 characters the host reads."},
        {"a quote", "flu\"id", KH_COMMAND_BAD_ARGUMENTS, false,
         "A name in it holds a double quote, which the host cannot read inside a name."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are static and shared by the cases, so they are emptied before each one;
        // otherwise the counts below would add up.
        RecordingHost::commands.clear();
        RecordingHost::errors.clear();
        EXPECT_EQ(issueCommand("Rename VX_%s", c.name.c_str()), c.result);
        // The size is asserted, not just expected, because the next lines read the first element.
        ASSERT_EQ(RecordingHost::commands.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(RecordingHost::commands[0], "Rename VX_" + c.name);
        }
        ASSERT_EQ(RecordingHost::errors.size(), c.reason ? 1u : 0u);
        if (c.reason) {
            // The first text names the command by its verb alone, so a name with a line break or
            // 600 letters does not end up in the message. The second text gives the reason.
            EXPECT_EQ(RecordingHost::errors[0].first, "Could not send the command \"Rename\" to the host.");
            EXPECT_EQ(RecordingHost::errors[0].second, c.reason);
        }
    }
}

}  // namespace
}  // namespace kestrano::host

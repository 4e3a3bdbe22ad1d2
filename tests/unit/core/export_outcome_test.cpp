/*
 * Feeds the counts and flags of a run into ExportOutcome and checks the one message that tell()
 * then sends, and checks which folders exportFolderTakesFiles() accepts. Each case has its own
 * RecordingMessageSink, so a message left over from one case cannot satisfy the next.
 */
#include "core/export_outcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/message_sink.h"
#include "tests/support/temp_folder.h"

namespace kestrano::core {
namespace {

// The one closing message of a run, as the counts it kept decide it.
TEST(ExportOutcome, OneClosingMessageSaysHowManyOfHowManyAndTheFirstFailure) {
    // Running out of memory makes the message an Error and moves the counts to the second text.
    // Otherwise a failure makes it a Warning, even when the run was also cancelled, and a run
    // without failures stays Info.
    struct Case {
        const char *what;
        int written, failed;
        bool cancelled, outOfMemory;
        MessageKind kind;
        std::string first, second;
    };
    // The first failure of a case is numbered 2, hence f0002. With three failures, f0002 to f0004,
    // the message names the first and counts the other 3 - 1 = 2.
    const std::string denied = "Could not write /out/f0002.bin: permission denied";
    const Case cases[] = {
        {"every frame", 4, 0, false, false, MessageKind::Info, "Mesh export: 4 of 4 frames were written.", "/out"},
        {"cancelled", 2, 0, true, false, MessageKind::Info, "Mesh export cancelled: 2 of 4 frames were written.",
         "/out"},
        {"one failed", 3, 1, false, false, MessageKind::Warning, "Mesh export: 3 of 4 frames were written.", denied},
        {"three failed", 1, 3, false, false, MessageKind::Warning, "Mesh export: 1 of 4 frames were written.",
         denied + " (and 2 more)"},
        {"cancelled after a failure", 1, 1, true, false, MessageKind::Warning,
         "Mesh export cancelled: 1 of 4 frames were written.", denied},
        {"out of memory", 1, 0, false, true, MessageKind::Error, "Couldn't allocate memory!",
         "Mesh export: 1 of 4 frames were written."},
    };
    for (const Case &c : cases) {
        // The total is given up front and not summed from the results: the "cancelled" case
        // reports 2 written and 0 failed, and still reads "2 of 4".
        ExportOutcome outcome(4);
        outcome.written(c.written);
        for (int i = 0; i < c.failed; ++i)
            outcome.failed("/out/f000" + std::to_string(2 + i) + ".bin", EACCES);
        if (c.cancelled)
            outcome.cancelled();
        if (c.outOfMemory)
            outcome.outOfMemory();
        RecordingMessageSink sink;
        outcome.tell("Mesh export", "/out", sink);
        // An assertion that stops the test, since the lines below index messages[0].
        ASSERT_EQ(sink.messages.size(), 1u) << c.what;
        EXPECT_EQ(sink.messages[0].kind, c.kind) << c.what;
        EXPECT_EQ(sink.messages[0].first, c.first) << c.what;
        EXPECT_EQ(sink.messages[0].second, c.second) << c.what;
    }
}

TEST(ExportOutcome, AFolderThatCannotTakeFilesIsRefusedWithWhy) {
    testing::TempFolder tmp;
    const std::string plain = tmp.write("plain", "a file");
    struct Case {
        std::string folder;
        const char *reason;  // nullptr: taken
    };
    const Case cases[] = {
        {tmp.path().generic_string(), nullptr},
        {tmp.path().generic_string() + "/", nullptr},
        {tmp.file("absent"), "no such folder"},
        {plain, "it is not a folder"},
        {"", "no folder was given"},
    };
    for (const Case &c : cases) {
        RecordingMessageSink sink;
        EXPECT_EQ(exportFolderTakesFiles(c.folder, sink), c.reason == nullptr) << c.folder;
        if (!c.reason) {
            // A folder that is accepted must produce no message at all, not merely no error.
            EXPECT_TRUE(sink.messages.empty()) << c.folder;
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1u) << c.folder;
        EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(sink.messages[0].first, "Nothing was exported: the folder cannot take files.");
        EXPECT_EQ(sink.messages[0].second, c.folder + ": " + c.reason);
    }
}

}  // namespace
}  // namespace kestrano::core

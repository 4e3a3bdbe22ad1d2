// kestrano-host inspect on frames it cannot read: one reason, on the error
// output, and nothing on the standard output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headless/fifo.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrano {
namespace {

using testing::TempFolder;

// Makes the directory and returns its path in one expression, so a table row can build its own
// input. With the name dir.lwo the row checks that the kind of file is judged before the
// extension: the reason must be a directory, not a bad object file.
std::string folderNamed(const TempFolder &folder, const char *name) {
    std::filesystem::create_directory(folder.file(name));
    return folder.file(name);
}

// The bytes are passed as characters with an explicit length, so a zero byte inside a frame is
// written like the others instead of ending the text.
std::string writeBytes(const TempFolder &folder, const char *name, const std::vector<unsigned char> &bytes) {
    return folder.write(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

TEST(InspectFaults, PrintsTheOneReasonTheReaderGives) {
    TempFolder folder;
    testing::BinFixtureHeader old;
    old.version = 8;
    testing::CacheFixture bomb;  // a 40-byte frame that claims 20,000,000 particles and holds none
    bomb.count = 20000000;
    auto badType = testing::standardCacheFixture(testing::sequentialIds(4));
    // Only the second channel's type is changed in an otherwise standard cache, so the reason has
    // to point at that one field.
    badType.channels[1].type = 12;
    struct Case {
        const char *label;
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"missing", folder.file("missing0001.bin"), "did not open: no such file"},
        {"missing folder on the way", folder.file("none/missing0001.bin"), "did not open: no such file"},
        {"missing SD file", folder.file("missing.sd"), "did not open: no such file"},
        {"missing object file", folder.file("missing.lwo"), "did not open: no such file"},
        {"missing .md frame", folder.file("missing0001.md"), "did not open: no such file"},
        {"a folder", folder.path().string(), "not a regular file: a directory"},
        {"a folder named like an object file", folderNamed(folder, "dir.lwo"), "not a regular file: a directory"},
        {"not a frame", writeBytes(folder, "text.bin", {'t', 'e', 'x', 't'}),
         "wrong identifier at byte 0 (identifier)"},
        {"old .bin", writeBytes(folder, "old.bin", testing::fixtureFile(old, 1)),
         "unsupported version at byte 254 (version)"},
        {"count bomb", writeBytes(folder, "bomb.vpc", testing::cacheFixtureFile(bomb)),
         "impossible count at byte 8 (particle count)"},
        {"unknown element type", writeBytes(folder, "type.vpc", testing::cacheFixtureFile(badType)),
         "unsupported content at byte 130 (element type)"},
    };
    if (headless::fifosSupported()) {
        // Nothing opens this FIFO for writing, so a host that opened it for an ordinary blocking
        // read would hang here. That the run comes back at all is part of the check.
        const std::string fifo = folder.file("fifo0001.vpc");
        ASSERT_TRUE(headless::makeFifo(fifo));
        cases.push_back({"a FIFO, never waited on", fifo, "not a regular file: a FIFO"});
    }
#ifndef _WIN32
    // Permissions do not keep the superuser out, so the case only tells where they do.
    if (::geteuid() != 0) {
        // The content is the same as in text.bin, which is refused for its identifier. Getting the
        // permission reason instead shows that the content was not reached.
        const std::string locked = writeBytes(folder, "locked0001.bin", {'t', 'e', 'x', 't'});
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        cases.push_back({"no read permission", locked, "did not open: permission denied"});
    }
#endif
    for (const Case &c : cases) {
        // With true as the last argument run.out carries the error output too. Comparing the whole
        // text then proves both that the reason is printed once and that no piece of a report is
        // printed beside it.
        const testing::HostRun run = testing::runHostProgram("inspect \"" + c.path + "\"", true);
        EXPECT_EQ(run.status, 1) << c.label;
        EXPECT_EQ(run.out, "kestrano-host inspect: " + c.path + ": " + c.reason + "\n") << c.label;
    }
}

}  // namespace
}  // namespace kestrano

/*
 * Checks on disk that replacing a file through PendingFile or commitWholeFile leaves either the
 * old content or all of the new. create() makes a temporary under the name temporaryNameFor gives,
 * commit() puts the bytes under the real name, and dropping the object uncommitted removes the
 * temporary.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/whole_file_commit.h"
#include "tests/support/temp_folder.h"

namespace kestrano::core {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so tests check existence separately.
std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> bytesOf(const std::string &text) { return {text.begin(), text.end()}; }

TEST(WholeFileCommit, TheNameShowsTheOldFileOrTheWholeNewOneOnly) {
    const testing::TempFolder folder;
    const std::string path = folder.file("frame.bin");
    const std::string temporary = temporaryNameFor(path);
    folder.write("frame.bin", "old");
    struct Case {
        const char *what;
        bool commit;
        std::string after;
    } cases[] = {
        {"dropped before its commit", false, "old"},
        {"committed", true, "new bytes"},
    };
    // The order matters: the dropped case leaves "old" in place for the second case, which expects
    // to find it before its own commit.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::optional<PendingFile> file = PendingFile::create(path);
            ASSERT_TRUE(file.has_value());
            EXPECT_TRUE(fs::exists(temporary));
            // Until the commit the name keeps what it held.
            EXPECT_EQ(contents(path), "old");
            if (c.commit) {
                EXPECT_TRUE(file->commit(bytesOf("new bytes")));
            }
        }
        // The inner block has ended the PendingFile's life, so these checks see what its
        // destructor left.
        EXPECT_EQ(contents(path), c.after);
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST(WholeFileCommit, FailuresLeaveNoFileBehind) {
    const testing::TempFolder folder;
    // No folder to create the file in.
    EXPECT_FALSE(PendingFile::create(folder.file("missing/frame.bin")).has_value());
    EXPECT_FALSE(commitWholeFile(folder.file("missing/frame.bin"), bytesOf("x")));
    // A folder where the file should go: the rename is refused.
    fs::create_directories(folder.file("taken.bin"));
    EXPECT_FALSE(commitWholeFile(folder.file("taken.bin"), bytesOf("x")));
    EXPECT_TRUE(fs::is_directory(folder.file("taken.bin")));
    // A refused rename must also clean up the temporary, not just report false.
    EXPECT_FALSE(fs::exists(temporaryNameFor(folder.file("taken.bin"))));
    // A commit is made once.
    std::optional<PendingFile> file = PendingFile::create(folder.file("once.bin"));
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(file->commit(bytesOf("first")));
    // The second call has to fail without touching the file, which keeps the bytes of the first.
    EXPECT_FALSE(file->commit(bytesOf("second")));
    EXPECT_EQ(contents(folder.file("once.bin")), "first");
}

}  // namespace
}  // namespace kestrano::core

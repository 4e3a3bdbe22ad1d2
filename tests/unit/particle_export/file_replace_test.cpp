// Files written whole under a temporary name and renamed: the name never
// shows a partial file, and a failure leaves what was there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_replace.h"
#include "tests/support/temp_folder.h"

namespace kestrano::core {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FileReplace, WritesNewAndReplacesOldFilesLeavingNoTemporary) {
    const fs::path folder = testing::freshTestFolder();
    const std::vector<unsigned char> bytes = {'a', 'b', 'c'};
    const fs::path path = folder / "frame.bin";
    EXPECT_EQ(replaceFileWhole(path.generic_string(), bytes), ReplaceResult::Written);
    EXPECT_EQ(contentOf(path), "abc");
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    EXPECT_EQ(replaceFileWhole(path.generic_string(), {}), ReplaceResult::Written);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_FALSE(fs::exists(temporaryNameFor(path.generic_string())));
}

TEST(FileReplace, FailuresLeaveWhatWasThere) {
    const fs::path folder = testing::freshTestFolder();
    const std::vector<unsigned char> bytes = {'z'};
    EXPECT_EQ(replaceFileWhole((folder / "missing" / "frame.bin").generic_string(), bytes), ReplaceResult::NotOpened);
    // A folder under the frame's name cannot be replaced by the rename.
    const fs::path taken = folder / "taken.bin";
    fs::create_directories(taken / "inside");
    EXPECT_EQ(replaceFileWhole(taken.generic_string(), bytes), ReplaceResult::NotWritten);
    EXPECT_TRUE(fs::is_directory(taken / "inside"));
    EXPECT_FALSE(fs::exists(temporaryNameFor(taken.generic_string())));
}

}  // namespace
}  // namespace kestrano::core

/*
 * Writes whole files, reads them back and compares the bytes, then checks that missing files and
 * folders give a false result.
 */
#include "core/file_bytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/temp_folder.h"

using namespace kestrano::core;

TEST(FileBytes, WriteThenReadGivesTheSameBytes) {
    kestrano::testing::TempFolder tmp;
    std::vector<unsigned char> bytes(100'000);
    // The low byte of i * 7 repeats every 256 bytes; adding i >> 8 makes neighbouring blocks
    // differ, so a misplaced block shows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    bytes[10] = '\n';  // binary: no newline translation
    bytes[11] = '\r';
    const std::string path = tmp.file("data.bin");
    ASSERT_TRUE(writeWholeFile(path, bytes));
    EXPECT_TRUE(fileOpensForReading(path));
    const auto back = readWholeFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes);

    // Writing nothing must cut the old 100,000 bytes away, and an empty file still reads as a
    // success.
    ASSERT_TRUE(writeWholeFile(path, {}));
    const auto empty = readWholeFile(path);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(FileBytes, MissingFilesAndFoldersFailCleanly) {
    kestrano::testing::TempFolder tmp;
    EXPECT_FALSE(readWholeFile(tmp.file("absent.bin")));
    EXPECT_FALSE(fileOpensForReading(tmp.file("absent.bin")));
    const unsigned char one = 1;
    // Parent folders are not created by the writer.
    EXPECT_FALSE(writeWholeFile(tmp.file("no/such/folder/out.bin"), {&one, 1}));
}

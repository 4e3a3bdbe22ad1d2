/*
 * Reads a file at chosen offsets, first directly through InputFile and then through FileWindow,
 * which hands out byte cursors over ranges of the same file. Opening gives either a usable file or
 * a fault status, and must not block on special files. Direct reads return how many bytes they
 * got, while a window's cursor holds the bytes that exist and reads zeros after them.
 */
#include "core/input_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_window.h"
#include "headless/fifo.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::core;
using kestrano::testing::TempFolder;

TEST(InputFile, OpensRegularFilesOnlyAndNeverWaits) {
    TempFolder tmp;
    struct Case {
        const char *label;
        std::string path;
        ReadStatus status;
    };
    // A folder exists but is not a regular file, so its status differs from that of a missing
    // path.
    std::vector<Case> cases = {
        {"regular", tmp.write("data.bin", "0123456789"), ReadStatus::Ok},
        {"missing", tmp.file("absent.bin"), ReadStatus::DidNotOpen},
        {"a folder", tmp.path().string(), ReadStatus::NotRegularFile},
    };
    if (kestrano::headless::fifosSupported()) {
        const std::string fifo = tmp.file("frame0001.bin");
        ASSERT_TRUE(kestrano::headless::makeFifo(fifo));
        // Opening it for reading would wait for a writer for good.
        cases.push_back({"a FIFO with no writer", fifo, ReadStatus::NotRegularFile});
    }
#if !defined(_WIN32)
    cases.push_back({"a character device", "/dev/null", ReadStatus::NotRegularFile});
#endif
    for (const Case &c : cases) {
        const ReadResult<InputFile> file = InputFile::open(c.path);
        EXPECT_EQ(file.ok(), c.status == ReadStatus::Ok) << c.label;
        EXPECT_EQ(file.fault().status, c.status) << c.label;
    }
}

TEST(InputFile, ReadsAtOffsetsAndStopsAtTheEnd) {
    TempFolder tmp;
    auto file = InputFile::open(tmp.write("data.bin", "0123456789"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10u);
    struct Case {
        std::uint64_t offset;
        std::size_t want;
        std::string got;
    };
    // The file has ten bytes, so asking for 10 at offset 6 gets four. Starting at the end or
    // beyond it gets none.
    const Case cases[] = {{0, 4, "0123"}, {6, 10, "6789"}, {2, 3, "234"}, {10, 1, ""}, {99, 5, ""}, {3, 0, ""}};
    for (const Case &c : cases) {
        std::string buffer(c.want, '\0');
        // Cutting the buffer to the returned count lets one comparison check both the count and
        // the content.
        buffer.resize(file->read(c.offset, buffer.data(), c.want));
        EXPECT_EQ(buffer, c.got) << "at " << c.offset;
    }
}

TEST(FileWindow, CursorsOverWindowsReadZerosPastTheEnd) {
    TempFolder tmp;
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += static_cast<char>(i);
    auto file = InputFile::open(tmp.write("data.bin", bytes));
    ASSERT_TRUE(file);
    FileWindow window(*file, 16);  // refills often, across every kind of boundary
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        std::size_t held;  // bytes the cursor holds
    };
    // The range at 14 crosses offset 16, the one at 40 is larger than the 16-byte window, the one
    // at 95 has only five bytes left, and the last goes back to the start.
    const Case cases[] = {{0, 4, 4}, {14, 4, 4}, {40, 40, 40}, {95, 8, 5}, {100, 4, 0}, {500, 4, 0}, {3, 4, 4}};
    for (const Case &c : cases) {
        ByteCursor cursor = window.at(c.offset, c.size);
        EXPECT_EQ(cursor.size(), c.held) << "at " << c.offset;
        for (std::size_t k = 0; k < c.size; ++k) {
            const std::uint64_t at = c.offset + k;
            EXPECT_EQ(cursor.u8(), at < 100 ? static_cast<std::uint8_t>(at) : 0) << "byte " << at;
        }
        // The loop asked for the full size, so the flag must be set exactly when fewer bytes were
        // held.
        EXPECT_EQ(cursor.shortRead(), c.held < c.size) << "at " << c.offset;
    }
    ByteCursor last = window.at(96, 4);
    // Each byte equals its offset, so 96 to 99 are 60 to 63 in hex, lowest first.
    EXPECT_EQ(last.peek<std::uint32_t>(0), 0x63626160u);
    EXPECT_EQ(last.peek<std::uint32_t>(2), 0x00006362u) << "peek reads zeros past the end";
}

/*
 * Checks how file paths are made relative to the content folder and joined to it again. One table
 * takes absolute paths and expects the folder to be cut off only where the file lies inside it;
 * the other sorts paths into relative and absolute and joins the relative ones. Both use Windows
 * and Unix spellings whatever platform the test runs on.
 */
#include "host/content_path.h"

#include <gtest/gtest.h>

namespace kestrano::host {
namespace {

TEST(ContentPath, RelativeInsideTheContentFolderOnly) {
    struct Case {
        const char *path;
        const char *content;
        const char *expected;
    };
    // A folder given with or without its final separator must yield the same result, and an empty
    // folder leaves the path as it is.
    const Case cases[] = {
        {"C:\\content\\sim\\fluid0001.bin", "C:\\content", "sim\\fluid0001.bin"},
        {"C:\\content\\sim\\fluid0001.bin", "C:\\content\\", "sim\\fluid0001.bin"},
        {"/home/a/content/sim/f.bin", "/home/a/content", "sim/f.bin"},
        {"/home/a/content/sim/f.bin", "/home/a/content/", "sim/f.bin"},
        {"/elsewhere/f.bin", "/home/a/content", "/elsewhere/f.bin"},
        {"/home/a/content2/f.bin", "/home/a/content", "/home/a/content2/f.bin"},  // a sibling is outside
        {"/home/a/content/f.bin", "", "/home/a/content/f.bin"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeContentRelative(c.path, c.content), c.expected) << c.path;
}

TEST(ContentPath, OnlyRelativePathsJoinTheFolderWithItsOwnSeparator) {
    struct Case {
        const char *folder;
        const char *path;
        bool relative;
        const char *joined;
    };
    const Case cases[] = {
        {"C:\\content", "sim\\f.bin", true, "C:\\content\\sim\\f.bin"},
        {"C:\\content\\", "sim/f.bin", true, "C:\\content\\sim/f.bin"},
        {"/home/a/content", "sim/f.bin", true, "/home/a/content/sim/f.bin"},
        {"C:/content", "f.bin", true, "C:/content/f.bin"},
        {"", "sim/f.bin", true, "sim/f.bin"},
        {"/home/a/content", "/abs/f.bin", false, nullptr},
        {"/home/a/content", "\\\\server\\f.bin", false, nullptr},
        {"/home/a/content", "d:\\f.bin", false, nullptr},
        {"/home/a/content", "", false, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isRelativePath(c.path), c.relative) << c.path;
        // Absolute and empty paths have no joined form to compare, so joinedPath is called for
        // relative ones only.
        if (c.joined) {
            EXPECT_EQ(joinedPath(c.folder, c.path), c.joined) << c.folder << " + " << c.path;
        }
    }
}

}  // namespace
}  // namespace kestrano::host

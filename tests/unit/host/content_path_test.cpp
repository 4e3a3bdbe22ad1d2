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

}  // namespace
}  // namespace kestrano::host

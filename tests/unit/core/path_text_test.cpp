/*
 * Runs tables of inputs through three text helpers: one ends a directory with a separator, one
 * reads the number from a trailing " (n)" in a name, and one compares a suffix without regard to
 * ASCII case.
 */
#include "core/path_text.h"

#include <gtest/gtest.h>

using namespace kestrano::core;

TEST(PathText, JoinDirectoryAddsOneSeparator) {
    struct Case {
        const char *dir;
        const char *joined;
    };
    // Either slash counts as a separator already present; otherwise '/' is added, even after a
    // path with backslashes.
    for (const Case c : {Case{"C:\\sim", "C:\\sim/"}, Case{"C:\\sim\\", "C:\\sim\\"}, Case{"/tmp/sim/", "/tmp/sim/"},
                         Case{"/tmp/sim", "/tmp/sim/"}, Case{"", "/"}})
        EXPECT_EQ(joinDirectory(c.dir), c.joined) << c.dir;
}

TEST(PathText, CopyNumberOfName) {
    struct Case {
        const char *name;
        int number;
    };
    // The last group counts, and the space before it is required. A number too large for a 32-bit
    // int gives 0.
    const Case cases[] = {
        {"Box (2)", 2},      {"My Box (2)", 2},  // a name with spaces still gives its number
        {"Box (12) (3)", 3}, {"Box (-4)", -4},         {"Box", 0}, {"Box(2)", 0}, {"Box (x)", 0}, {"Box ()", 0},
        {"Box (2", 0},       {"Box (99999999999)", 0}, {"", 0},    {")", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(copyNumberOfName(c.name), c.number) << c.name;
}

TEST(PathText, EndsWithIgnoreCase) {
    struct Case {
        const char *text;
        const char *suffix;
        bool matches;
    };
    const Case cases[] = {
        {"fluid0001.bin", ".bin", true}, {"FLUID0001.BIN", ".bin", true},
        {"a.Md", ".md", true},           {"fluid0001.bin2", ".bin", false},
        {"bin", ".bin", false},          {"", ".bin", false},
        {".bin", ".bin", true},          {"x.b\xC3\x8En", ".bin", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(endsWithIgnoreCase(c.text, c.suffix), c.matches) << c.text;
}

/*
 * Checks the line-based save and load states through the function tables that a module calls, with
 * `host` handed back as the first argument of each call. What is written ends up in lines() as one
 * string per call, and a load state is built from a list of lines and gives out one per read,
 * whichever typed reader asks. The cases pin the results: a length or a count of numbers, 0 for a
 * line with nothing usable, and -1 once the lines are used up.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "headless/states.h"

using kestrano::headless::LineLoadState;
using kestrano::headless::LineSaveState;

TEST(SaveState, KeepsLinesInOrderAndNullAsEmpty) {
    LineSaveState save;
    KhSaveState *state = save.state();
    state->writeString(state->host, "VX_Block");
    state->writeString(state->host, nullptr);
    state->writeString(state->host, "End");
    EXPECT_EQ(save.lines(), (std::vector<std::string>{"VX_Block", "", "End"}));
}

TEST(LoadState, ReadStringCutsAtSizeAndNeverPastTheLimit) {
    // The line has to be longer than KH_LOAD_STRING_MAX - 1, or the last case would end at the
    // text instead of at the host limit.
    const std::string longLine(700, 'a');
    struct Case {
        const char *label;
        std::string line;
        int size;
        int expected;
    } cases[] = {
        {"fits", "File /tmp/a b.bin", 64, 17},
        {"cut at size-1", "abcdefgh", 4, 3},
        {"size 1 stores only the terminator", "abc", 1, 0},
        {"empty line", "", 16, 0},
        {"capped at the host limit", longLine, 1000, KH_LOAD_STRING_MAX - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LineLoadState load({c.line});
        // Eight guard bytes follow the `size` bytes the reader is told about. For size 4 the
        // buffer is 12 long, and bytes 4 to 11 must still be '#' afterwards.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, '#');
        KhLoadState *state = load.state();
        // The result counts the stored characters without the terminator: size 4 keeps 3
        // characters of "abcdefgh" and the zero.
        ASSERT_EQ(state->readString(state->host, buffer.data(), c.size), c.expected);
        EXPECT_EQ(std::string(buffer.data()), c.line.substr(0, static_cast<size_t>(c.expected)));
        // Nothing written at or past `size`.
        for (size_t i = static_cast<size_t>(c.size); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
}

TEST(LoadState, EveryReaderGivesMinusOneAtTheEnd) {
    LineLoadState load({"one"});
    KhLoadState *state = load.state();
    char buffer[16];
    int ints[2];
    float floats[2];
    double doubles[2];
    EXPECT_EQ(state->readString(state->host, buffer, sizeof buffer), 3);
    EXPECT_EQ(state->readString(state->host, buffer, sizeof buffer), -1);
    EXPECT_EQ(state->readInts(state->host, ints, 2), -1);
    EXPECT_EQ(state->readFloats(state->host, floats, 2), -1);
    EXPECT_EQ(state->readDoubles(state->host, doubles, 2), -1);
    EXPECT_EQ(state->readString(state->host, buffer, sizeof buffer), -1);
}

TEST(LoadState, TypedReadersTakeUpToCountNumbersFromOneLine) {
    LineLoadState load({"1 -2 +3 4", "7 x 9", "", "0.5 -2e3 1.25", "0.1 3", "12abc"});
    KhLoadState *state = load.state();
    int ints[3] = {};
    EXPECT_EQ(state->readInts(state->host, ints, 3), 3);  // the fourth number stays unread
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], 3);
    // This read starts on "7 x 9" and not at the 4 left over above, because a read uses up its
    // whole line.
    EXPECT_EQ(state->readInts(state->host, ints, 3), 1);  // stops at the first non-number
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(state->readInts(state->host, ints, 3), 0);  // an empty line still takes a read
    float floats[3] = {};
    EXPECT_EQ(state->readFloats(state->host, floats, 3), 3);
    EXPECT_FLOAT_EQ(floats[0], 0.5f);
    EXPECT_FLOAT_EQ(floats[1], -2000.0f);
    EXPECT_FLOAT_EQ(floats[2], 1.25f);
    double doubles[3] = {};
    EXPECT_EQ(state->readDoubles(state->host, doubles, 3), 2);
    EXPECT_EQ(doubles[0], 0.1);                           // read in double precision, not through a float
    EXPECT_EQ(state->readInts(state->host, ints, 1), 0);  // "12abc" is not a number
    // Six lines and six reads: the two reads that gave 0 used up their lines as well.
    EXPECT_EQ(load.remaining(), 0u);
}

TEST(LoadState, NumbersReadTheSameUnderACommaLocale) {
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string behind the
    // returned pointer.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // A parser that follows the locale, such as strtod, would stop at the point and read 2.5 as 2.
    LineLoadState load({"2.5 3.75"});
    KhLoadState *state = load.state();
    double values[2] = {};
    int read = state->readDoubles(state->host, values, 2);
    // The locale belongs to the whole process, so it is put back before the checks and later tests
    // run under the one they expect.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(read, 2);
    EXPECT_EQ(values[0], 2.5);
    EXPECT_EQ(values[1], 3.75);
}

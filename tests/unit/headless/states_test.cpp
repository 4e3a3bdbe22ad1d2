/*
 * Checks the text save and load states of the headless host, which turn typed writes into a list
 * of lines and read such lines back. Calls go through the function table that state() returns,
 * with its data pointer as the first argument. Some tests feed hand-written lines to a
 * LineLoadState to pin return values and edge cases; others save with a LineSaveState, compare the
 * exact text and load the same lines again. A load state only moves forward, so the reads in a
 * test must come in the order of its lines.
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
    EXPECT_EQ(state->ioMode, KH_IO_ASCII);
    state->write(state->data, "VX_Block", 8);
    // A null string still takes up a line, so the lines after it keep their places.
    state->write(state->data, nullptr, 0);
    state->write(state->data, "End", 99);  // a text state goes by the terminator, not the length
    EXPECT_EQ(save.lines(), (std::vector<std::string>{"VX_Block", "", "End"}));
}

TEST(LoadState, ReadCutsAtSizeAndNeverPastTheLimit) {
    const std::string longLine(700, 'a');
    struct Case {
        const char *label;
        std::string line;
        int size;
        // Characters stored, without the terminator: size 4 on "abcdefgh" leaves "abc" and returns
        // 3.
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
        // The eight spare bytes past size keep their '#' unless a read runs over. For size 4 the
        // buffer has 12 bytes, and bytes 4 to 11 must stay as they are.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, '#');
        KhLoadState *state = load.state();
        // Stops the test on a wrong count, because the next check reads the buffer as a C string
        // and needs the terminator that the read puts there.
        ASSERT_EQ(state->read(state->data, buffer.data(), c.size), c.expected);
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
    // Uses up the only line, so the readers below all start at the end.
    EXPECT_EQ(state->read(state->data, buffer, sizeof buffer), 3);
    EXPECT_EQ(state->read(state->data, buffer, sizeof buffer), -1);
    // The end has to differ from a line without numbers, which gives 0.
    EXPECT_EQ(state->readI4(state->data, ints, 2), -1);
    EXPECT_EQ(state->readFloats(state->data, floats, 2), -1);
    EXPECT_EQ(state->readDoubles(state->data, doubles, 2), -1);
    EXPECT_EQ(state->read(state->data, buffer, sizeof buffer), -1);
    EXPECT_EQ(state->readString(state->data, buffer, sizeof buffer), -1);
    unsigned int hex[1];
    EXPECT_EQ(state->readU4(state->data, hex, 1), -1);
    const KhBlockIdent idents[] = {{1, "Block"}, {0, nullptr}};
    // Ident readers return an unsigned code, so here the end is 0 and not -1. That works because
    // code 0 already closes the ident table.
    EXPECT_EQ(state->readIdent(state->data, idents), 0u);
    EXPECT_EQ(state->findBlock(state->data, idents), 0u);
}

TEST(LoadState, TypedReadersTakeUpToCountNumbersFromOneLine) {
    // Six lines for the six reads below: a read uses one whole line, however many numbers it takes
    // from it.
    LineLoadState load({"1 -2 +3 4", "7 x 9", "", "0.5 -2e3 1.25", "0.1 3", "12abc"});
    KhLoadState *state = load.state();
    int ints[3] = {};
    EXPECT_EQ(state->readI4(state->data, ints, 3), 3);  // the fourth number stays unread
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], 3);
    EXPECT_EQ(state->readI4(state->data, ints, 3), 1);  // stops at the first non-number
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(state->readI4(state->data, ints, 3), 0);  // an empty line still takes a read
    float floats[3] = {};
    EXPECT_EQ(state->readFloats(state->data, floats, 3), 3);
    EXPECT_FLOAT_EQ(floats[0], 0.5f);
    EXPECT_FLOAT_EQ(floats[1], -2000.0f);
    EXPECT_FLOAT_EQ(floats[2], 1.25f);
    double doubles[3] = {};
    // Fewer numbers than asked for is no error; the count tells how many entries were filled, here
    // 2 of 3.
    EXPECT_EQ(state->readDoubles(state->data, doubles, 3), 2);
    EXPECT_EQ(doubles[0], 0.1);                         // read in double precision, not through a float
    EXPECT_EQ(state->readI4(state->data, ints, 1), 0);  // "12abc" is not a number
    EXPECT_EQ(load.remaining(), 0u);
}

TEST(LoadState, NumbersReadTheSameUnderACommaLocale) {
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string it returned.
    std::string saved = previous ? previous : "C";
    // Either locale will do, as both write a decimal comma; strtod under them would stop at the
    // point in "2.5" and give 2. A failed setlocale changes nothing, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    LineLoadState load({"2.5 3.75"});
    KhLoadState *state = load.state();
    double values[2] = {};
    int read = state->readDoubles(state->data, values, 2);
    // The locale belongs to the whole process, so it is put back before any check and later tests
    // run under the old one.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(read, 2);
    EXPECT_EQ(values[0], 2.5);
    EXPECT_EQ(values[1], 3.75);
}

TEST(States, NumbersStringsAndIdentsWrittenAreReadBack) {
    LineSaveState save;
    KhSaveState *out = save.state();
    // 2147483647 is the largest 32-bit int; a detour through float would round it up to
    // 2147483648.
    const int ints[] = {-7, 0, 2147483647};
    // Unsigned values are written in hexadecimal without a prefix, so 10 becomes "a".
    const unsigned int unsignedInts[] = {0xdeadbeefu, 10u};
    const unsigned char bytes[] = {255, 1};
    const float floats[] = {0.1f, -2.5f};
    const double doubles[] = {0.1, 1e300};
    // Only the name reaches the text. The code comes back from the table given to readIdent, where
    // the name is looked up.
    const KhBlockIdent ident = {0x4b455931u, "Key1"};
    out->writeI4(out->data, ints, 3);
    out->writeU4(out->data, unsignedInts, 2);
    out->writeU1(out->data, bytes, 2);
    out->writeFloats(out->data, floats, 2);
    out->writeDoubles(out->data, doubles, 2);
    out->writeString(out->data, "a b");
    out->writeIdent(out->data, &ident);
    EXPECT_EQ(save.lines(), (std::vector<std::string>{"-7 0 2147483647", "deadbeef a", "ff 1", "0.1 -2.5", "0.1 1e+300",
                                                      "\"a b\"", "Key1"}));

    LineLoadState load(save.lines());
    KhLoadState *in = load.state();
    int readInts[3] = {};
    unsigned int readUnsigned[2] = {};
    unsigned char readBytes[2] = {};
    float readFloats[2] = {};
    double readDoubles[2] = {};
    char text[16] = {};
    ASSERT_EQ(in->readI4(in->data, readInts, 3), 3);
    EXPECT_EQ(readInts[2], 2147483647);
    ASSERT_EQ(in->readU4(in->data, readUnsigned, 2), 2);
    EXPECT_EQ(readUnsigned[0], 0xdeadbeefu);
    EXPECT_EQ(readUnsigned[1], 10u);
    ASSERT_EQ(in->readU1(in->data, readBytes, 2), 2);
    EXPECT_EQ(readBytes[0], 255);
    ASSERT_EQ(in->readFloats(in->data, readFloats, 2), 2);
    EXPECT_EQ(readFloats[0], 0.1f);
    ASSERT_EQ(in->readDoubles(in->data, readDoubles, 2), 2);
    EXPECT_EQ(readDoubles[0], 0.1);
    EXPECT_EQ(readDoubles[1], 1e300);
    EXPECT_EQ(in->readString(in->data, text, sizeof text), 3);  // the quotes go
    EXPECT_STREQ(text, "a b");
    // The wanted ident stands second, so an answer that just took the first entry would fail.
    const KhBlockIdent idents[] = {{7u, "Other"}, ident, {0u, nullptr}};
    EXPECT_EQ(in->readIdent(in->data, idents), ident.code);
}

TEST(States, NumbersOutsideTheTypeAreNotRead) {
    // 300 does not fit 8 bits, nor 70000 a signed 16-bit short. The last line is read as
    // hexadecimal, where it is 2 to the power 32, so cutting it down to 16 bits would give 0.
    LineLoadState load({"300", "70000", "-1", "100000000"});
    KhLoadState *in = load.state();
    // The starting 5 shows that a refused number leaves its target alone; 300 cut to 8 bits would
    // have stored 44.
    char small[1] = {5};
    short shorter[1] = {5};
    unsigned char unsignedByte[1] = {5};
    unsigned short unsignedShort[1] = {5};
    EXPECT_EQ(in->readI1(in->data, small, 1), 0);
    EXPECT_EQ(in->readI2(in->data, shorter, 1), 0);
    EXPECT_EQ(in->readU1(in->data, unsignedByte, 1), 0);  // no sign in hexadecimal
    EXPECT_EQ(in->readU2(in->data, unsignedShort, 1), 0);
    EXPECT_EQ(small[0], 5);
    EXPECT_EQ(unsignedShort[0], 5);
}

TEST(States, BlocksNestAndAreFoundOrSkippedWhole) {
    LineSaveState save;
    KhSaveState *out = save.state();
    const KhBlockIdent outer = {1u, "Outer"}, skipped = {2u, "Skipped"}, inner = {3u, "Inner"};
    EXPECT_EQ(out->depth(out->data), 0);
    out->beginBlock(out->data, &outer, 0);
    out->beginBlock(out->data, &skipped, 1);
    out->write(out->data, "lost", 4);
    out->endBlock(out->data);
    out->beginBlock(out->data, &inner, 1);
    EXPECT_EQ(out->depth(out->data), 2);
    out->write(out->data, "kept", 4);
    out->endBlock(out->data);
    out->endBlock(out->data);
    out->endBlock(out->data);  // nothing open: nothing written
    EXPECT_EQ(out->depth(out->data), 0);
    EXPECT_EQ(save.lines(),
              (std::vector<std::string>{"{ Outer", "{ Skipped", "lost", "}", "{ Inner", "kept", "}", "}"}));

    LineLoadState load(save.lines());
    KhLoadState *in = load.state();
    const KhBlockIdent wanted[] = {outer, inner, {0u, nullptr}};
    EXPECT_EQ(in->findBlock(in->data, wanted), outer.code);
    EXPECT_EQ(in->findBlock(in->data, wanted), inner.code);  // "Skipped" is stepped over whole
    // Finding a block also enters it, so two finds give depth 2, as on the writing side.
    EXPECT_EQ(in->depth(in->data), 2);
    char text[8] = {};
    EXPECT_EQ(in->read(in->data, text, sizeof text), 4);
    EXPECT_STREQ(text, "kept");
    // Leaves "Inner" only; the next search goes on inside "Outer".
    in->endBlock(in->data);
    EXPECT_EQ(in->findBlock(in->data, wanted), 0u);  // stops at the outer block's end
    in->endBlock(in->data);
    EXPECT_EQ(in->depth(in->data), 0);
    EXPECT_EQ(load.remaining(), 0u);
}

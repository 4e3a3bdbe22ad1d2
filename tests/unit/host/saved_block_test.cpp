/*
 * Checks the text form in which settings blocks are saved and read. BlockWriter turns values into
 * lines handed to a save state, and BlockReader takes lines from a load state, passing key and
 * value to a callback until "End" or until the host has no more. The line states stand in for the
 * host by collecting or playing back strings, so a written block can be compared as text and then
 * fed to the reader. Typed reads bypass the keys and report Read, Missing or End. The last tests
 * use states that are binary, lack their calls or overfill the buffer.
 */
#include "host/saved_block.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <map>

#include "core/number_text.h"
#include "tests/support/line_states.h"
#include "tests/support/typed_line_states.h"

namespace kestrano::host {
namespace {

using testing::LineLoadState;
using testing::LineSaveState;

TEST(SavedBlock, WritesTagSettingsAndEndInTheValueForms) {
    LineSaveState save;
    BlockWriter writer(save.state);
    core::StringSetting path;
    path.assign("C:\\sim dir\\fluid0001.bin");
    // An empty string still gets its line, the key and a space. Reading that line back leaves the
    // setting as it was.
    core::StringSetting unset;
    const float colour[3] = {1.0f, 0.5f, -0.25f};
    writer.tag("VX_Block");
    writer.integer("StartFrame", -12);
    writer.hex("Item", 0x1000abcdu);
    // Six decimals hide that 0.1f is not exactly a tenth, so the line ends in 0.100000.
    writer.real("Radius", 0.1f);
    writer.vector("MinColor", colour);
    writer.string("File", path);
    writer.string("Dir", unset);
    writer.end();
    const std::vector<std::string> expected = {"VX_Block",
                                               "StartFrame -12",
                                               "Item 1000abcd",
                                               "Radius 0.100000",
                                               "MinColor 1.000000 0.500000 -0.250000",
                                               "File C:\\sim dir\\fluid0001.bin",
                                               "Dir ",
                                               "End"};
    EXPECT_EQ(save.lines, expected);
}

TEST(SavedBlock, RealsIgnoreTheProcessLocale) {
    // A host may switch to a locale with a decimal comma; scene files must not change.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    const std::string previous = old ? old : "C";
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale here";
    // The checks up to the restore are EXPECTs: an ASSERT would return early and leave the German
    // locale set for later tests.
    EXPECT_EQ(core::formatFixed(1.5), "1.500000");
    float parsed = 0;
    EXPECT_TRUE(parseReal("2.25", parsed));
    EXPECT_EQ(parsed, 2.25f);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

// The target of readBlock. The starting values matter: tests of bad input look for 7 and 1.0f to
// see that nothing was written.
struct Settings {
    std::int32_t start = 7;
    std::uint32_t item = 0;
    float radius = 1.0f;
    float colour[3] = {0, 0, 0};
    core::StringSetting file;
};

// Reads the lines as a block without its tag. The parse results are ignored because a parser that
// fails leaves its target alone, and an unknown key matches no branch. `readsOut` receives how
// often the host was asked for a line.
Settings readBlock(std::vector<std::string> lines, int *readsOut = nullptr) {
    Settings s;
    s.file.assign("kept.bin");
    LineLoadState load(std::move(lines));
    BlockReader reader(load.state);
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "StartFrame")
            parseInteger(value, s.start);
        else if (key == "Item")
            parseHex(value, s.item);
        else if (key == "Radius")
            parseReal(value, s.radius);
        else if (key == "MinColor")
            parseVector(value, s.colour);
        else if (key == "File")
            parseString(value, s.file);
    });
    if (readsOut)
        *readsOut = load.reads;
    return s;
}

TEST(SavedBlock, ReadsKeysInAnyOrderAndSkipsUnknownOnes) {
    // Reading stops at "End", so the second StartFrame does not replace 42 with 99. Item is
    // hexadecimal without a prefix: 1f is 31.
    const Settings s = readBlock({"Unknown 12", "File /a b/c d.bin", "Radius 0.250000", "StartFrame 42",
                                  "MinColor 1 2 3", "Item 1f", "End", "StartFrame 99"});
    EXPECT_EQ(s.start, 42);
    EXPECT_EQ(s.item, 0x1fu);
    EXPECT_EQ(s.radius, 0.25f);
    EXPECT_EQ(s.colour[2], 3.0f);
    EXPECT_EQ(s.file.view(), "/a b/c d.bin");  // spaces survive
}

TEST(SavedBlock, BadValuesKeepWhatTheSettingHad) {
    const Settings s =
        readBlock({"StartFrame abc", "Radius", "MinColor 1 2", "StartFrame 99999999999", "File ", "Item zz", "End"});
    EXPECT_EQ(s.start, 7);
    EXPECT_EQ(s.radius, 1.0f);
    // Still 0 and not 1: a vector with a component missing is refused whole, not filled as far as
    // it goes.
    EXPECT_EQ(s.colour[0], 0.0f);
    EXPECT_EQ(s.item, 0u);
    EXPECT_EQ(s.file.view(), "kept.bin");  // an empty string never clears a name
}

TEST(SavedBlock, MissingEndStopsWhenTheHostHasNothingMore) {
    int reads = 0;
    const Settings s = readBlock({"StartFrame 3"}, &reads);
    EXPECT_EQ(s.start, 3);
    // The first read gives the line; the second finds nothing and ends the block.
    EXPECT_EQ(reads, 2);
}

TEST(SavedBlock, LongValuesAreCutToOneHostLine) {
    LineSaveState save;
    BlockWriter writer(save.state);
    // "File " and 600 characters would make 605, so the last 94 are cut.
    writer.string("File", std::string(600, 'x'));
    ASSERT_EQ(save.lines.size(), 1u);
    EXPECT_EQ(save.lines[0].size(), 511u);

    // A line longer than the host's buffer reads cut, never past the buffer.
    const Settings s = readBlock({"File " + std::string(700, 'y'), "End"});
    // The key and its space take 5 of the 511 characters, which leaves 506 for the value.
    EXPECT_EQ(s.file.view(), std::string(511 - 5, 'y'));
}

TEST(SavedBlock, WrittenBlockReadsBackTheSameValues) {
    LineSaveState save;
    BlockWriter writer(save.state);
    // These values, and the 0.75 below, are exact both as floats and in six decimals, so they can
    // be compared for equality after the trip through text.
    const float colour[3] = {0.125f, 2.5f, -1.0f};
    core::StringSetting file;
    file.assign("/sim/run 2/fluid0001.bin");
    writer.tag("VX_Block");
    writer.integer("StartFrame", -3);
    // The top bit is set, so the value would be lost if it passed through a signed 32-bit integer.
    writer.hex("Item", 0xfeedbeefu);
    writer.real("Radius", 0.75f);
    writer.vector("MinColor", colour);
    writer.string("File", file);
    writer.end();

    std::vector<std::string> lines = save.lines;
    lines.erase(lines.begin());  // the tag is read by the block's owner
    const Settings s = readBlock(lines);
    EXPECT_EQ(s.start, -3);
    EXPECT_EQ(s.item, 0xfeedbeefu);
    EXPECT_EQ(s.radius, 0.75f);
    EXPECT_EQ(s.colour[0], 0.125f);
    EXPECT_EQ(s.colour[1], 2.5f);
    EXPECT_EQ(s.file.view(), "/sim/run 2/fluid0001.bin");
}

TEST(SavedBlock, TypedReadsKeepTheValueOfAShortLineAndStopAtTheEnd) {
    // Each line serves one read below: an integer, an empty line, three floats, one float where
    // three are asked for, and a line that is read into nothing.
    testing::TypedLineLoadState load({"5", "", "1.5 2.5 3.5", "1.5", "x"});
    BlockReader reader(load.state);
    std::int32_t integer = 9;
    float floats[3] = {7, 7, 7};
    EXPECT_EQ(reader.readIntegers(&integer, 1), TypedRead::Read);
    EXPECT_EQ(integer, 5);
    EXPECT_EQ(reader.readIntegers(&integer, 1), TypedRead::Missing);  // an empty line keeps the value
    EXPECT_EQ(integer, 5);
    EXPECT_EQ(reader.readFloats(floats, 3), TypedRead::Read);
    EXPECT_EQ(floats[2], 3.5f);
    EXPECT_EQ(reader.readFloats(floats, 3), TypedRead::Missing);  // one of three: none taken
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], 2.5f);
    EXPECT_EQ(reader.readIntegers(nullptr, 1), TypedRead::Missing);  // read and dropped
    EXPECT_EQ(reader.readIntegers(&integer, 1), TypedRead::End);
    // readInteger has just a bool to answer with, so the end of the input and a line without a
    // number both give false.
    EXPECT_FALSE(reader.readInteger(integer));
    EXPECT_EQ(integer, 5);
    // A count of zero is answered as Missing even though the input is used up, where a real read
    // answers End.
    EXPECT_EQ(reader.readIntegers(&integer, 0), TypedRead::Missing);  // nothing asked: nothing read
    // The host offers no double reader here.
    double real = 4.0;
    // A reader the host lacks looks the same to the caller as the end of the input, and the value
    // is kept.
    EXPECT_EQ(reader.readDoubles(&real, 1), TypedRead::End);
    EXPECT_EQ(real, 4.0);
}

TEST(SavedBlock, StatesWithoutTextModeOrCallsGiveAndTakeNothing) {
    struct Case {
        const char *label;
        int ioMode;
        bool calls;
    } cases[] = {{"binary mode", KH_IO_BINARY, true}, {"no calls", KH_IO_ASCII, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        testing::TypedLineLoadState load({"VX_Block", "3"});
        load.state.ioMode = c.ioMode;
        if (!c.calls) {
            // Clears the callbacks. The text mode and the data pointer are then put back, so that
            // the lack of calls is the one reason left for reading nothing.
            load.state = KhLoadState{};
            load.state.ioMode = KH_IO_ASCII;
            load.state.data = &load;
        }
        BlockReader reader(load.state);
        EXPECT_EQ(reader.readLine(), std::nullopt);
        std::int32_t value = 1;
        EXPECT_EQ(reader.readIntegers(&value, 1), TypedRead::End);
        EXPECT_EQ(value, 1);
        // Two lines were waiting, and neither was consumed.
        EXPECT_EQ(load.next, 0u);

        LineSaveState save;
        save.state.ioMode = c.ioMode;
        if (!c.calls)
            save.state.write = nullptr;
        BlockWriter writer(save.state);
        writer.tag("VX_Block");
        writer.end();
        EXPECT_TRUE(save.lines.empty());
    }
}

TEST(SavedBlock, AHostWritingPastTheLengthStaysInsideTheLine) {
    // A host that fills the whole length and puts its terminator after it.
    struct Overfilling {
        // The terminator lands at buffer[length], one byte past the length given, so the reader
        // has to keep a byte spare beyond what it offers.
        static int read(void *, char *buffer, int length) {
            std::memset(buffer, 'z', static_cast<std::size_t>(length));
            buffer[length] = '\0';
            return length;
        }
    };
    // No data pointer is needed, since the read function ignores its first argument.
    KhLoadState state{};
    state.ioMode = KH_IO_ASCII;
    state.read = Overfilling::read;
    BlockReader reader(state);
    const std::optional<std::string> line = reader.readLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, std::string(511, 'z'));
}

}  // namespace
}  // namespace kestrano::host

/*
 * Checks that scene settings survive as plain text lines made of a key, a space and a value. The
 * write tests pass values to a BlockWriter and compare the lines its save state collected. The
 * read tests go through readBlock, which feeds lines to a BlockReader and stores the keys it knows
 * in Settings. The last test joins both directions. Reading ends at the End line or when the load
 * state has no more lines.
 */
#include "host/saved_block.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>

#include "core/number_text.h"
#include "tests/support/line_states.h"

namespace kestrano::host {
namespace {

using testing::LineLoadState;
using testing::LineSaveState;

// Hex values are written in lower case without a prefix, reals with six decimals. An unset string
// still gives a line: its key and a trailing space.
TEST(SavedBlock, WritesTagSettingsAndEndInTheValueForms) {
    LineSaveState save;
    BlockWriter writer(save.state);
    core::StringSetting path;
    path.assign("C:\\sim dir\\fluid0001.bin");
    core::StringSetting unset;
    const float colour[3] = {1.0f, 0.5f, -0.25f};
    writer.tag("VX_Block");
    writer.integer("StartFrame", -12);
    writer.hex("Item", 0x1000abcdu);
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
    // Copied because a later setlocale call may overwrite the string that old points to.
    const std::string previous = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale here";
    // With a decimal comma in force, C library formatting would give 1,500000, and C parsing of
    // 2.25 would stop at the dot and yield 2.
    EXPECT_EQ(core::formatFixed(1.5), "1.500000");
    float parsed = 0;
    EXPECT_TRUE(parseReal("2.25", parsed));
    EXPECT_EQ(parsed, 2.25f);
    // The locale belongs to the whole process, so later tests need it put back. EXPECT carries on
    // after a failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

struct Settings {
    std::int32_t start = 7;
    std::uint32_t item = 0;
    float radius = 1.0f;
    float colour[3] = {0, 0, 0};
    core::StringSetting file;
};

// The defaults in Settings and the name kept.bin are recognisable starting values, so a test can
// tell a setting that was kept from one that was overwritten.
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

// The StartFrame 99 after End must not be applied, so start stays 42.
TEST(SavedBlock, ReadsKeysInAnyOrderAndSkipsUnknownOnes) {
    const Settings s = readBlock({"Unknown 12", "File /a b/c d.bin", "Radius 0.250000", "StartFrame 42",
                                  "MinColor 1 2 3", "Item 1f", "End", "StartFrame 99"});
    EXPECT_EQ(s.start, 42);
    EXPECT_EQ(s.item, 0x1fu);
    EXPECT_EQ(s.radius, 0.25f);
    EXPECT_EQ(s.colour[2], 3.0f);
    EXPECT_EQ(s.file.view(), "/a b/c d.bin");  // spaces survive
}

// Each line fails differently: no digits, no value, two components of three, a number beyond 32
// bits, an empty string, no hex digits. A failed vector leaves even its first component alone.
TEST(SavedBlock, BadValuesKeepWhatTheSettingHad) {
    const Settings s =
        readBlock({"StartFrame abc", "Radius", "MinColor 1 2", "StartFrame 99999999999", "File ", "Item zz", "End"});
    EXPECT_EQ(s.start, 7);
    EXPECT_EQ(s.radius, 1.0f);
    EXPECT_EQ(s.colour[0], 0.0f);
    EXPECT_EQ(s.item, 0u);
    EXPECT_EQ(s.file.view(), "kept.bin");  // an empty string never clears a name
}

TEST(SavedBlock, MissingEndStopsWhenTheHostHasNothingMore) {
    int reads = 0;
    const Settings s = readBlock({"StartFrame 3"}, &reads);
    EXPECT_EQ(s.start, 3);
    // One read delivers the line and the second finds nothing, which ends the loop.
    EXPECT_EQ(reads, 2);
}

TEST(SavedBlock, LongValuesAreCutToOneHostLine) {
    LineSaveState save;
    BlockWriter writer(save.state);
    writer.string("File", std::string(600, 'x'));
    ASSERT_EQ(save.lines.size(), 1u);
    EXPECT_EQ(save.lines[0].size(), 511u);

    // A line longer than the host's buffer reads cut, never past the buffer.
    const Settings s = readBlock({"File " + std::string(700, 'y'), "End"});
    // The key and its space take 5 of the 511 characters, leaving 506 of the value.
    EXPECT_EQ(s.file.view(), std::string(511 - 5, 'y'));
}

TEST(SavedBlock, WrittenBlockReadsBackTheSameValues) {
    LineSaveState save;
    BlockWriter writer(save.state);
    // These fractions are exact both in binary and in six decimals, so the values read back can be
    // compared for equality.
    const float colour[3] = {0.125f, 2.5f, -1.0f};
    core::StringSetting file;
    file.assign("/sim/run 2/fluid0001.bin");
    writer.tag("VX_Block");
    writer.integer("StartFrame", -3);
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

}  // namespace
}  // namespace kestrano::host

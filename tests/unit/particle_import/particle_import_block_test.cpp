/*
 * Checks that particle import settings survive being saved as keyed text lines and read back, and
 * that the loader also accepts an untagged form in which values are told apart by position alone.
 * Settings are built by small helpers, saved into an in-memory list of lines, loaded into fresh
 * settings and compared. The first line decides the form: "VX_ParticleImport" introduces key and
 * value lines up to "End", while the positional tests start with some other text. The playback
 * envelope is not part of the settings, so save and load take a callback for it, which the tests
 * use to count calls or to mark its place. The later tests walk the attribute table itself, so a
 * row added there is exercised without a test of its own.
 */
#include "particle_import/particle_import_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "particle_import/particle_attributes.h"
#include "tests/support/line_states.h"
#include "tests/support/typed_line_states.h"

namespace kestrano::particle_import {
namespace {

using testing::LineLoadState;
using testing::LineSaveState;
using testing::TypedLineLoadState;

// The baseline that loads start from. Padding 1, EndFrame 60 and Core 5 are what a test sees again
// when a line was missing or unreadable, so the loading tests use other values for whatever they
// expect to be read. File stays unset, which matters to saving: without it nothing but the frame
// of the block is written.
ParticleImportSettings defaults() {
    ParticleImportSettings s;
    s.sequence.Padding = 1;
    s.sequence.EndFrame = 60;
    s.sequence.Core = 5;
    s.sequence.LevelOfDetail = 100;
    return s;
}

// Gives the compared settings values that a load has to bring back, starting from the baseline.
// The negative start frame, the space in the name and the fractional and negative attribute values
// each put a different demand on the text form. A field added to the settings needs a value here
// and a comparison in expectSameSettings, or the round trip will not notice its loss.
ParticleImportSettings everythingSet() {
    ParticleImportSettings s = defaults();
    s.sequence.Type = 1;
    s.sequence.File.assign("fluids/my fluid0001.pxy");
    s.sequence.Dir.assign("fluids/");
    s.sequence.Name.assign("my fluid");
    s.sequence.Padding = 4;
    s.sequence.Core = 3;
    s.sequence.StartFrame = -2;
    s.sequence.EndFrame = 99;
    s.sequence.Offset = 7;
    s.sequence.InvertSeq = 1;
    s.sequence.LockCurrent = 1;
    s.sequence.LockLast = 1;
    s.cacheMode = 1;
    s.motionBlurType = 1;
    s.interpolation = 0;
    s.playback = 1;
    s.attributes.velocity = {1, {1.5f, -2, 3}};
    s.attributes.neighbors = {2, 12};
    s.attributes.viscosity = {1, 0.25f};
    s.attributes.id = {1, 77};
    s.attributes.temperature = {2, -4.5f};
    return s;
}

// Compares the sequence strings, the whole numbers and the five attributes that everythingSet()
// changes. The remaining attributes are left to the test that walks the table row by row.
void expectSameSettings(const ParticleImportSettings &a, const ParticleImportSettings &b) {
    EXPECT_EQ(a.sequence.Type, b.sequence.Type);
    EXPECT_EQ(a.sequence.File.view(), b.sequence.File.view());
    EXPECT_EQ(a.sequence.Dir.view(), b.sequence.Dir.view());
    EXPECT_EQ(a.sequence.Name.view(), b.sequence.Name.view());
    // Gathering the whole numbers in one vector lets a single expectation cover twelve fields;
    // when it fails, both lists are printed and the position of the difference tells which field
    // it was.
    const auto ints = [](const ParticleImportSettings &s) {
        const auto &d = s.sequence;
        return std::vector<std::int32_t>{d.Padding,   d.Core,           d.StartFrame,    d.EndFrame,
                                         d.Offset,    d.InvertSeq,      d.LockCurrent,   d.LockLast,
                                         s.cacheMode, s.motionBlurType, s.interpolation, s.playback};
    };
    EXPECT_EQ(ints(a), ints(b));
    const auto &x = a.attributes, &y = b.attributes;
    EXPECT_EQ(x.velocity.mode, y.velocity.mode);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(x.velocity.value[k], y.velocity.value[k]);
    EXPECT_EQ(x.neighbors.mode, y.neighbors.mode);
    EXPECT_EQ(x.neighbors.value, y.neighbors.value);
    EXPECT_EQ(x.viscosity.mode, y.viscosity.mode);
    EXPECT_FLOAT_EQ(x.viscosity.value, y.viscosity.value);
    EXPECT_EQ(x.id.mode, y.id.mode);
    EXPECT_EQ(x.id.value, y.id.value);
    EXPECT_EQ(x.temperature.mode, y.temperature.mode);
    EXPECT_FLOAT_EQ(x.temperature.value, y.temperature.value);
}

// Settings that name no file have nothing worth keeping, so the block shrinks to its tag and
// "End". The envelope callback must stay uncalled as well, since a loader would find no Playback
// line telling it to expect envelope data.
TEST(ParticleImportBlock, WithoutAFileOnlyTheTagAndEnd) {
    LineSaveState saved;
    int envelopes = 0;
    saveParticleImportBlock(defaults(), saved.state, [&] { ++envelopes; });
    EXPECT_EQ(saved.lines, (std::vector<std::string>{"VX_ParticleImport", "End"}));
    EXPECT_EQ(envelopes, 0);
}

TEST(ParticleImportBlock, SavesEveryKeyInOrderAndLoadsThemBack) {
    LineSaveState saved;
    // The callback writes a marker line into the same list, so the place of the envelope among the
    // keys can be checked like that of any other line.
    saveParticleImportBlock(everythingSet(), saved.state, [&] { saved.lines.push_back("<envelope>"); });
    std::vector<std::string> keys;
    // The key is the text before the first space. A line without a space, such as "End", is taken
    // whole because find returns npos and substr then runs to the end.
    for (const std::string &line : saved.lines)
        keys.push_back(line.substr(0, line.find(' ')));
    // The order is part of what is checked: the envelope comes straight after Playback, and each
    // attribute writes its mode before its value. Keys are compared letter for letter, "Neightbor"
    // included, because the loader has to recognise the same text in stored scenes.
    const std::vector<std::string> expected = {"VX_ParticleImport",
                                               "Type",
                                               "File",
                                               "Dir",
                                               "Name",
                                               "Padding",
                                               "Cache",
                                               "Core",
                                               "StartFrame",
                                               "EndFrame",
                                               "Offset",
                                               "InvertSeq",
                                               "LockCurrent",
                                               "LockLast",
                                               "MotionBlurType",
                                               "Interpolation",
                                               "Playback",
                                               "<envelope>",
                                               "VelocityMode",
                                               "Velocity",
                                               "ForceMode",
                                               "Force",
                                               "VorticityMode",
                                               "Vorticity",
                                               "NormalMode",
                                               "Normal",
                                               "NeighborMode",
                                               "Neightbor",
                                               "TextureMode",
                                               "Texture",
                                               "InfoMode",
                                               "Info",
                                               "AgeMode",
                                               "Age",
                                               "IsolationMode",
                                               "Isolation",
                                               "ViscosityMode",
                                               "Viscosity",
                                               "DensityMode",
                                               "Density",
                                               "PressureMode",
                                               "Pressure",
                                               "MassMode",
                                               "Mass",
                                               "TemperatureMode",
                                               "Temperature",
                                               "IdMode",
                                               "ID",
                                               "End"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(saved.lines[2], "File fluids/my fluid0001.pxy");
    // Index 19 follows from the list above: the tag and sixteen settings fill 0 to 16, the
    // envelope marker is 17 and VelocityMode is 18. Floats are written with six decimals, so 1.5
    // becomes 1.500000.
    EXPECT_EQ(saved.lines[19], "Velocity 1.500000 -2.000000 3.000000");

    LineLoadState load(saved.lines);
    ParticleImportSettings loaded = defaults();
    int envelopes = 0;
    // Playback was saved as 1, so the loader must hand over to the callback at exactly that point.
    // The callback consumes the marker from the shared reader; were it called too early or too
    // late, it would read a different line and the string check would fail.
    loadParticleImportBlock(loaded, load.state, [&] {
        ++envelopes;
        char line[512];
        load.state.read(load.state.data, line, sizeof line);  // the envelope reads its own line
        EXPECT_STREQ(line, "<envelope>");
    });
    EXPECT_EQ(envelopes, 1);
    expectSameSettings(loaded, everythingSet());
}

TEST(ParticleImportBlock, TaggedBlocksLoadWhatTheyCan) {
    // One input block with the check for its result. The check is a plain function pointer, so the
    // lambdas below cannot capture anything and see just the loaded settings.
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        void (*check)(const ParticleImportSettings &);
    };
    const Case cases[] = {
        {"any order, unknown keys",
         {"VX_ParticleImport", "Core 3", "Unknown 5", "Cache 1", "File a0001.bin", "End"},
         [](const ParticleImportSettings &s) {
             EXPECT_EQ(s.sequence.Core, 3);
             EXPECT_EQ(s.cacheMode, 1);
             EXPECT_EQ(s.sequence.File.view(), "a0001.bin");
         }},
        {"no attribute lines: all Keep",
         {"VX_ParticleImport", "File a.bin", "End"},
         [](const ParticleImportSettings &s) {
             EXPECT_EQ(s.attributes.velocity.mode, kAttributeKeep);
             EXPECT_EQ(s.attributes.id.mode, kAttributeKeep);
         }},
        {"garbage values keep the defaults",
         {"VX_ParticleImport", "Core x", "Offset", "Velocity 1 2", "Age nan?", "End"},
         [](const ParticleImportSettings &s) {
             // "Core x" holds no number and "Offset" no value at all, so both fields keep what
             // they had before the load: 5 from the baseline and 0.
             EXPECT_EQ(s.sequence.Core, 5);
             EXPECT_EQ(s.sequence.Offset, 0);
             // Two numbers are too few for a vector. The first component staying 0 shows that the
             // 1 already parsed was not stored, so a vector is taken whole or not at all.
             EXPECT_EQ(s.attributes.velocity.value[0], 0.0f);
         }},
        {"two Viscosity lines: mode then value",
         {"VX_ParticleImport", "Viscosity 1", "Viscosity 0.750000", "End"},
         [](const ParticleImportSettings &s) {
             // With no ViscosityMode line, the same key serves twice: the first Viscosity line
             // gives the mode, the second the value. Here 1 goes to the mode and 0.75 to the
             // value.
             EXPECT_EQ(s.attributes.viscosity.mode, 1);
             EXPECT_FLOAT_EQ(s.attributes.viscosity.value, 0.75f);
         }},
        {"one Viscosity line is the value",
         {"VX_ParticleImport", "ViscosityMode 2", "Viscosity 0.5", "End"},
         [](const ParticleImportSettings &s) {
             // A single Viscosity line must not be mistaken for a mode; 0.5 ends up in the value
             // and the mode stays at the 2 read from its own key.
             EXPECT_EQ(s.attributes.viscosity.mode, 2);
             EXPECT_FLOAT_EQ(s.attributes.viscosity.value, 0.5f);
         }},
        {"missing End",
         {"VX_ParticleImport", "Core 2"},
         [](const ParticleImportSettings &s) { EXPECT_EQ(s.sequence.Core, 2); }},
        {"an empty File keeps the name",
         {"VX_ParticleImport", "Name ", "End"},
         [](const ParticleImportSettings &s) { EXPECT_FALSE(s.sequence.Name.isSet()); }},
        {"long string is cut at 511",
         {"VX_ParticleImport", "Dir " + std::string(2000, 'd'), "Core 4", "End"},
         [](const ParticleImportSettings &s) {
             // A line holds at most 511 characters, and "Dir " takes 4 of them, which leaves 507
             // of the 2000. Core 4 being read afterwards shows that the cut-off rest does not come
             // back as a line of its own.
             EXPECT_EQ(s.sequence.Dir.view().size(), 511u - 4u);
             EXPECT_EQ(s.sequence.Core, 4);
         }},
        {"Playback 0 reads no envelope",
         {"VX_ParticleImport", "Playback 0", "Core 6", "End"},
         [](const ParticleImportSettings &s) { EXPECT_EQ(s.sequence.Core, 6); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LineLoadState load(c.lines);
        ParticleImportSettings s = defaults();
        int envelopes = 0;
        loadParticleImportBlock(s, load.state, [&] { ++envelopes; });
        c.check(s);
        // None of the cases has a Playback line with 1, so a call here would mean the loader went
        // looking for envelope data that the block does not announce.
        EXPECT_EQ(envelopes, 0);
        EXPECT_LE(load.reads, static_cast<int>(c.lines.size()) + 1);  // never reads on past the input
    }
}

// A complete positional block of 44 lines: an opening line, twelve lines for File, Dir, Name,
// Padding, cache mode, Core, StartFrame, EndFrame, Offset, InvertSeq, LockCurrent and LockLast,
// then a mode and a value for each attribute, and the type at the end. With no keys to
// resynchronise on, one line too many or too few shifts everything after it.
std::vector<std::string> positionalLines() {
    return {"something older", "fluid0001.bin", "dir/", "fluid", "4", "2", "3", "10", "20", "1", "1", "0", "1",
            // 15 attributes: velocity, force, vorticity, normal (vectors), neighbours (int), texture (vector),
            // info (int), seven floats, id (int)
            "1", "1 2 3", "0", "0 0 0", "0", "0 0 0", "0", "0 0 0", "1", "9", "0", "0 0 0", "0", "0", "0", "0", "0",
            "0", "2", "0.5", "0", "0", "0", "0", "0", "0", "0", "0", "1", "33", "1"};
}

TEST(ParticleImportBlock, OlderPositionalBlocksLoadInOrder) {
    TypedLineLoadState load(positionalLines());
    ParticleImportSettings s = defaults();
    // This form has no line for motion blur, so the value set before the load must still be there
    // afterwards.
    s.motionBlurType = kMotionVelocity;
    loadParticleImportBlock(s, load.state, [] { FAIL() << "no envelope in this form"; });
    EXPECT_EQ(s.sequence.File.view(), "fluid0001.bin");
    EXPECT_EQ(s.sequence.Dir.view(), "dir/");
    EXPECT_EQ(s.sequence.Name.view(), "fluid");
    EXPECT_EQ(s.sequence.Padding, 4);
    EXPECT_EQ(s.cacheMode, 2);
    EXPECT_EQ(s.sequence.Core, 3);
    EXPECT_EQ(s.sequence.StartFrame, 10);
    EXPECT_EQ(s.sequence.EndFrame, 20);
    EXPECT_EQ(s.sequence.Offset, 1);
    EXPECT_EQ(s.sequence.InvertSeq, 1);
    EXPECT_EQ(s.sequence.LockLast, 1);
    EXPECT_EQ(s.attributes.velocity.mode, 1);
    EXPECT_EQ(s.attributes.velocity.value[2], 3.0f);
    EXPECT_EQ(s.attributes.neighbors.mode, 1);
    EXPECT_EQ(s.attributes.neighbors.value, 9);
    // Viscosity is the tenth attribute, at indexes 31 and 32. Reading 2 and 0.5 here proves that
    // the nine pairs before it, whole numbers and vectors among them, each took exactly two lines.
    EXPECT_EQ(s.attributes.viscosity.mode, 2);
    EXPECT_FLOAT_EQ(s.attributes.viscosity.value, 0.5f);
    EXPECT_EQ(s.attributes.id.mode, 1);
    EXPECT_EQ(s.attributes.id.value, 33);
    EXPECT_EQ(s.sequence.Type, 1);
    EXPECT_EQ(s.motionBlurType, kMotionVelocity);
    EXPECT_EQ(s.playback, 0);
}

TEST(ParticleImportBlock, PositionalBlocksStopCleanly) {
    // Cut after every line: loads the values before the cut and stops.
    const std::vector<std::string> all = positionalLines();
    // Runs from no lines at all to the full block. One read beyond the kept lines is allowed,
    // since that is how the loader learns that the input has ended; more would mean it carries on
    // after a failed read.
    for (std::size_t keep = 0; keep <= all.size(); ++keep) {
        TypedLineLoadState load(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep)));
        ParticleImportSettings s = defaults();
        loadParticleImportBlock(s, load.state, {});
        EXPECT_LE(load.reads, static_cast<int>(keep) + 1) << keep;
        // Core stands at index 6, so it is present once seven lines are kept. For shorter blocks
        // just the number of reads is checked.
        if (keep > 6) {
            EXPECT_EQ(s.sequence.Core, 3) << keep;
        }
    }
    // An empty File ends the block; so does a host without typed readers.
    TypedLineLoadState empty({"old", "", "dir/", "name", "4"});
    ParticleImportSettings s = defaults();
    loadParticleImportBlock(s, empty.state, {});
    EXPECT_EQ(s.sequence.Padding, 1);
    EXPECT_FALSE(s.sequence.Dir.isSet());
    // The file name comes from an ordinary line read, so it still arrives, but the numbers need
    // the typed readers. Padding therefore stays 1 although the block offers 4.
    LineLoadState untyped({"old", "f.bin", "dir/", "name", "4"});
    loadParticleImportBlock(s, untyped.state, {});
    EXPECT_EQ(s.sequence.File.view(), "f.bin");
    EXPECT_EQ(s.sequence.Padding, 1);
}

/// Every mode and value of every attribute, flattened, for exact comparison.
std::vector<float> attributeValues(ParticleImportSettings s) {
    std::vector<float> out;
    for (const ParticleAttribute &a : kParticleAttributes) {
        // A slot carries either an integer pointer or a float pointer, and the null one tells
        // which shape the row has. That is why both branches test the pointer before using it.
        const AttributeSlot slot = slotOf(s.attributes, a);
        out.push_back(static_cast<float>(*slot.mode));
        if (slot.integer)
            out.push_back(static_cast<float>(*slot.integer));
        for (int k = 0; slot.floats && k < a.components(); ++k)
            out.push_back(slot.floats[k]);
    }
    return out;
}

/// The value as a saved line shows it and as the positional form holds it.
std::string valueText(const ParticleAttribute &a, ParticleImportSettings s) {
    const AttributeSlot slot = slotOf(s.attributes, a);
    char text[128];
    if (slot.integer)
        std::snprintf(text, sizeof text, "%d", *slot.integer);
    else if (a.components() == 3)
        std::snprintf(text, sizeof text, "%f %f %f", slot.floats[0], slot.floats[1], slot.floats[2]);
    else
        std::snprintf(text, sizeof text, "%f", slot.floats[0]);
    return text;
}

// One attribute set at a time, so that a row whose keys another setting also
// reads, or whose value is written in one shape and read in another, shows as
// that attribute (or another) coming back wrong.
TEST(ParticleImportBlock, EveryAttributeRoundTripsAloneThroughBothForms) {
    for (std::size_t r = 0; r < kAttributeCount; ++r) {
        const ParticleAttribute &a = kParticleAttributes[r];
        SCOPED_TRACE(a.valueKey);
        ParticleImportSettings set = defaults();
        set.sequence.File.assign("a0001.bin");
        const AttributeSlot slot = slotOf(set.attributes, a);
        const float n = static_cast<float>(r);
        *slot.mode = kAttributeNo;
        if (slot.integer)
            *slot.integer = 1000 + static_cast<std::int32_t>(r);
        // Row 3, for example, gets 3.5, -3.25 and 6.125. Halves, quarters and eighths are exact in
        // binary and fit into six decimals, so the values survive the trip through text unchanged
        // and can be compared without tolerance. The components differ from each other and from
        // row to row, so swapped ones show.
        const float values[3] = {n + 0.5f, -(n + 0.25f), 2 * n + 0.125f};
        for (int k = 0; slot.floats && k < a.components(); ++k)
            slot.floats[k] = values[k];

        LineSaveState saved;
        saveParticleImportBlock(set, saved.state, {});
        const std::string modeLine = std::string(a.modeKey) + " 2";
        std::size_t at = 0;
        while (at < saved.lines.size() && saved.lines[at] != modeLine)
            ++at;
        // The bound is at + 1 because the value is expected on the line after the mode. Stopping
        // here keeps the next check from indexing past the saved lines.
        ASSERT_LT(at + 1, saved.lines.size()) << "no line " << modeLine;
        EXPECT_EQ(saved.lines[at + 1], std::string(a.valueKey) + " " + valueText(a, set));

        LineLoadState tagged(saved.lines);
        ParticleImportSettings fromTagged = defaults();
        loadParticleImportBlock(fromTagged, tagged.state, {});
        // Compares all attributes, not just the one that was set, so a value that lands in a
        // neighbour's slot is caught as well. File and Core are checked next in case an attribute
        // key is also taken for a sequence setting.
        EXPECT_EQ(attributeValues(fromTagged), attributeValues(set)) << "tagged form";
        EXPECT_EQ(fromTagged.sequence.File.view(), "a0001.bin");
        EXPECT_EQ(fromTagged.sequence.Core, set.sequence.Core);

        std::vector<std::string> positional = {"older", "a0001.bin", "dir/", "a", "4", "0", "5",
                                               "0",     "60",        "0",    "0", "0", "0"};
        // The pairs follow in table order, which is the order the loader steps through. Reordering
        // the table would go unnoticed here, as both sides would move together; the fixed block in
        // positionalLines() pins the order.
        for (const ParticleAttribute &b : kParticleAttributes) {
            positional.push_back(std::to_string(*slotOf(set.attributes, b).mode));
            positional.push_back(valueText(b, set));
        }
        positional.push_back("1");
        TypedLineLoadState load(positional);
        ParticleImportSettings fromPositional = defaults();
        loadParticleImportBlock(fromPositional, load.state, {});
        EXPECT_EQ(attributeValues(fromPositional), attributeValues(set)) << "positional form";
        // A row that consumed the wrong number of lines would leave the final "1" unread or give
        // it to an attribute, so the type doubles as a check on alignment.
        EXPECT_EQ(fromPositional.sequence.Type, 1) << "the type follows the last attribute";
    }
}

}  // namespace
}  // namespace kestrano::particle_import

namespace kestrano::particle_import {
namespace {

// Whole-number rows hand the host the low 32 bits of their field; a row
// without its reader would write nothing into its buffer.
TEST(ParticleAttributes, WholeNumberRowsReadTheLowBitsOfTheirField) {
    // Each value tests a different conversion: a negative number must keep its sign, 0xBEEF must
    // not be sign-extended from 16 bits, and an id of 2^32 + 5 must come out as 5 once the upper
    // half is dropped.
    sequence::ParticleRecord record;
    record.neighbors = -7;
    record.info = 0xBEEF;
    record.id = (std::int64_t{1} << 32) | 5;
    const std::pair<std::string, std::int32_t> expected[] = {
        {"Number of Neighbors", -7}, {"Information Bits", 0xBEEF}, {"Particle ID", 5}};
    std::vector<std::pair<std::string, std::int32_t>> read;
    for (const ParticleAttribute &a : kParticleAttributes)
        if (a.kind == AttributeKind::Integer) {
            // Stops before the call through the pointer on the next line, and names the row that
            // lacks its reader.
            ASSERT_NE(a.integerField, nullptr) << a.label;
            read.emplace_back(a.label, a.integerField(record));
        }
    // The round brackets matter: they build a vector of pairs from the range, while braces would
    // make a vector holding the two pointers.
    EXPECT_EQ(read, std::vector(std::begin(expected), std::end(expected)));
}

}  // namespace
}  // namespace kestrano::particle_import

/*
 * Fixes the text that the display settings and the node's epsilon are saved as, and how the
 * loaders read it back. Savers write into a recorder of lines; loaders are fed from such a
 * recording or from hand-written lines. Both loaders know two forms: keyed lines that follow the
 * block's own name and stop at "End", and bare values in a fixed order after a different first
 * string. A value that is missing or does not parse leaves what the caller's variable already
 * held, so defaults must be set before loading.
 */
#include <gtest/gtest.h>

#include "particle_tools/particle_display_block.h"
#include "particle_tools/particle_node_block.h"
#include "tests/support/line_states.h"
#include "typed_states.h"

namespace kestrano::particle_tools {
namespace {

using testing::FullyTypedLoadState;
using testing::LineSaveState;

// Makes colours comparable by value; EXPECT_EQ on the bare arrays would compare their addresses.
std::vector<float> colour(const float c[3]) { return {c[0], c[1], c[2]}; }

TEST(ParticleDisplayBlock, WritesEveryKeyInOrder) {
    ParticleDisplaySettings s;
    s.displayMode = kDisplayCircles;
    s.colorBy = kColorByPressure;
    s.circleRadius = 0.25;
    // Changing just the green channel makes a mix-up of channels or of the two colours visible in
    // the saved line.
    s.maxColor[1] = 0.5f;
    LineSaveState out;
    saveParticleDisplayBlock(s, out.state);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"VX_ParticleDisplay", "DisplayMode 1", "ColorBy 2",
                                                   "CircleRadius 0.250000", "MinColor 1.000000 1.000000 1.000000",
                                                   "MaxColor 0.000000 0.500000 0.000000", "End"}));
}

TEST(ParticleDisplayBlock, TaggedFormRoundTripsAndReadsKeysInAnyOrder) {
    ParticleDisplaySettings s;
    s.displayMode = kDisplayBox;
    s.colorBy = kColorByTemperature;
    // The fractions used here are exact in binary and fit in six decimals, so the round trip can
    // be compared with plain equality.
    s.circleRadius = 0.25;
    s.minColor[0] = 0.125f;
    s.maxColor[2] = 0.75f;
    LineSaveState out;
    saveParticleDisplayBlock(s, out.state);
    ParticleDisplaySettings back;
    FullyTypedLoadState in(out.lines);
    loadParticleDisplayBlock(back, in.state);
    EXPECT_EQ(back.displayMode, kDisplayBox);
    EXPECT_EQ(back.colorBy, kColorByTemperature);
    EXPECT_EQ(back.circleRadius, 0.25);
    EXPECT_EQ(colour(back.minColor), colour(s.minColor));
    EXPECT_EQ(colour(back.maxColor), colour(s.maxColor));

    ParticleDisplaySettings shuffled;
    // The unknown key is followed by a valid one, which shows that skipping it also consumes its
    // value and does not shift the reading of "CircleRadius".
    FullyTypedLoadState lines({"VX_ParticleDisplay", "MaxColor 0.1 0.2 0.3", "Unknown 5", "CircleRadius 2.5",
                               "ColorBy x", "DisplayMode 1", "End", "DisplayMode 2"});
    loadParticleDisplayBlock(shuffled, lines.state);
    EXPECT_EQ(shuffled.displayMode, kDisplayCircles);  // nothing after "End"
    EXPECT_EQ(shuffled.colorBy, kColorByNone);         // did not parse: kept
    EXPECT_EQ(shuffled.circleRadius, 2.5);
    EXPECT_EQ(colour(shuffled.maxColor), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(colour(shuffled.minColor), (std::vector<float>{1, 1, 1}));
}

TEST(ParticleDisplayBlock, PositionalFormAfterAnIgnoredFirstString) {
    ParticleDisplaySettings s;
    // The order is mode, colour source, radius, minimum colour, maximum colour, as in the keyed
    // form.
    FullyTypedLoadState in({"whatever", "1", "3", "0.125", "0.1 0.2 0.3", "0.4 0.5 0.6"});
    loadParticleDisplayBlock(s, in.state);
    EXPECT_EQ(s.displayMode, kDisplayCircles);
    EXPECT_EQ(s.colorBy, kColorByTemperature);
    EXPECT_EQ(s.circleRadius, 0.125);
    EXPECT_EQ(colour(s.minColor), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(colour(s.maxColor), (std::vector<float>{0.4f, 0.5f, 0.6f}));

    // A block that ends early keeps the rest.
    ParticleDisplaySettings shortBlock;
    FullyTypedLoadState cut({"x", "2"});
    loadParticleDisplayBlock(shortBlock, cut.state);
    EXPECT_EQ(shortBlock.displayMode, kDisplayBox);
    EXPECT_EQ(shortBlock.circleRadius, 0.01);
    EXPECT_EQ(colour(shortBlock.minColor), (std::vector<float>{1, 1, 1}));
}

TEST(ParticleNodeBlock, BothForms) {
    LineSaveState out;
    saveParticleNodeBlock(0.125f, out.state);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"VX_ParticleNode", "Epsilon 0.125000", "End"}));
    struct Case {
        std::vector<std::string> lines;
        float expected;
    };
    const Case cases[] = {
        {out.lines, 0.125f},
        {{"VX_ParticleNode", "Other 3", "Epsilon 0.2", "End"}, 0.2f},
        {{"VX_ParticleNode", "Epsilon nope", "End"}, 0.05f},
        {{"old", "0.75"}, 0.75f},
        {{"old"}, 0.05f},
        {{}, 0.05f},
    };
    for (const Case &c : cases) {
        // Reset for each case, so an expected 0.05 means that the loader left the variable alone.
        float epsilon = 0.05f;
        FullyTypedLoadState in(c.lines);
        loadParticleNodeBlock(epsilon, in.state);
        EXPECT_EQ(epsilon, c.expected) << (c.lines.empty() ? "" : c.lines.front());
    }
}

}  // namespace
}  // namespace kestrano::particle_tools

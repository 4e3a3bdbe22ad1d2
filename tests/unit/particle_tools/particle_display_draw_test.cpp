/*
 * Runs the display's drawing functions on particles held in memory and checks the exact calls that
 * reach the sink. Particles give a colour call followed by a point or circle each, and the
 * bounding box gives one colour and twelve lines. The colour cases work out the gradient by hand,
 * including values outside the range and a range of width 0.
 */
#include "particle_tools/particle_display_draw.h"

#include <gtest/gtest.h>

#include "memory_particles.h"

namespace kestrano::particle_tools {
namespace {

using testing::DrawCall;
using testing::MemoryParticle;
using testing::MemoryParticles;
using testing::RecordingSink;

// Red rises from 0 to 1, blue falls from 1 to 0 and green stays at 0.5. A factor f must therefore
// give the colour (f, 0.5, 1 − f), from which the factor can be read back directly.
ParticleDisplaySettings gradient(std::int32_t colorBy) {
    ParticleDisplaySettings s;
    s.colorBy = colorBy;
    s.minColor[0] = 0.0f, s.minColor[1] = 0.5f, s.minColor[2] = 1.0f;
    s.maxColor[0] = 1.0f, s.maxColor[1] = 0.5f, s.maxColor[2] = 0.0f;
    return s;
}

std::vector<double> rgb(const DrawCall &call) { return {call.values[0], call.values[1], call.values[2]}; }

TEST(ParticleDisplayDraw, ColourFollowsTheAttributeAlongTheUnclampedGradient) {
    ColorRanges ranges;
    // Each range is a start and a width, not two ends: speed runs from 1 to 5 and pressure from 10
    // to 20. Pressure 30 thus gives factor 2 and the colour (2, 0.5, −1), and pressure 5 gives
    // −0.5 and (−0.5, 0.5, 1.5), neither cut back to 0 to 1. Temperature has width 0, where the
    // factor must be 0 and not the result of a division.
    ranges.speed = {1.0f, 4.0f};
    ranges.pressure = {10.0f, 10.0f};
    ranges.temperature = {-5.0f, 0.0f};
    struct Case {
        const char *what;
        std::int32_t colorBy;
        MemoryParticle particle;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // speed √(9+16) = 5: factor (5 − 1) ÷ 4 = 1, the max colour
        {"velocity at the top", kColorByVelocity, {{0, 0, 0}, {3, 4, 0}, 0, 0}, {1.0, 0.5, 0.0}},
        {"velocity at a quarter", kColorByVelocity, {{0, 0, 0}, {0, 2, 0}, 0, 0}, {0.25, 0.5, 0.75}},
        {"pressure above the range", kColorByPressure, {{}, {}, 30.0f, 0}, {2.0, 0.5, -1.0}},
        {"pressure below the range", kColorByPressure, {{}, {}, 5.0f, 0}, {-0.5, 0.5, 1.5}},
        {"temperature with width 0", kColorByTemperature, {{}, {}, 0, 100.0f}, {0.0, 0.5, 1.0}},
        {"no colour", kColorByNone, {{}, {3, 4, 0}, 30.0f, 100.0f}, {0.0, 0.5, 1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryParticles values({c.particle});
        RecordingSink sink;
        drawParticles(gradient(c.colorBy), ranges, values, sink);
        // One colour and one shape for the single particle; the default display mode draws points.
        ASSERT_EQ(sink.calls.size(), 2u);
        EXPECT_EQ(sink.calls[0].kind, "color");
        const std::vector<double> got = rgb(sink.calls[0]);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(got[k], c.expected[k]);
        EXPECT_EQ(sink.calls[0].values[3], 1.0);
        EXPECT_EQ(sink.calls[1].kind, "point");
    }
}

TEST(ParticleDisplayDraw, EqualHeaderEndsKeepEveryParticleInMinColor) {
    // Without a header the widths are 0, so speeds 1 and 9 must both come out in the min colour.
    // Calls 0 and 2 are the colours, with a point after each.
    const ColorRanges ranges = colorRangesOf(nullptr);
    EXPECT_EQ(ranges.speed.width, 0.0f);
    EXPECT_EQ(ranges.pressure.width, 0.0f);
    MemoryParticles values({{{0, 0, 0}, {1, 0, 0}, 0, 0}, {{1, 0, 0}, {9, 0, 0}, 0, 0}});
    RecordingSink sink;
    drawParticles(gradient(kColorByVelocity), ranges, values, sink);
    ASSERT_EQ(sink.calls.size(), 4u);
    for (int i : {0, 2})
        EXPECT_EQ(rgb(sink.calls[i]), (std::vector<double>{0.0, 0.5, 1.0}));
}

TEST(ParticleDisplayDraw, PointsAndCirclesAtEachParticleInIndexOrder) {
    MemoryParticles values({{{1, 2, 3}, {}, 0, 0}, {{-4, 5.5f, 6}, {}, 0, 0}});
    ParticleDisplaySettings s;
    s.displayMode = kDisplayCircles;
    s.circleRadius = 0.25;
    RecordingSink sink;
    drawParticles(s, {}, values, sink);
    // The calls alternate between colour and circle, so the second particle's circle is call 3.
    ASSERT_EQ(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[1].kind, "circle");
    EXPECT_EQ(sink.calls[1].values, (std::vector<double>{1, 2, 3, 0.25}));
    EXPECT_EQ(sink.calls[3].values, (std::vector<double>{-4, 5.5, 6, 0.25}));
    EXPECT_EQ(sink.calls[2].values, (std::vector<double>{1, 1, 1, 1}));  // default MinColor, alpha 1
}

TEST(ParticleDisplayDraw, NothingForNoParticlesOrAnUnknownMode) {
    MemoryParticles empty({});
    // One sink serves all three drawings, so the single check at the end covers the empty set in
    // both functions and the unknown mode.
    RecordingSink sink;
    drawParticles(ParticleDisplaySettings{}, {}, empty, sink);
    drawBoundingBox(ParticleDisplaySettings{}, empty, sink);
    MemoryParticles one({{{1, 2, 3}, {}, 0, 0}});
    ParticleDisplaySettings unknown;
    unknown.displayMode = 7;
    drawParticles(unknown, {}, one, sink);
    EXPECT_TRUE(sink.calls.empty());
}

TEST(ParticleDisplayDraw, BoxEdgesInOrderAroundEveryParticle) {
    // No particle sits at a corner that holds all the extremes: the lowest x comes from the third,
    // the lowest y and z from the second and the highest y from the first. The box must run from
    // (−1, 3, −1) to (2, 5, 2), each axis taken separately.
    MemoryParticles values({{{0, 5, 1}, {}, 0, 0}, {{2, 3, -1}, {}, 0, 0}, {{-1, 4, 2}, {}, 0, 0}});
    ParticleDisplaySettings s;
    s.displayMode = kDisplayBox;
    s.minColor[0] = 0.25f;
    RecordingSink sink;
    drawBoundingBox(s, values, sink);
    ASSERT_EQ(sink.calls.size(), 13u);
    EXPECT_EQ(sink.calls[0].values, (std::vector<double>{0.25, 1, 1, 1}));
    // A to D go round the face at y = 3, and E to H lie above them at y = 5. The edges come as
    // four of the lower face, four of the upper face and then the four uprights, each starting at
    // the corner with the earlier letter.
    const double A[3] = {-1, 3, -1}, B[3] = {2, 3, -1}, C[3] = {2, 3, 2}, D[3] = {-1, 3, 2};
    const double E[3] = {-1, 5, -1}, F[3] = {2, 5, -1}, G[3] = {2, 5, 2}, H[3] = {-1, 5, 2};
    const double *order[12][2] = {{A, B}, {A, D}, {B, C}, {C, D}, {E, F}, {E, H},
                                  {F, G}, {G, H}, {A, E}, {B, F}, {C, G}, {D, H}};
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        // Call 0 is the colour, so edge k is call k + 1.
        const DrawCall &call = sink.calls[static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(call.kind, "line");
        EXPECT_EQ(call.values, (std::vector<double>{order[k][0][0], order[k][0][1], order[k][0][2], order[k][1][0],
                                                    order[k][1][1], order[k][1][2]}));
    }
}

TEST(ParticleDisplayDraw, OneParticleGivesAZeroSizeBox) {
    MemoryParticles values({{{1.5f, -2, 3}, {}, 0, 0}});
    RecordingSink sink;
    drawBoundingBox(ParticleDisplaySettings{}, values, sink);
    // Lowest and highest corner coincide, yet all twelve edges are still drawn, each starting and
    // ending at the particle.
    ASSERT_EQ(sink.calls.size(), 13u);
    for (std::size_t k = 1; k < 13; ++k)
        EXPECT_EQ(sink.calls[k].values, (std::vector<double>{1.5, -2, 3, 1.5, -2, 3}));
}

}  // namespace
}  // namespace kestrano::particle_tools

/*
 * Checks the particle lookup behind the node: given a spot, find the lowest-numbered particle
 * strictly closer than epsilon. The plain scan is pinned down first with small hand-made cases,
 * and then serves as the reference for the index, which must return the same particle for every
 * spot of a range of random and awkward layouts. An index is built once from positions, epsilon
 * and epsilon squared, and then queried. The table of node outputs is checked here too.
 */
#include "particle_tools/particle_spot_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "particle_tools/particle_node_outputs.h"
#include "particle_tools/particle_spot_match.h"

namespace kestrano::particle_tools {
namespace {

// Derives the squared epsilon from epsilon, so that the two arguments of the scan cannot disagree.
int scan(const std::vector<float> &positions, const float spot[3], float epsilon) {
    return firstMatchByScan(positions, spot, epsilon, epsilon * epsilon);
}

TEST(ParticleSpotMatch, FirstInIndexOrderStrictlyInsideEpsilon) {
    // Particle 0 is farther from the spot than particle 1, but comes first.
    const std::vector<float> positions = {0.04f, 0, 0, 0.01f, 0, 0, 0.5f, 0, 0};
    const float spot[3] = {0, 0, 0};
    // Distances are 0.04 and 0.01, both under 0.05, so the lower index wins over the nearer
    // particle.
    EXPECT_EQ(scan(positions, spot, 0.05f), 0);
    // Exactly epsilon away (0.5 − 0.25 is exact): no match.
    const float onTheEdge[3] = {0.75f, 0, 0};
    EXPECT_EQ(scan(positions, onTheEdge, 0.25f), -1);
    const float nearLast[3] = {0.55f, 0.01f, 0};
    // The offset from particle 2 is (0.05, 0.01), squared length 0.0026, under 0.1 squared, which
    // is 0.01.
    EXPECT_EQ(scan(positions, nearLast, 0.1f), 2);
}

TEST(ParticleSpotMatch, EpsilonZeroOrBelowMatchesNothing) {
    const std::vector<float> positions = {0, 0, 0, 1, 1, 1};
    const float onParticle[3] = {1, 1, 1};
    const float beside[3] = {0.99f, 0.99f, 0.99f};
    // Squaring hides the sign: -0.05 gives 0.0025, and a particle at distance 0 would pass a test
    // on the square alone. Epsilon itself must therefore be looked at too. NaN fails every ordered
    // comparison.
    for (float epsilon : {0.0f, -0.05f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(scan(positions, onParticle, epsilon), -1) << epsilon;
        EXPECT_EQ(scan(positions, beside, epsilon), -1) << epsilon;
        ParticleSpotIndex index;
        // Building with such an epsilon must leave an index that can still be queried.
        index.build(positions, epsilon, epsilon * epsilon);
        EXPECT_EQ(index.firstMatch(onParticle), -1) << epsilon;
    }
}

TEST(ParticleNodeOutputs, SeventeenInOrderWithTheirTypes) {
    const char *names[] = {"Position", "Velocity", "Force",       "Vorticity", "Normal",    "Neighbor",
                           "Texture",  "Info",     "Age",         "Isolation", "Viscosity", "Density",
                           "Pressure", "Mass",     "Temperature", "Id",        "State"};
    const int V = KH_CONNECTION_VECTOR, I = KH_CONNECTION_INTEGER, S = KH_CONNECTION_SCALAR;
    const int types[] = {V, V, V, V, V, I, V, I, S, S, S, S, S, S, S, I, I};
    ASSERT_EQ(kNodeOutputs.size(), 17u);
    for (std::size_t k = 0; k < 17; ++k) {
        EXPECT_STREQ(kNodeOutputs[k].name, names[k]);
        EXPECT_EQ(kNodeOutputs[k].connectionType, types[k]) << names[k];
    }
    // State travels over an integer connection although its form is a byte, so form and connection
    // type are checked separately.
    EXPECT_EQ(kNodeOutputs[16].form, OutputForm::Byte);
    EXPECT_EQ(kNodeOutputs[15].channel, particle_system::Channel::Id);
}

/// Particle layouts the index must answer exactly as the scan does.
struct Layout {
    const char *what;
    std::vector<float> positions;
    float epsilon;
    std::vector<std::array<float, 3>> spots;
};

// Makes n particles in a cube and spots of two kinds in turn: even ones near a random particle,
// odd ones anywhere in and slightly around the cube.
Layout randomLayout(const char *what, std::mt19937 &rng, int n, float extent, float epsilon, int spots) {
    Layout layout{what, {}, epsilon, {}};
    std::uniform_real_distribution<float> at(-extent, extent);
    // Up to 1.5 epsilon on each axis gives both hits and misses: the sphere fills about 4.19 of
    // the box's 27 cubic epsilons, roughly one in six.
    std::uniform_real_distribution<float> near(-1.5f * epsilon, 1.5f * epsilon);
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            layout.positions.push_back(at(rng));
    for (int k = 0; k < spots; ++k) {
        std::array<float, 3> s;
        // Without the check on n, the remainder below would divide by zero for an empty layout.
        if (k % 2 == 0 && n > 0) {
            const std::size_t i = static_cast<std::size_t>(rng() % static_cast<unsigned>(n));
            for (int a = 0; a < 3; ++a)
                s[a] = layout.positions[3 * i + a] + near(rng);
        } else {
            for (int a = 0; a < 3; ++a)
                s[a] = at(rng) * 1.2f;
        }
        layout.spots.push_back(s);
    }
    return layout;
}

TEST(ParticleSpotIndex, GivesTheScansParticleForEverySpot) {
    // The fixed seed makes runs repeatable. The layouts share one generator, so inserting one
    // changes those drawn after it.
    std::mt19937 rng(12345);
    std::vector<Layout> layouts;
    layouts.push_back(randomLayout("dense cube", rng, 5000, 1.0f, 0.05f, 4000));
    layouts.push_back(randomLayout("sparse cube", rng, 300, 10.0f, 0.05f, 2000));
    // The cube's diagonal is about 0.35, so a spot near it has all particles in reach and the
    // answer rests on index order alone.
    layouts.push_back(randomLayout("epsilon wider than the cloud", rng, 200, 0.1f, 1.0f, 1000));
    // Extent over epsilon is 1e45, beyond the range of float. The small offsets vanish in rounding
    // at this size, so spots near a particle fall exactly on it.
    layouts.push_back(randomLayout("tiny epsilon over a huge extent", rng, 2000, 1e30f, 1e-15f, 1000));
    layouts.push_back(randomLayout("huge extent, moderate epsilon", rng, 2000, 1e6f, 1e4f, 2000));

    // Many particles on top of each other and in a line: the lowest index must win.
    Layout stacked{"stacked and collinear", {}, 0.05f, {}};
    for (int i = 0; i < 500; ++i) {
        // Fifty places 0.01 apart, each taken by ten particles: 0, 50, 100 and so on share x = 0.
        const float x = static_cast<float>(i % 50) * 0.01f;
        stacked.positions.insert(stacked.positions.end(), {x, 0.0f, 0.0f});
    }
    for (int k = 0; k < 200; ++k)
        stacked.spots.push_back({static_cast<float>(k) * 0.0031f - 0.1f, 0.001f, 0.0f});
    layouts.push_back(stacked);

    // Spots exactly epsilon away along each axis, and just inside.
    Layout edges{"edges", {0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f}, 0.25f, {}};
    for (float d : {0.25f, -0.25f, std::nextafter(0.25f, 0.0f), -std::nextafter(0.25f, 0.0f)})
        for (int a = 0; a < 3; ++a) {
            std::array<float, 3> s = {0.5f, 0.5f, 0.5f};
            s[a] += d;
            edges.spots.push_back(s);
        }
    layouts.push_back(edges);

    // Positions that are not finite never match; spots that are not finite neither.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Only particles 2 and 3 are finite, and the finite spots 0.02 and 0.04 must both find
    // particle 2. Infinity minus infinity is NaN, which is not less than epsilon.
    Layout odd{"not finite", {inf, 0, 0, nan, 0, 0, 0, 0, 0, 0.01f, 0, 0}, 0.05f, {}};
    odd.spots = {{inf, 0, 0}, {nan, 0, 0}, {0.02f, 0, 0}, {-inf, -inf, -inf}, {0.04f, 0, 0}};
    layouts.push_back(odd);

    Layout none{"no particles", {}, 0.05f, {{0, 0, 0}}};
    layouts.push_back(none);

    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.what);
        const float squared = layout.epsilon * layout.epsilon;
        ParticleSpotIndex index;
        index.build(layout.positions, layout.epsilon, squared);
        int matched = 0;
        for (const auto &spot : layout.spots) {
            const int expected = firstMatchByScan(layout.positions, spot.data(), layout.epsilon, squared);
            ASSERT_EQ(index.firstMatch(spot.data()), expected) << spot[0] << " " << spot[1] << " " << spot[2];
            // Adds one for each spot that has a match.
            matched += expected >= 0;
        }
        // Each layout with particles near its spots must exercise matches, not only misses.
        if (layout.positions.size() > 6) {
            // Six floats are two particles, so the layouts "edges" and "no particles" are exempt.
            EXPECT_GT(matched, 0);
        }
    }
}

TEST(ParticleSpotIndex, KeepsThePositionsItWasBuiltFrom) {
    std::vector<float> positions = {1, 2, 3, 4, 5, 6};
    ParticleSpotIndex index;
    index.build(positions, 0.5f, 0.25f);
    // An index that only referred to the caller's vector would now see particle 1 at x = 100 and
    // find nothing near 4.1.
    positions[3] = 100;
    const float spot[3] = {4.1f, 5, 6};
    EXPECT_EQ(index.firstMatch(spot), 1);
    EXPECT_EQ(index.position(1)[0], 4.0f);
    EXPECT_EQ(index.particleCount(), 2u);
}

}  // namespace
}  // namespace kestrano::particle_tools

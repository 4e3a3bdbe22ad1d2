/*
 * Checks how the particles of a cached frame end up in a particle system. Small files of three
 * kinds (.bin, proxy and particle cache) are written to a temporary folder, read back as cached
 * frames and passed to applyFrame with an optional neighbour frame, a blend factor, attribute
 * settings and an item matrix. The results are then read from a MemoryOutput's rows. Several tests
 * apply more than one frame to the same output, because what it already holds decides whether
 * particles are reused, added or refilled.
 */
#include "particle_import/particle_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame_files.h"
#include "memory_output.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::particle_import {
namespace {

using namespace particle_system;

using testing::binParticle;
using testing::MemoryOutput;

// The first three of a cell's four numbers. Both lookups throw on a bad index, so a row or
// particle that was never added fails the test instead of reading stray memory.
std::array<float, 3> vec(const MemoryOutput &out, int row, int i) {
    const auto &f = out.rows.at(static_cast<std::size_t>(row)).values.at(static_cast<std::size_t>(i)).f;
    return {f[0], f[1], f[2]};
}
// Numbers are stored in the first component, so a scalar is read as the start of a vector.
float scalar(const MemoryOutput &out, int row, int i) { return vec(out, row, i)[0]; }
// Reads the integer member, which vector and scalar writes do not touch: a value sent through the
// wrong call shows up here as 0.
std::int32_t integer(const MemoryOutput &out, int row, int i) {
    return out.rows.at(static_cast<std::size_t>(row)).values.at(static_cast<std::size_t>(i)).i;
}

class ParticleEvaluation : public ::testing::Test {
protected:
    // Goes through a real file, so the tests also cover what the .bin format does to the fields.
    // The result is null when the file does not read back.
    std::unique_ptr<CachedFrame> bin(const std::string &name, const std::vector<sequence::ParticleRecord> &p) {
        EXPECT_TRUE(testing::writeBinFrame(folder.file(name), p));
        return testing::cachedFrame(0, folder.file(name));
    }
    testing::TempFolder folder;
    // Default settings, under which the file's attributes are written as they are.
    AttributeSettings keep;
    // The default matrix leaves positions as they are in the file.
    ItemMatrix identity;
};

TEST_F(ParticleEvaluation, BinFrameWritesEveryAttributeAndTheWorldPosition) {
    // The second id is 2^33 + 9. As 2^33 is a multiple of 2^32, its low 32 bits are 9, which is
    // what an integer row can hold.
    const auto frame = bin("f.bin", {binParticle(3, 1, 0, 0), binParticle((std::int64_t{1} << 33) + 9, 0, 2, 0)});
    // Item at (0, 5, 0), not rotated.
    const double p[3] = {0, 5, 0}, r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, f[3] = {0, 0, 1};
    MemoryOutput out;
    applyFrame(frame->frame(), nullptr, 0.0f, keep, ItemMatrix::fromAxes(p, r, u, f), out);
    ASSERT_EQ(out.count, 2);
    // The item's position is added to the file's: (1, 0, 0) + (0, 5, 0) = (1, 5, 0), and for the
    // second particle (0, 2, 0) + (0, 5, 0) = (0, 7, 0).
    EXPECT_EQ(vec(out, kRowPosition, 0), (std::array<float, 3>{1, 5, 0}));
    EXPECT_EQ(vec(out, kRowPosition, 1), (std::array<float, 3>{0, 7, 0}));
    // The helper derives its fields from its arguments, so calling it again with the same ones
    // gives the expected values.
    const sequence::ParticleRecord q = binParticle(3, 1, 0, 0);
    // Velocity takes no share of the item's position; (0, 5, 0) appears in the position row alone.
    EXPECT_EQ(vec(out, kRowVelocity, 0), (std::array<float, 3>{q.velocity[0], q.velocity[1], q.velocity[2]}));
    EXPECT_EQ(vec(out, kRowForce, 0)[2], q.force[2]);
    EXPECT_EQ(vec(out, kRowVorticity, 0)[0], q.vorticity[0]);
    EXPECT_EQ(vec(out, kRowNormal, 0)[1], q.normal[1]);
    EXPECT_EQ(vec(out, kRowTexture, 0)[2], q.texture[2]);
    EXPECT_EQ(integer(out, kRowNeighbors, 0), q.neighbors);
    EXPECT_EQ(integer(out, kRowInfo, 0), q.info);
    EXPECT_EQ(integer(out, kRowId, 0), 3);
    EXPECT_EQ(integer(out, kRowId, 1), 9);  // low 32 bits of a 64-bit id
    // Listed in the order of the rows from age to temperature, because the loop uses the row
    // number as the index into this array.
    const float scalars[] = {q.age, q.isolation, q.viscosity, q.density, q.pressure, q.mass, q.temperature};
    for (int row = kRowAge; row <= kRowTemperature; ++row)
        EXPECT_EQ(scalar(out, row, 0), scalars[row - kRowAge]);
    EXPECT_EQ(out.enabled, (std::vector<unsigned char>{1, 1}));
    // Particles of a .bin frame carry no colour, and the colour row must stay untouched instead of
    // being filled with zeros.
    EXPECT_FALSE(out.rows[kRowColor].values[0].written);
}

// Partners are found by id, not by position in the list. Id 1 goes from y = 0 towards y = 10, so a
// factor of 0.2 gives 2; pairing with the later duplicate at 99 would give 19.8. Id 2 goes from x
// = 10 towards 20 and lands on 12. The particles have a velocity of (1, 2, 3), which adds nothing
// once a partner is found.
TEST_F(ParticleEvaluation, DeformBlendsTowardsTheFirstParticleOfTheSameId) {
    const auto frame = bin("a.bin", {binParticle(1, 0, 0, 0), binParticle(2, 10, 0, 0)});
    // Other order, a duplicate of id 1 after the first match, and other attributes.
    const auto next = bin("b.bin", {binParticle(2, 20, 0, 0), binParticle(1, 0, 10, 0), binParticle(1, 99, 99, 99),
                                    binParticle(7, 0, 0, 0)});
    MemoryOutput out;
    applyFrame(frame->frame(), next.get(), 0.2f, keep, identity, out);
    EXPECT_EQ(vec(out, kRowPosition, 0), (std::array<float, 3>{0, 2, 0}));
    EXPECT_FLOAT_EQ(vec(out, kRowPosition, 1)[0], 12.0f);
    // Both have the same fields for the same id except position: blends leave them.
    EXPECT_FLOAT_EQ(scalar(out, kRowAge, 0), binParticle(1, 0, 0, 0).age);
    EXPECT_EQ(integer(out, kRowNeighbors, 1), binParticle(2, 0, 0, 0).neighbors);
}

// The neighbour differs by 10 in four fields and the factor is 0.5. Age and force move by 5, while
// the neighbour count and the info bits keep the frame's own values, since a value halfway between
// two sets of bits would mean nothing.
TEST_F(ParticleEvaluation, DeformBlendsScalarsButNotCountsBitsOrIds) {
    sequence::ParticleRecord a = binParticle(5, 0, 0, 0), b = binParticle(5, 0, 0, 0);
    b.age = a.age + 10;
    b.neighbors = a.neighbors + 10;
    b.info = static_cast<std::uint16_t>(a.info + 10);
    b.force[0] = a.force[0] + 10;
    const auto frame = bin("a.bin", {a});
    const auto next = bin("b.bin", {b});
    MemoryOutput out;
    applyFrame(frame->frame(), next.get(), 0.5f, keep, identity, out);
    EXPECT_FLOAT_EQ(scalar(out, kRowAge, 0), a.age + 5);
    EXPECT_FLOAT_EQ(vec(out, kRowForce, 0)[0], a.force[0] + 5);
    EXPECT_EQ(integer(out, kRowNeighbors, 0), a.neighbors);
    EXPECT_EQ(integer(out, kRowInfo, 0), a.info);
}

// The velocity is (1, 2, 3), so a factor of 0.5 moves a particle to (0.5, 1, 1.5). Whether a
// particle moves is decided one by one: its index must be beyond the neighbour's particle count,
// or there must be no neighbour at all.
TEST_F(ParticleEvaluation, BetweenFramesWithoutAUsableNeighbourParticlesMoveByVelocity) {
    // Particle 1 has no partner index in the short neighbour; particle 0's id is absent.
    const auto frame = bin("a.bin", {binParticle(1, 0, 0, 0, 1.0f), binParticle(2, 0, 0, 0, 1.0f)});
    const auto shortNext = bin("b.bin", {binParticle(9, 5, 5, 5)});
    // The last two fields are the expected positions of particles 0 and 1.
    struct Case {
        const char *label;
        const CachedFrame *neighbour;
        float x;
        std::array<float, 3> first, second;
    };
    const Case cases[] = {
        {"no neighbour", nullptr, 0.5f, {0.5f, 1, 1.5f}, {0.5f, 1, 1.5f}},
        {"no blend", nullptr, 0.0f, {0, 0, 0}, {0, 0, 0}},
        // Index 0 is usable but id 1 is absent: neither blended nor moved.
        {"short neighbour", shortNext.get(), 0.5f, {0, 0, 0}, {0.5f, 1, 1.5f}},
    };
    for (const Case &c : cases) {
        MemoryOutput out;
        applyFrame(frame->frame(), c.neighbour, c.x, keep, identity, out);
        EXPECT_EQ(vec(out, kRowPosition, 0), c.first) << c.label;
        EXPECT_EQ(vec(out, kRowPosition, 1), c.second) << c.label;
    }
}

// Each attribute has a mode, checked here on a vector, a number and an id alike.
TEST_F(ParticleEvaluation, AttributeRulesKeepAddZeroOrLeave) {
    const auto frame = bin("a.bin", {binParticle(4, 0, 0, 0)});
    const sequence::ParticleRecord q = binParticle(4, 0, 0, 0);
    struct Case {
        std::int32_t mode;
        bool written;
        std::array<float, 3> force;
        float mass;
        std::int32_t id;
    };
    // For id 4 the file holds a force of (4, 14, 24) and a mass of 9.5. Keep writes those. Add
    // writes the setting's value in their place and not a sum, so the mass becomes 7.5 and not 17.
    // No writes zeros, which still count as written. A mode outside the known ones, here 9, writes
    // nothing.
    const Case cases[] = {
        {kAttributeKeep, true, {q.force[0], q.force[1], q.force[2]}, q.mass, 4},
        {kAttributeAdd, true, {1, 2, 3}, 7.5f, 42},
        {kAttributeNo, true, {0, 0, 0}, 0.0f, 0},
        {9, false, {0, 0, 0}, 0.0f, 0},
    };
    for (const Case &c : cases) {
        AttributeSettings a;
        a.force = {c.mode, {1, 2, 3}};
        a.mass = {c.mode, 7.5f};
        a.id = {c.mode, 42};
        a.velocity.mode = kAttributeAdd;  // the rule changes only what is written...
        a.velocity.value[0] = 100;
        MemoryOutput out;
        // A factor of 1 without a neighbour moves the particle by its full velocity, which makes
        // the velocity used visible in the position.
        applyFrame(frame->frame(), nullptr, 1.0f, a, identity, out);
        EXPECT_EQ(out.rows[kRowForce].values[0].written, c.written) << c.mode;
        EXPECT_EQ(vec(out, kRowForce, 0), c.force) << c.mode;
        EXPECT_EQ(scalar(out, kRowMass, 0), c.mass) << c.mode;
        EXPECT_EQ(integer(out, kRowId, 0), c.id) << c.mode;
        // ...the move uses the file's velocity.
        EXPECT_FLOAT_EQ(vec(out, kRowPosition, 0)[0], q.velocity[0]) << c.mode;
    }
}

// A frame with fewer particles than the system holds clears it and adds all its particles again,
// since there is no call to remove single ones. A frame with more rewrites the existing particles
// and adds the difference.
TEST_F(ParticleEvaluation, FewerParticlesRefillMoreParticlesRewriteAndAdd) {
    std::vector<sequence::ParticleRecord> p1200, p1000, p800;
    for (int j = 0; j < 1200; ++j) {
        p1200.push_back(binParticle(j, 0, 0, 0));
        if (j < 1000)
            p1000.push_back(binParticle(j, 0, 0, 0));
        if (j < 800)
            p800.push_back(binParticle(j, 0, 0, 0));
    }
    const auto a = bin("a.bin", p1200), b = bin("b.bin", p1000), c = bin("c.bin", p800);
    MemoryOutput out;
    applyFrame(a->frame(), nullptr, 0, keep, identity, out);
    // Resets the counters, so that the figures below belong to the next call alone.
    out.clears = out.adds = 0;
    applyFrame(b->frame(), nullptr, 0, keep, identity, out);
    EXPECT_EQ(out.clears, 1);
    // 1200 are held and 1000 wanted: one clear, then 1000 adds.
    EXPECT_EQ(out.adds, 1000);
    // Brings the system down to 800 particles, the starting point for the growing case.
    applyFrame(c->frame(), nullptr, 0, keep, identity, out);
    out.clears = out.adds = 0;
    applyFrame(b->frame(), nullptr, 0, keep, identity, out);
    EXPECT_EQ(out.clears, 0);
    // 800 are held and 1000 wanted: the first 800 are rewritten in place and 200 are added.
    EXPECT_EQ(out.adds, 200);
    EXPECT_EQ(out.count, 1000);
    // No frame at all empties the system.
    applyFrame(nullptr, nullptr, 0, keep, identity, out);
    EXPECT_EQ(out.count, 0);
}

TEST_F(ParticleEvaluation, ASystemThatTakesPartOfAFrameIsEmptiedNeverLeftPartial) {
    std::vector<sequence::ParticleRecord> p5, p10;
    for (int j = 0; j < 10; ++j) {
        p10.push_back(binParticle(j, 0, 0, 0));
        if (j < 5)
            p5.push_back(binParticle(j, 0, 0, 0));
    }
    const auto five = bin("five.bin", p5), ten = bin("ten.bin", p10);
    // In the second row the system holds 5, takes 2 more and refuses the third at a capacity of 7.
    // In the third row, going from 10 to 5 clears first, takes 3 and refuses the fourth. In both,
    // the particles already taken are removed again and the call answers false.
    const struct {
        const char *label;
        const CachedFrame *shown;  // what the system holds first
        const CachedFrame *frame;
        int capacity;
        bool whole;
        int count;
    } cases[] = {
        {"room for all", five.get(), ten.get(), 10, true, 10},
        {"full while adding to the shown frame's", five.get(), ten.get(), 7, false, 0},
        {"full while refilling", ten.get(), five.get(), 3, false, 0},
        {"no room at all", nullptr, five.get(), 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        MemoryOutput out;
        if (c.shown) {
            ASSERT_TRUE(applyFrame(c.shown->frame(), nullptr, 0, keep, identity, out));
        }
        // Set after the first frame is shown, so the limit affects only the call under test.
        out.capacity = c.capacity;
        EXPECT_EQ(applyFrame(c.frame->frame(), nullptr, 0, keep, identity, out), c.whole);
        EXPECT_EQ(out.count, c.count);
        // The rows must be empty too, and not just the count reset.
        for (const MemoryOutput::Row &row : out.rows)
            EXPECT_EQ(row.values.size(), static_cast<std::size_t>(c.count)) << row.name;
    }
}

// The system already holds two particles, so both are rewritten in place. That shows which rows a
// proxy frame leaves alone.
TEST_F(ParticleEvaluation, ProxyFramesWriteOnlyPositionVelocityAndId) {
    auto particles = testing::proxyFixtureParticles(2);
    testing::writeBytes(folder.file("a.pxy"), testing::proxyFixtureFile(3.0f, 2, particles));
    // The neighbour lists the same ids in the other order, so pairing by index would blend the
    // wrong particles.
    std::swap(particles[0], particles[1]);
    particles[0].position[0] += 10;  // id 7001 moves by 10 in x
    testing::writeBytes(folder.file("b.pxy"), testing::proxyFixtureFile(3.0f, 2, particles));
    const auto frame = testing::cachedFrame(1, folder.file("a.pxy"));
    const auto next = testing::cachedFrame(1, folder.file("b.pxy"));
    ASSERT_TRUE(frame && next);

    MemoryOutput out;
    out.addParticle();
    out.addParticle();
    const float force[3] = {4, 5, 6};
    // Values put in beforehand, in rows that a proxy frame has no data for; they must survive the
    // call.
    out.writeVector(kRowForce, 1, force);
    out.writeScalar(kRowAge, 1, 9.0f);
    applyFrame(frame->frame(), next.get(), 0.5f, keep, identity, out);
    const sequence::ProxyParticle p1 = testing::proxyFixtureParticle(1);
    // Half of the 10 by which this id moves in the neighbour.
    EXPECT_FLOAT_EQ(vec(out, kRowPosition, 1)[0], p1.position[0] + 5);
    EXPECT_FLOAT_EQ(vec(out, kRowPosition, 0)[0], testing::proxyFixtureParticle(0).position[0]);
    EXPECT_EQ(integer(out, kRowId, 1), 7001);
    EXPECT_EQ(vec(out, kRowVelocity, 1)[2], p1.velocity[2]);
    // Reused particles keep what proxies do not carry.
    EXPECT_EQ(vec(out, kRowForce, 1), (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(scalar(out, kRowAge, 1), 9.0f);
    EXPECT_FALSE(out.rows[kRowNormal].values[1].written);
}

// Channels are matched to rows by name. "age" and "color" have fixed rows, so "curvature" is the
// one channel that needs a new row.
TEST_F(ParticleEvaluation, CacheFramesWriteChannelsByNameAndAddRowsOnce) {
    const std::vector<std::int32_t> ids = {20000001, 5};  // the first is not exact in a float
    testing::CacheFixture f = testing::standardCacheFixture(ids);
    f.channels.push_back(
        testing::cacheChannel("curvature", 9, testing::cacheElements<float>(std::vector<float>{1.5f, 2.5f})));
    f.channels.push_back(testing::cacheChannel("age", 9, testing::cacheElements<float>(std::vector<float>{3, 4})));
    f.channels.push_back(
        testing::cacheChannel("color", 11, testing::cacheElements<float>(std::vector<float>(8, 1.0f))));
    testing::writeBytes(folder.file("a.vpc"), testing::cacheFixtureFile(f));
    // The neighbour: same channels, ids swapped, age and curvature higher.
    testing::CacheFixture g = testing::standardCacheFixture({5, 20000001});
    g.channels.push_back(
        testing::cacheChannel("curvature", 9, testing::cacheElements<float>(std::vector<float>{12.5f, 11.5f})));
    g.channels.push_back(testing::cacheChannel("age", 9, testing::cacheElements<float>(std::vector<float>{14, 13})));
    testing::writeBytes(folder.file("b.vpc"), testing::cacheFixtureFile(g));
    const auto frame = testing::cachedFrame(5, folder.file("a.vpc"));
    const auto next = testing::cachedFrame(5, folder.file("b.vpc"));
    ASSERT_TRUE(frame && next);

    MemoryOutput out;
    AttributeSettings a;
    // The file's ages are 3 and 4; this mode must put zeros in the row, still marked as written.
    a.age.mode = kAttributeNo;
    applyFrame(frame->frame(), nullptr, 0.0f, a, identity, out);
    EXPECT_EQ(out.addedRows, 1);
    const MemoryOutput::Row *curvature = out.row("curvature");
    ASSERT_NE(curvature, nullptr);
    EXPECT_EQ(curvature->values[1].f[0], 2.5f);
    // Above 2^24 a float holds only even whole numbers in this range, so an id that passed through
    // a float would arrive as 20000000.
    EXPECT_EQ(integer(out, kRowId, 0), 20000001);
    EXPECT_FLOAT_EQ(vec(out, kRowPosition, 1)[0], 5.0f);
    EXPECT_FLOAT_EQ(vec(out, kRowPosition, 1)[2], 5.2f);
    EXPECT_EQ(vec(out, kRowVelocity, 1)[0], -5.0f);
    EXPECT_TRUE(out.rows[kRowAge].values[0].written);
    EXPECT_EQ(scalar(out, kRowAge, 0), 0.0f);
    EXPECT_FALSE(out.rows[kRowColor].values[0].written);

    // Blend: particle j pairs with the neighbour's particle of the same id.
    applyFrame(frame->frame(), next.get(), 0.5f, keep, identity, out);
    // The second frame finds the curvature row by name and adds no other.
    EXPECT_EQ(out.addedRows, 1);
    // Particle 0 has id 20000001, whose partner is second in the neighbour: 1.5 + 0.5 * 10 = 6.5.
    // By index the partner would be 12.5 and the result 7.
    EXPECT_FLOAT_EQ(out.row("curvature")->values[0].f[0], 1.5f + 0.5f * (11.5f - 1.5f));
    // Applied with the default settings this time, so the age is blended: id 5 goes from 4 towards
    // 14 and reaches 9.
    EXPECT_FLOAT_EQ(scalar(out, kRowAge, 1), 4 + 0.5f * (14 - 4));
    EXPECT_EQ(integer(out, kRowId, 0), 20000001);
}

// A channel named like an attribute but stored in another shape: vectors read
// from one number are zeros, numbers read from a vector are 0, whole numbers
// come from any type; "color" is never written, other names get a row.
TEST_F(ParticleEvaluation, CacheChannelsOfAnotherShapeWriteWhatTheirShapeReads) {
    using testing::cacheElements;
    struct Case {
        const char *label;
        const char *channel;
        std::uint32_t type;
        // The bytes of the channel's value for a single particle; they have to fit the type given
        // beside them.
        std::vector<unsigned char> element;
        bool written;
        std::array<float, 3> vector;  // a float row's values
        std::int32_t whole;           // an integer row's value
        bool integerRow;
    };
    // Rows with a fixed meaning read a channel by the row's own shape: a force stored as one
    // number 2.5 gives (0, 0, 0), not (2.5, 0, 0), and a pressure stored as (1, 2, 3) gives 0, not
    // 1. A name without a fixed row takes the channel's shape instead, so "spin" stored as 8 gives
    // (8, 0, 0). Two floats fill x and y and leave z at 0.
    const Case cases[] = {
        {"vector from one number",
         "force",
         9,
         cacheElements<float>(std::vector<float>{2.5f}),
         true,
         {0, 0, 0},
         0,
         false},
        {"vector from two floats",
         "texture",
         3,
         cacheElements<float>(std::vector<float>{1, 2}),
         true,
         {1, 2, 0},
         0,
         false},
        {"vector from doubles",
         "normal",
         2,
         cacheElements<double>(std::vector<double>{0.5, 1.5, 2.5}),
         true,
         {0.5f, 1.5f, 2.5f},
         0,
         false},
        {"number from a vector",
         "pressure",
         1,
         cacheElements<float>(std::vector<float>{1, 2, 3}),
         true,
         {0, 0, 0},
         0,
         false},
        {"number from a double",
         "temperature",
         10,
         cacheElements<double>(std::vector<double>{7.25}),
         true,
         {7.25f, 0, 0},
         0,
         false},
        {"count from an int",
         "neighbors",
         7,
         cacheElements<std::int32_t>(std::vector<std::int32_t>{42}),
         true,
         {},
         42,
         true},
        {"count from a float, truncated",
         "neighbors",
         9,
         cacheElements<float>(std::vector<float>{41.7f}),
         true,
         {},
         41,
         true},
        {"bits from a vector", "infobit", 1, cacheElements<float>(std::vector<float>{5, 6, 7}), true, {}, 0, true},
        {"velocity from one number",
         "velocity",
         9,
         cacheElements<float>(std::vector<float>{3}),
         true,
         {0, 0, 0},
         0,
         false},
        {"colour never written",
         "color",
         11,
         cacheElements<float>(std::vector<float>{1, 1, 1, 1}),
         false,
         {},
         0,
         false},
        {"another vector", "spin", 1, cacheElements<float>(std::vector<float>{4, 5, 6}), true, {4, 5, 6}, 0, false},
        {"another number", "spin", 9, cacheElements<float>(std::vector<float>{8}), true, {8, 0, 0}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        testing::CacheFixture f;
        f.count = 1;
        // A sound id channel accompanies each odd one, so the test can check that the odd shape
        // does not disturb the other rows.
        f.channels.push_back(testing::cacheChannel("id", 7, cacheElements<std::int32_t>(std::vector<std::int32_t>{3})));
        f.channels.push_back(testing::cacheChannel(c.channel, c.type, c.element));
        testing::writeBytes(folder.file("shape.vpc"), testing::cacheFixtureFile(f));
        const auto frame = testing::cachedFrame(5, folder.file("shape.vpc"));
        ASSERT_TRUE(frame && frame->frame());
        MemoryOutput out;
        applyFrame(frame->frame(), nullptr, 0.0f, keep, identity, out);
        ASSERT_EQ(out.count, 1);
        const MemoryOutput::Row *row = out.row(c.channel);
        // Holds for the colour row as well: it is a fixed row, so it exists with one cell although
        // nothing is written to it.
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->values.size(), 1u);
        EXPECT_EQ(row->values[0].written, c.written);
        // Integer rows are checked through i and float rows through f. The colour row needs no
        // further check once it is known to be unwritten.
        if (c.integerRow) {
            EXPECT_EQ(row->values[0].i, c.whole);
        } else if (c.written) {
            EXPECT_EQ((std::array<float, 3>{row->values[0].f[0], row->values[0].f[1], row->values[0].f[2]}), c.vector);
        }
        EXPECT_EQ(integer(out, kRowId, 0), 3);
        EXPECT_EQ(vec(out, kRowPosition, 0), (std::array<float, 3>{0, 0, 0})) << "no position channel";
    }
}

// A .bin frame gets a proxy frame as its neighbour. Had the proxy been used, its particle at index
// 0 would have made this one blend or stay where it was, as with the short neighbour above.
// Instead it moves by its full velocity, 1 * (1, 2, 3), as if no neighbour had been given.
TEST_F(ParticleEvaluation, ANeighbourOfAnotherTypeCountsAsNone) {
    const auto frame = bin("a.bin", {binParticle(7000, 0, 0, 0, 1.0f)});
    testing::writeBytes(folder.file("b.pxy"), testing::proxyFixtureFile(3.0f, 1, testing::proxyFixtureParticles(1)));
    const auto proxy = testing::cachedFrame(1, folder.file("b.pxy"));
    MemoryOutput out;
    applyFrame(frame->frame(), proxy.get(), 1.0f, keep, identity, out);
    EXPECT_EQ(vec(out, kRowPosition, 0), (std::array<float, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace kestrano::particle_import

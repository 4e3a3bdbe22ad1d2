#include "particle_import/blocked_gather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>

#include "frame_files.h"
#include "memory_output.h"
#include "particle_import/neighbour_index.h"
#include "particle_import/particle_evaluation.h"
#include "tests/support/temp_folder.h"

namespace kestrano::particle_import {
namespace {

using namespace particle_system;

// Every blended field different, so that a field read from the wrong place shows.
sequence::ParticleRecord randomParticle(std::int64_t id, std::mt19937 &random) {
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    sequence::ParticleRecord r = testing::binParticle(id, value(random), value(random), value(random));
    for (float *field : {r.velocity, r.force, r.vorticity, r.normal, r.texture})
        for (int k = 0; k < 3; ++k)
            field[k] = value(random);
    for (float *field : {&r.age, &r.isolation, &r.viscosity, &r.density, &r.pressure, &r.mass, &r.temperature})
        *field = value(random);
    return r;
}

/// A frame of `count` particles and a shuffled neighbour in which some ids
/// are missing and others appear more than once, each copy different.
struct ShuffledPair {
    std::vector<sequence::ParticleRecord> frame, neighbour;
};

ShuffledPair shuffledPair(int count, unsigned seed) {
    std::mt19937 random(seed);
    ShuffledPair p;
    for (int j = 0; j < count; ++j)
        p.frame.push_back(randomParticle(j % (count - 3), random));  // duplicates here too
    for (int j = 0; j < count; ++j) {
        if (j % 7 == 3)
            continue;  // missing ids
        p.neighbour.push_back(randomParticle(j, random));
        if (j % 5 == 1)
            p.neighbour.push_back(randomParticle(j, random));  // later duplicates lose
    }
    std::shuffle(p.neighbour.begin(), p.neighbour.end(), random);
    return p;
}

bool sameBits(const BlendedFields &a, const BlendedFields &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(BlockedGather, FieldsFollowTheBlendOrder) {
    std::mt19937 random(3);
    const sequence::ParticleRecord r = randomParticle(1, random);
    const float expected[25] = {r.position[0],  r.position[1],  r.position[2], r.velocity[0], r.velocity[1],
                                r.velocity[2],  r.force[0],     r.force[1],    r.force[2],    r.vorticity[0],
                                r.vorticity[1], r.vorticity[2], r.normal[0],   r.normal[1],   r.normal[2],
                                r.texture[0],   r.texture[1],   r.texture[2],  r.age,         r.isolation,
                                r.viscosity,    r.density,      r.pressure,    r.mass,        r.temperature};
    EXPECT_EQ(std::memcmp(blendedFieldsOf(r).values, expected, sizeof expected), 0);
}

// The blocked passes must hand back exactly the partner a direct read gives,
// whatever the block size, the order of the questions or the pairs' gaps.
TEST(BlockedGather, GivesTheDirectReadsPartnerBitForBit) {
    testing::TempFolder folder;
    const ShuffledPair p = shuffledPair(500, 5);
    ASSERT_TRUE(testing::writeBinFrame(folder.file("n.bin"), p.neighbour));
    const auto neighbour = testing::cachedFrame(0, folder.file("n.bin"));
    ASSERT_TRUE(neighbour);
    const NeighbourIndex index(neighbour->frame());
    std::vector<std::int32_t> pairs;
    for (const sequence::ParticleRecord &r : p.frame)
        pairs.push_back(index.find(r.id));
    pairs.push_back(static_cast<std::int32_t>(p.neighbour.size()));  // outside the frame: no partner
    ASSERT_NE(std::count(pairs.begin(), pairs.end(), -1), 0);

    const std::vector<sequence::ParticleRecord> &records = neighbour->frame()->particleBin()->particles;
    for (const int shift : {0, 2, 5, BlockedGather::kDefaultBlockShift}) {
        SCOPED_TRACE(shift);
        BlockedGather gather(pairs, records.data(), records.size(), shift);
        std::vector<std::int32_t> order(pairs.size());
        for (std::size_t j = 0; j < order.size(); ++j)
            order[j] = static_cast<std::int32_t>(j);
        std::vector<std::int32_t> backwards(order.rbegin(), order.rend());
        for (const std::vector<std::int32_t> *asked : {&order, &backwards}) {
            for (const std::int32_t j : *asked) {
                const std::int32_t k = pairs[static_cast<std::size_t>(j)];
                const BlendedFields *got = gather.find(j);
                if (k < 0 || static_cast<std::size_t>(k) >= records.size()) {
                    EXPECT_EQ(got, nullptr) << j;
                    continue;
                }
                ASSERT_NE(got, nullptr) << j;
                EXPECT_TRUE(sameBits(*got, blendedFieldsOf(records[static_cast<std::size_t>(k)]))) << j;
            }
        }
        EXPECT_EQ(gather.find(-1), nullptr);
        EXPECT_EQ(gather.find(static_cast<std::int32_t>(pairs.size())), nullptr);
    }
}

// A neighbour past the size at which apply gathers in blocks: the output must
// be bit for bit the direct blend towards the first particle of each id, and
// particles whose id is absent must be left as they are.
TEST(BlockedGather, ApplyOfALargeShuffledNeighbourMatchesTheDirectBlend) {
    testing::TempFolder folder;
    const int count = 80'000;  // 9.6 MB of neighbour records
    const ShuffledPair p = shuffledPair(count, 9);
    ASSERT_TRUE(testing::writeBinFrame(folder.file("a.bin"), p.frame));
    ASSERT_TRUE(testing::writeBinFrame(folder.file("b.bin"), p.neighbour));
    const auto frame = testing::cachedFrame(0, folder.file("a.bin"));
    const auto neighbour = testing::cachedFrame(0, folder.file("b.bin"));
    ASSERT_TRUE(frame && neighbour);

    std::unordered_map<std::int64_t, const sequence::ParticleRecord *> first;
    for (const sequence::ParticleRecord &r : p.neighbour)
        first.emplace(r.id, &r);  // keeps the first
    const float x = 0.3f;
    const auto lerp = [x](float a, float b) { return a + (b - a) * x; };

    testing::MemoryOutput out;
    const AttributeSettings keep;
    const ItemMatrix identity;
    applyFrame(frame->frame(), neighbour.get(), x, keep, identity, out);
    ASSERT_EQ(out.count, count);
    int paired = 0;
    for (int i = 0; i < count; ++i) {
        sequence::ParticleRecord e = p.frame[static_cast<std::size_t>(i)];
        const auto q = first.find(e.id);
        if (q != first.end()) {
            ++paired;
            float *to[] = {e.position, e.velocity, e.force, e.vorticity, e.normal, e.texture};
            const float *from[] = {q->second->position,  q->second->velocity, q->second->force,
                                   q->second->vorticity, q->second->normal,   q->second->texture};
            for (int f = 0; f < 6; ++f)
                for (int k = 0; k < 3; ++k)
                    to[f][k] = lerp(to[f][k], from[f][k]);
            float *scalarTo[] = {&e.age, &e.isolation, &e.viscosity, &e.density, &e.pressure, &e.mass, &e.temperature};
            const float scalarFrom[] = {q->second->age,        q->second->isolation, q->second->viscosity,
                                        q->second->density,    q->second->pressure,  q->second->mass,
                                        q->second->temperature};
            for (int f = 0; f < 7; ++f)
                *scalarTo[f] = lerp(*scalarTo[f], scalarFrom[f]);
        }  // an absent id within the neighbour's count is left as it is
        const struct {
            int row;
            const float *v;
        } vectors[] = {{kRowPosition, e.position},   {kRowVelocity, e.velocity}, {kRowForce, e.force},
                       {kRowVorticity, e.vorticity}, {kRowNormal, e.normal},     {kRowTexture, e.texture}};
        for (const auto &v : vectors)
            ASSERT_EQ(std::memcmp(out.at(v.row, i).f.data(), v.v, 3 * sizeof(float)), 0)
                << "row " << v.row << " particle " << i;
        const float scalars[] = {e.age, e.isolation, e.viscosity, e.density, e.pressure, e.mass, e.temperature};
        for (int row = kRowAge; row <= kRowTemperature; ++row)
            ASSERT_EQ(std::memcmp(&out.at(row, i).f[0], &scalars[row - kRowAge], sizeof(float)), 0)
                << "row " << row << " particle " << i;
        ASSERT_EQ(out.at(kRowNeighbors, i).i, e.neighbors) << i;
        ASSERT_EQ(out.at(kRowId, i).i, static_cast<std::int32_t>(e.id)) << i;
    }
    ASSERT_GE(p.neighbour.size(), p.frame.size());
    // Both paired and unpaired particles were seen.
    EXPECT_GT(paired, count / 2);
    EXPECT_LT(paired, count);
}

}  // namespace
// Every value apply wrote, bit for bit.
bool sameOutput(const testing::MemoryOutput &a, const testing::MemoryOutput &b) {
    if (a.count != b.count || a.rows.size() != b.rows.size() || a.enabled != b.enabled)
        return false;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const auto &x = a.rows[r].values, &y = b.rows[r].values;
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::memcmp(x[i].f.data(), y[i].f.data(), sizeof x[i].f) != 0 || x[i].i != y[i].i ||
                x[i].written != y[i].written)
                return false;
    }
    return true;
}

// The pairing a neighbour keeps for the frame it was made with serves every
// later pass over the same two frames, and never another frame: each pass
// must write what a pass against a neighbour that has kept nothing writes.
TEST(BlockedGather, PassesOverTheSameFramesBlendAsAFirstPassDoes) {
    struct Case {
        const char *name;
        int count;  // 80,000 gathers in blocks; 500 reads partners directly
    };
    const Case cases[] = {{"gathered in blocks", 80'000}, {"read directly", 500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        const ShuffledPair p = shuffledPair(c.count, 21);
        std::vector<sequence::ParticleRecord> reordered = p.frame;
        std::shuffle(reordered.begin(), reordered.end(), std::mt19937(5));
        ASSERT_TRUE(testing::writeBinFrame(folder.file("a.bin"), p.frame));
        ASSERT_TRUE(testing::writeBinFrame(folder.file("b.bin"), p.neighbour));
        ASSERT_TRUE(testing::writeBinFrame(folder.file("c.bin"), reordered));
        const auto neighbour = testing::cachedFrame(0, folder.file("b.bin"));
        ASSERT_TRUE(neighbour);
        const AttributeSettings keep;
        const ItemMatrix identity;

        const struct {
            const char *frame;
            float x;
        } passes[] = {{"a.bin", 0.25f}, {"a.bin", 0.75f}, {"c.bin", 0.5f}, {"a.bin", 0.5f}, {"c.bin", 0.1f}};
        for (const auto &pass : passes) {
            SCOPED_TRACE(std::string(pass.frame) + " at " + std::to_string(pass.x));
            // A frame loaded afresh for each pass, as after scrubbing away and
            // back; it may well take the memory of the one before.
            const auto frame = testing::cachedFrame(0, folder.file(pass.frame));
            const auto fresh = testing::cachedFrame(0, folder.file("b.bin"));
            ASSERT_TRUE(frame && fresh);
            testing::MemoryOutput kept, first;
            applyFrame(frame->frame(), neighbour.get(), pass.x, keep, identity, kept);
            applyFrame(frame->frame(), neighbour.get(), pass.x, keep, identity, kept);  // a second sub-frame pass
            applyFrame(frame->frame(), fresh.get(), pass.x, keep, identity, first);
            ASSERT_EQ(kept.count, c.count);
            EXPECT_TRUE(sameOutput(kept, first));
        }
    }
}

}  // namespace kestrano::particle_import

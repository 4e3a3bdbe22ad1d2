/*
 * Checks that calculateAttributeStats, reading a numbered sequence of particle files, gives the
 * same ranges bit for bit as two reference folds. Each case writes random frames to a temporary
 * folder, some of them missing, damaged or cut short, and runs the three folds from the same
 * starting values. recordFold feeds the records to the library's accumulator, while plainFold does
 * its own comparisons, so a mistake in the accumulator cannot hide by appearing on both sides.
 */
#include "particle_tools/particle_attribute_stats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/file_bytes.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"
#include "tests/support/temp_folder.h"

namespace kestrano::particle_tools {
namespace {

using sequence::ParticleRecord;

// Mostly ordinary values, with the odd NaN, infinity, signed zero and
// arbitrary bit pattern that a damaged or unusual file may hold.
float randomFloat(std::mt19937 &random) {
    // Four of the sixteen picks give unusual values, so about three floats in four are ordinary.
    // Pick 3 can produce any bit pattern, including further NaNs.
    const std::uint32_t pick = random() % 16;
    switch (pick) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return -std::numeric_limits<float>::infinity();
    case 2: return -0.0f;
    case 3: return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    default: return std::uniform_real_distribution<float>(-50.0f, 50.0f)(random);
    }
}

ParticleRecord randomParticle(std::mt19937 &random, std::int64_t id) {
    ParticleRecord r;
    for (float *triple : {r.position, r.velocity, r.force, r.vorticity, r.normal, r.texture})
        for (int k = 0; k < 3; ++k)
            triple[k] = randomFloat(random);
    // The cast keeps all 32 bits, so negative neighbour counts occur too and the integer range is
    // tested below zero.
    r.neighbors = static_cast<std::int32_t>(random());
    r.info = static_cast<std::uint16_t>(random());
    for (float *f : {&r.age, &r.isolation, &r.viscosity, &r.density, &r.pressure, &r.mass, &r.temperature})
        *f = randomFloat(random);
    r.id = id;
    return r;
}

// The statistics as a fold over the records the reader builds.
ParticleAttributeStats recordFold(const std::vector<std::string> &paths, const ParticleAttributeStats &start,
                                  int &framesRead) {
    ParticleAttributeStats folded = start;
    AttributeAccumulator accumulator(folded);
    // A frame counts once it has been read, before its particles are looked at, so the count does
    // not depend on how many it holds.
    framesRead = 0;
    for (const std::string &path : paths) {
        const auto frame = sequence::readParticleBin(path, 100);
        if (!frame)
            continue;
        ++framesRead;
        for (const ParticleRecord &r : frame->particles)
            accumulator.add(r);
    }
    // With no particle seen, the caller's statistics come back untouched instead of a range that
    // was never filled.
    return accumulator.sawAny() ? folded : start;
}

// The statistics spelled out record by record, each length taken as it
// comes: what the folds must give whatever way they take.
template <typename T>
void plainWiden(T &min, T &max, T value, bool first) {
    // The first value replaces both ends, so older statistics do not leak in: a held maximum of
    // 12.5 followed by values 3 and 7 gives 3 to 7. Comparisons with NaN are false, so a NaN that
    // comes first stays and a later one is ignored. Of 0.0 and -0.0, the one met first is kept.
    if (first || value < min)
        min = value;
    if (first || value > max)
        max = value;
}

// Lengths are ranged per vector, not taken from the corners of the box. For (3,0,0) and (0,4,0)
// the length range is 3 to 4, though the maximum corner (3,4,0) has length 5.
void plainWiden(VectorRange &range, const float v[3], bool first) {
    for (int axis = 0; axis < 3; ++axis)
        plainWiden(range.min[axis], range.max[axis], v[axis], first);
    plainWiden(range.lengthMin, range.lengthMax, vectorLength(v), first);
}

ParticleAttributeStats plainFold(const std::vector<std::string> &paths, const ParticleAttributeStats &start) {
    ParticleAttributeStats s = start;
    // Spans all the frames, not each one, so a later frame widens the range instead of restarting
    // it.
    bool first = true;
    for (const std::string &path : paths) {
        const auto frame = sequence::readParticleBin(path, 100);
        if (!frame)
            continue;
        for (const ParticleRecord &r : frame->particles) {
            plainWiden(s.velocity, r.velocity, first);
            plainWiden(s.force, r.force, first);
            plainWiden(s.vorticity, r.vorticity, first);
            plainWiden(s.neighbors.min, s.neighbors.max, r.neighbors, first);
            // The pairs carry pointers, so the widening reaches s even though each pair is a copy.
            // Only the first spells out std::pair, which is enough to fix the type of the list.
            for (auto [range, value] : {std::pair{&s.age, r.age},
                                        {&s.viscosity, r.viscosity},
                                        {&s.density, r.density},
                                        {&s.pressure, r.pressure},
                                        {&s.mass, r.mass},
                                        {&s.temperature, r.temperature}})
                plainWiden(range->min, range->max, value, first);
            // Cleared only after every range has taken its first value from this record.
            first = false;
        }
    }
    return s;
}

bool sameBits(const ParticleAttributeStats &a, const ParticleAttributeStats &b) {
    // Comparing with == would reject two equal NaNs and accept 0.0 for -0.0; comparing bytes does
    // neither.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AttributeStats, FoldFromTheBytesMatchesTheFoldOverReadRecordsBitForBit) {
    struct Case {
        const char *name;
        std::int16_t version;
        std::vector<int> counts;  // per frame; -1: no frame file, -2: not a particle frame
        std::size_t cutBytes;     // taken off the end of the last frame
    };
    const Case cases[] = {
        {"one particle", 9, {1}, 0},
        {"several frames", 9, {40, 3, 25}, 0},
        {"eight-byte ids", 12, {30, 30}, 0},
        {"across windows", 12, {9000, 5000}, 0},
        {"cut inside a record", 9, {20, 20}, 50},
        {"cut inside an eight-byte id", 12, {20, 7}, 4},
        {"missing and damaged frames skipped", 9, {10, -1, -2, 12}, 0},
        {"no particles at all", 9, {0, -1}, 0},
    };
    // A fixed seed makes a failure repeatable. The generator runs on through the cases, so
    // changing one case also changes the data of those after it.
    std::mt19937 random(20261225);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        std::vector<std::string> paths;
        for (std::size_t f = 0; f < c.counts.size(); ++f) {
            const std::string path = folder.file("fluid000" + std::to_string(f + 1) + ".bin");
            // The path is listed even when no file is written, so the reference folds meet the
            // same gap in the numbering as the sequence does.
            paths.push_back(path);
            const int count = c.counts[f];
            if (count == -1)
                continue;
            if (count == -2) {
                folder.write("fluid000" + std::to_string(f + 1) + ".bin", "no particle frame here");
                continue;
            }
            sequence::ParticleBinFrame frame;
            frame.header.identifier = sequence::kParticleBinMagic;
            frame.header.version = c.version;
            // The header keeps this count after the cut below, so a cut file promises more than it
            // holds.
            frame.header.count = count;
            for (int j = 0; j < count; ++j)
                frame.particles.push_back(randomParticle(random, j));
            ASSERT_TRUE(sequence::writeParticleBin(path, frame).ok());
            if (f + 1 == c.counts.size() && c.cutBytes > 0) {
                auto read = core::readWholeFile(path);
                ASSERT_TRUE(read);
                std::vector<unsigned char> bytes = std::move(read).value();
                // Past the trailer, into the last record.
                bytes.resize(sequence::kParticleBinHeaderSize +
                             static_cast<std::size_t>(count) * sequence::particleBinRecordSize(c.version) - c.cutBytes);
                // With a cut of 4, the last of the seven records loses its final four bytes while
                // the six before it stay whole.
                ASSERT_TRUE(core::writeWholeFile(path, bytes));
            }
        }
        sequence::SequenceDescriptor d{};
        d.Type = 0;
        // The first path, a padding of 4 and the range from 1 to the number of counts describe the
        // names built above. These fields are set before the path is split.
        d.File.assign(paths.front());
        d.Padding = 4;
        sequence::splitSequencePath(d);

        // Statistics held from before must survive a range without particles.
        ParticleAttributeStats start;
        // In the case without particles this 12.5 must still be there afterwards; in the others
        // the first particle read replaces it.
        start.density.max = 12.5f;
        int expectedFrames = 0;
        const ParticleAttributeStats expected = recordFold(paths, start, expectedFrames);
        ParticleAttributeStats stats = start;
        const int frames = calculateAttributeStats(d, 1, static_cast<std::int32_t>(c.counts.size()), stats);
        EXPECT_EQ(frames, expectedFrames);
        EXPECT_TRUE(sameBits(stats, expected));
        EXPECT_TRUE(sameBits(stats, plainFold(paths, start)));
    }
}

}  // namespace
}  // namespace kestrano::particle_tools

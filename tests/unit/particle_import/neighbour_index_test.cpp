/*
 * Checks that an id lookup built over one frame gives the same particle as a search from the
 * front. Random ids are written to three kinds of frame file, each is loaded through cachedFrame,
 * and the index and sequence::findParticleIdentifier are asked the same questions. The last test
 * covers a frame without ids and a null frame, which both answer -1.
 */
#include "particle_import/neighbour_index.h"

#include <gtest/gtest.h>

#include <random>

#include "frame_files.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::particle_import {
namespace {

// The index must answer exactly what a first-match linear search answers,
// duplicates and absent ids included.
TEST(NeighbourIndex, AgreesWithTheFirstMatchSearchOnEveryType) {
    // A dense run of ids and one spread far apart take the two ways of indexing.
    for (const std::int64_t spread : {std::int64_t{1}, std::int64_t{1000003}}) {
        SCOPED_TRACE(spread);
        testing::TempFolder folder;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, 60);  // few distinct ids: many duplicates
        std::vector<sequence::ParticleRecord> bin;
        std::vector<sequence::ProxyParticle> proxy;
        std::vector<std::int32_t> cacheIds;
        for (int j = 0; j < 300; ++j) {
            // The pick gives -5 to 55 before scaling, so the largest id is 55 * 1000003 =
            // 55000165, well inside 32 bits.
            const auto id = static_cast<std::int32_t>((pick(random) - 5) * spread);  // negative ids, -1 among them
            bin.push_back(testing::binParticle(id, static_cast<float>(j), 0, 0));
            sequence::ProxyParticle p;
            p.id = id;
            proxy.push_back(p);
            cacheIds.push_back(id);
        }
        ASSERT_TRUE(testing::writeBinFrame(folder.file("a.bin"), bin));
        testing::writeBytes(folder.file("a.pxy"), testing::proxyFixtureFile(3.0f, 300, proxy));
        testing::writeBytes(folder.file("a.vpc"), testing::cacheFixtureFile(testing::standardCacheFixture(cacheIds)));
        const struct {
            std::int32_t type;
            const char *file;
        } frames[] = {{0, "a.bin"}, {1, "a.pxy"}, {5, "a.vpc"}};
        for (const auto &f : frames) {
            const auto frame = testing::cachedFrame(f.type, folder.file(f.file));
            ASSERT_NE(frame, nullptr) << f.file;
            const NeighbourIndex index(frame->frame());
            // The range passes both ends of the stored -5 to 55, so ids below the smallest and
            // above the largest are asked for too.
            for (std::int64_t n = -10; n <= 70; ++n) {
                const auto id = static_cast<std::int32_t>(n * spread);
                EXPECT_EQ(index.find(id), sequence::findParticleIdentifier(frame->frame(), id))
                    << f.file << " id " << id;
                // With the wide spread, id + 1 falls between two possible ids and must be absent;
                // with spread 1 it is the next id.
                EXPECT_EQ(index.find(id + 1), sequence::findParticleIdentifier(frame->frame(), id + 1)) << f.file;
            }
        }
    }
}

TEST(NeighbourIndex, FramesWithoutIdsFindNothing) {
    testing::TempFolder folder;
    testing::CacheFixture noIds;
    noIds.count = 2;
    // Six floats are three components for each of the two particles.
    noIds.channels.push_back(
        testing::cacheChannel("position", 1, testing::cacheElements<float>(std::vector<float>(6, 1.0f))));
    testing::writeBytes(folder.file("n.vpc"), testing::cacheFixtureFile(noIds));
    const auto frame = testing::cachedFrame(5, folder.file("n.vpc"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(NeighbourIndex(frame->frame()).find(0), -1);
    EXPECT_EQ(NeighbourIndex(nullptr).find(0), -1);
}

}  // namespace
}  // namespace kestrano::particle_import

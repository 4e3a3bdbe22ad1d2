/*
 * Checks loading one frame file into a handle and asking that handle about its particles. Helpers
 * write fixture files into a temporary folder, and `load` passes a type number, a path and a level
 * of detail to `loadFrameHandle`, which yields either a handle or a fault with a status. The tests
 * then use the free functions for the kept count, the identifier at an index and the index of an
 * identifier. These indices count the particles kept after thinning, and -1 stands for no answer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/read_result.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_handle.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sequence {
namespace {

using testing::TempFolder;

std::string writeBytes(const TempFolder &folder, const char *name, const std::vector<unsigned char> &bytes) {
    // The view is given its length because binary frames contain zero bytes, which would cut a
    // plain C string short.
    return folder.write(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// A version-12 .bin frame of `n` fixture particles.
std::string binFrame(const TempFolder &folder, int n) {
    testing::BinFixtureHeader h;
    h.version = 12;
    h.count = n;
    return writeBytes(folder, "frame.bin", testing::fixtureFile(h, n));
}

std::string proxyFrame(const TempFolder &folder, int n) {
    return writeBytes(folder, "frame.pxy", testing::proxyFixtureFile(3.0f, n, testing::proxyFixtureParticles(n)));
}

// The file name is fixed, so a second cache frame in the same folder goes to the same path.
// Dropping the id relies on the id channel being the last one in the standard fixture.
std::string cacheFrame(const TempFolder &folder, const std::vector<std::int32_t> &ids, bool withId = true) {
    auto f = testing::standardCacheFixture(ids);
    if (!withId)
        f.channels.pop_back();
    return writeBytes(folder, "frame.vpc", testing::cacheFixtureFile(f));
}

// Every load goes through the format table.
core::ReadResult<std::unique_ptr<FrameHandle>> load(std::int32_t type, const std::string &path,
                                                    std::int32_t lod = 100) {
    return loadFrameHandle(type, path, lod);
}

// One handle holds one kind of frame, so the accessor matching its type is non-null and the other
// two are null. At level 50, three of the six particles remain for each format.
TEST(FrameHandle, EachParticleTypeLoadsThroughItsReader) {
    TempFolder folder;
    struct Case {
        std::int32_t type;
        std::string path;
    };
    const Case cases[] = {
        {ParticleBin, binFrame(folder, 6)},
        {ParticleProxy, proxyFrame(folder, 6)},
        {ParticleCache, cacheFrame(folder, testing::sequentialIds(6))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto handle = load(c.type, c.path, 50);
        ASSERT_TRUE(handle) << handle.fault().describe();
        const FrameHandle &h = **handle;
        EXPECT_EQ(h.type(), c.type);
        EXPECT_EQ(h.particleBin() != nullptr, c.type == ParticleBin);
        EXPECT_EQ(h.particleProxy() != nullptr, c.type == ParticleProxy);
        EXPECT_EQ(h.particleCache() != nullptr, c.type == ParticleCache);
        EXPECT_EQ(keptParticleCount(&h), 3);
        // The reported memory must include the frame data, not just the handle object itself.
        EXPECT_GT(h.memoryBytes(), sizeof(FrameHandle));
    }
}

// The status tells the causes apart: a type number with no reader gives the same `DidNotOpen` as
// an absent file, while a known reader given foreign content reports `WrongIdentifier`.
TEST(FrameHandle, TypesWithoutReaderAndMissingFilesGiveNone) {
    TempFolder folder;
    const std::string existing = binFrame(folder, 2);
    // The file does exist here, so the failure comes from the type number alone.
    for (const std::int32_t type : std::vector<std::int32_t>{6, -1})
        EXPECT_EQ(load(type, existing).fault().status, core::ReadStatus::DidNotOpen) << type;
    // The mesh readers refuse a particle frame by its identifier.
    for (const std::int32_t type : std::vector<std::int32_t>{MeshBin, MeshLwo, MeshMd})
        EXPECT_EQ(load(type, existing).fault().status, core::ReadStatus::WrongIdentifier) << type;
    for (const std::int32_t type : std::vector<std::int32_t>{ParticleBin, ParticleProxy, ParticleCache})
        EXPECT_EQ(load(type, folder.file("missing")).fault().status, core::ReadStatus::DidNotOpen) << type;
}

// Callers may ask without a loaded frame: a null handle counts 0 particles and answers -1 to both
// lookups.
TEST(FrameHandle, MissingHandleAnswers) {
    EXPECT_EQ(keptParticleCount(nullptr), 0);
    EXPECT_EQ(particleIdentifier(nullptr, 0), -1);
    EXPECT_EQ(findParticleIdentifier(nullptr, 0), -1);
}

// Reading an identifier and finding one are not inverse operations. Particle 0 has id 2^32 + 5 and
// reads as 5, but searching for 5 compares the whole id, passes over it and answers 1.
TEST(FrameHandle, IdentifiersOfBinAndProxyParticlesAreTheirLow32Bits) {
    TempFolder folder;
    testing::BinFixtureHeader h;
    h.version = 12;
    h.count = 3;
    // The header bytes come first and announce three particles, so exactly three records are
    // appended, with the same version 12 as the header.
    std::vector<unsigned char> bin = testing::fixtureHeaderBytes(h);
    const std::int64_t ids[] = {(std::int64_t{1} << 32) | 5, 5, -1};
    for (int i = 0; i < 3; ++i) {
        ParticleRecord r = testing::fixtureParticle(i, 12);
        r.id = ids[i];
        testing::appendFixtureRecord(bin, r, 12);
    }
    auto binLoad = load(ParticleBin, writeBytes(folder, "ids.bin", bin));
    ASSERT_TRUE(binLoad);
    // A reference is bound because the result owns the handle through a unique pointer, which
    // cannot be copied; the result must outlive it.
    const auto &binHandle = *binLoad;
    EXPECT_EQ(particleIdentifier(binHandle.get(), 0), 5);
    // This -1 is the particle's real id, whereas the two checks below get -1 for an index out of
    // range. The value alone does not tell these cases apart.
    EXPECT_EQ(particleIdentifier(binHandle.get(), 2), -1);
    EXPECT_EQ(particleIdentifier(binHandle.get(), 3), -1);  // past the kept particles
    EXPECT_EQ(particleIdentifier(binHandle.get(), -1), -1);
    EXPECT_EQ(findParticleIdentifier(binHandle.get(), 5), 1);  // whole 64-bit ids compared
    EXPECT_EQ(findParticleIdentifier(binHandle.get(), -1), 2);
    EXPECT_EQ(findParticleIdentifier(binHandle.get(), 6), -1);

    auto particles = testing::proxyFixtureParticles(3);
    // The same pattern for proxies: 2^33 + 9 has the low half 9, so both particles read as 9 but
    // the search finds particle 1.
    particles[0].id = (std::int64_t{2} << 32) | 9;
    particles[1].id = 9;
    auto proxyLoad = load(ParticleProxy, writeBytes(folder, "ids.pxy", testing::proxyFixtureFile(3.0f, 3, particles)));
    ASSERT_TRUE(proxyLoad);
    const auto &proxyHandle = *proxyLoad;
    EXPECT_EQ(keptParticleCount(proxyHandle.get()), 3);
    EXPECT_EQ(particleIdentifier(proxyHandle.get(), 0), 9);
    EXPECT_EQ(findParticleIdentifier(proxyHandle.get(), 9), 1);
}

// Id 12 occurs twice, and the search gives the first position, 1. Index 4 is one past the last
// particle.
TEST(FrameHandle, CacheIdentifiersComeFromTheIdChannel) {
    TempFolder folder;
    auto loaded = load(ParticleCache, cacheFrame(folder, {40, 12, 77, 12}));
    ASSERT_TRUE(loaded);
    const auto &handle = *loaded;
    EXPECT_EQ(particleIdentifier(handle.get(), 2), 77);
    EXPECT_EQ(particleIdentifier(handle.get(), 4), -1);
    EXPECT_EQ(findParticleIdentifier(handle.get(), 12), 1);
    EXPECT_EQ(findParticleIdentifier(handle.get(), 13), -1);

    // Without an id channel the particles still load and are counted, but identifiers cannot be
    // read or found, not even the 1 given to the fixture.
    TempFolder other;
    auto withoutIdLoad = load(ParticleCache, cacheFrame(other, {1, 2}, false));
    ASSERT_TRUE(withoutIdLoad);
    const auto &withoutId = *withoutIdLoad;
    EXPECT_EQ(keptParticleCount(withoutId.get()), 2);
    EXPECT_EQ(particleIdentifier(withoutId.get(), 0), -1);
    EXPECT_EQ(findParticleIdentifier(withoutId.get(), 1), -1);
}

// Covers the level of detail on its way to the reader, and the reader's own fault status on its
// way back to the caller.
TEST(FrameHandle, LoadingThinsAndGivesTheReaderReason) {
    TempFolder folder;
    auto loaded = load(ParticleCache, cacheFrame(folder, testing::sequentialIds(8)), 25);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE((*loaded)->particleCache());
    EXPECT_EQ(keptParticleCount(loaded->get()), 2);  // ids 0 and 4
    // Index 1 is the second kept particle, which was the fifth in the file.
    EXPECT_EQ(particleIdentifier(loaded->get(), 1), 4);

    auto damaged = testing::standardCacheFixture(testing::sequentialIds(8));
    damaged.version = 2;
    testing::BinFixtureHeader h;
    h.version = 8;
    struct Case {
        std::int32_t type;
        std::string path;
        core::ReadStatus status;
    };
    // The old versions are 2 for the cache format and 8 for .bin. The third row puts .bin content
    // under a .vpc name, so the refusal rests on the content and not on the extension. The last
    // row passes a folder as the path.
    const Case cases[] = {
        {ParticleCache, writeBytes(folder, "old.vpc", testing::cacheFixtureFile(damaged)),
         core::ReadStatus::OldVersion},
        {ParticleBin, writeBytes(folder, "old.bin", testing::fixtureFile(h, 0)), core::ReadStatus::OldVersion},
        {ParticleCache, writeBytes(folder, "bin.vpc", testing::fixtureFile(h, 0)), core::ReadStatus::WrongIdentifier},
        {ParticleBin, folder.path().string(), core::ReadStatus::NotRegularFile},
    };
    for (const Case &c : cases)
        EXPECT_EQ(load(c.type, c.path).fault().status, c.status) << c.path;
}

}  // namespace
}  // namespace kestrano::sequence

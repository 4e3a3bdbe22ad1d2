#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/particle_bin_fixture.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_handle.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sequence {
namespace {

using testing::TempFolder;

std::string writeBytes(const TempFolder &folder, const char *name, const std::vector<unsigned char> &bytes) {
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

std::string cacheFrame(const TempFolder &folder, const std::vector<std::int32_t> &ids, bool withId = true) {
    auto f = testing::standardCacheFixture(ids);
    if (!withId)
        f.channels.pop_back();
    return writeBytes(folder, "frame.vpc", testing::cacheFixtureFile(f));
}

TEST(FrameHandle, EachParticleTypeDispatchesToItsReader) {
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
        auto handle = openFrameHandle(c.type, c.path, false);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->type(), c.type);
        EXPECT_EQ(handle->particleBin() != nullptr, c.type == ParticleBin);
        EXPECT_EQ(handle->particleProxy() != nullptr, c.type == ParticleProxy);
        EXPECT_EQ(handle->particleCache() != nullptr, c.type == ParticleCache);
        EXPECT_EQ(keptParticleCount(handle.get()), 0);
        EXPECT_TRUE(readFrameHandle(handle.get(), 50));
        EXPECT_EQ(keptParticleCount(handle.get()), 3);
        EXPECT_TRUE(closeFrameHandle(handle.get()));
        EXPECT_TRUE(closeFrameHandle(handle.get()));
        EXPECT_EQ(keptParticleCount(handle.get()), 3);  // data stay after closing
        EXPECT_FALSE(readFrameHandle(handle.get(), 100));  // no stream any more
    }
}

TEST(FrameHandle, TypesWithoutParticleReaderAndMissingFilesGiveNone) {
    TempFolder folder;
    const std::string existing = binFrame(folder, 2);
    for (const std::int32_t type : std::vector<std::int32_t>{MeshBin, MeshLwo, MeshMd, 6, -1})
        EXPECT_EQ(openFrameHandle(type, existing, false), nullptr) << type;
    for (const std::int32_t type : std::vector<std::int32_t>{ParticleBin, ParticleProxy, ParticleCache}) {
        EXPECT_EQ(openFrameHandle(type, folder.file("missing"), false), nullptr) << type;
        EXPECT_EQ(loadFrameHandle(type, folder.file("missing"), 100), nullptr) << type;
    }
}

TEST(FrameHandle, MissingHandleAnswers) {
    EXPECT_TRUE(readFrameHandle(nullptr, 100));
    EXPECT_TRUE(closeFrameHandle(nullptr));
    EXPECT_EQ(keptParticleCount(nullptr), 0);
    EXPECT_EQ(particleIdentifier(nullptr, 0), -1);
    EXPECT_EQ(findParticleIdentifier(nullptr, 0), -1);
}

TEST(FrameHandle, IdentifiersOfBinAndProxyParticlesAreTheirLow32Bits) {
    TempFolder folder;
    testing::BinFixtureHeader h;
    h.version = 12;
    h.count = 3;
    std::vector<unsigned char> bin = testing::fixtureHeaderBytes(h);
    const std::int64_t ids[] = {(std::int64_t{1} << 32) | 5, 5, -1};
    for (int i = 0; i < 3; ++i) {
        ParticleRecord r = testing::fixtureParticle(i, 12);
        r.id = ids[i];
        testing::appendFixtureRecord(bin, r, 12);
    }
    auto binHandle = loadFrameHandle(ParticleBin, writeBytes(folder, "ids.bin", bin), 100);
    ASSERT_TRUE(binHandle);
    EXPECT_EQ(particleIdentifier(binHandle.get(), 0), 5);
    EXPECT_EQ(particleIdentifier(binHandle.get(), 2), -1);
    EXPECT_EQ(particleIdentifier(binHandle.get(), 3), -1);   // past the kept particles
    EXPECT_EQ(particleIdentifier(binHandle.get(), -1), -1);
    EXPECT_EQ(findParticleIdentifier(binHandle.get(), 5), 1);  // whole 64-bit ids compared
    EXPECT_EQ(findParticleIdentifier(binHandle.get(), -1), 2);
    EXPECT_EQ(findParticleIdentifier(binHandle.get(), 6), -1);

    auto particles = testing::proxyFixtureParticles(3);
    particles[0].id = (std::int64_t{2} << 32) | 9;
    particles[1].id = 9;
    auto proxyHandle = loadFrameHandle(ParticleProxy, writeBytes(folder, "ids.pxy", testing::proxyFixtureFile(3.0f, 3, particles)), 100);
    ASSERT_TRUE(proxyHandle);
    EXPECT_EQ(keptParticleCount(proxyHandle.get()), 3);
    EXPECT_EQ(particleIdentifier(proxyHandle.get(), 0), 9);
    EXPECT_EQ(findParticleIdentifier(proxyHandle.get(), 9), 1);
}

TEST(FrameHandle, CacheIdentifiersComeFromTheIdChannel) {
    TempFolder folder;
    auto handle = loadFrameHandle(ParticleCache, cacheFrame(folder, {40, 12, 77, 12}), 100);
    ASSERT_TRUE(handle);
    EXPECT_EQ(particleIdentifier(handle.get(), 2), 77);
    EXPECT_EQ(particleIdentifier(handle.get(), 4), -1);
    EXPECT_EQ(findParticleIdentifier(handle.get(), 12), 1);
    EXPECT_EQ(findParticleIdentifier(handle.get(), 13), -1);

    TempFolder other;
    auto withoutId = loadFrameHandle(ParticleCache, cacheFrame(other, {1, 2}, false), 100);
    ASSERT_TRUE(withoutId);
    EXPECT_EQ(keptParticleCount(withoutId.get()), 2);
    EXPECT_EQ(particleIdentifier(withoutId.get(), 0), -1);
    EXPECT_EQ(findParticleIdentifier(withoutId.get(), 1), -1);
}

TEST(FrameHandle, LoadingKeepsTheDataAndDropsFramesThatFailToRead) {
    TempFolder folder;
    auto loaded = loadFrameHandle(ParticleCache, cacheFrame(folder, testing::sequentialIds(8)), 25);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->particleCache());
    EXPECT_FALSE(loaded->particleCache()->isOpen());
    EXPECT_EQ(keptParticleCount(loaded.get()), 2);  // ids 0 and 4
    EXPECT_EQ(particleIdentifier(loaded.get(), 1), 4);

    auto damaged = testing::standardCacheFixture(testing::sequentialIds(8));
    damaged.version = 2;
    EXPECT_EQ(loadFrameHandle(ParticleCache, writeBytes(folder, "old.vpc", testing::cacheFixtureFile(damaged)), 100), nullptr);
    testing::BinFixtureHeader h;
    h.version = 8;
    EXPECT_EQ(loadFrameHandle(ParticleBin, writeBytes(folder, "old.bin", testing::fixtureFile(h, 0)), 100), nullptr);
}

}  // namespace
}  // namespace kestrano::sequence

// "All Frames" on a sequence whose file name has no frame digits: every frame
// of the range (0 ... 9,999,999, cut to the cache's 10,000 slots) names the
// same file; and a cache frame whose count no memory could hold. Each is
// measured in a process of its own, so that the peak is the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "headless/host.h"
#include "headless/peak_memory.h"
#include "sequence/particle_bin.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano {
namespace {

namespace fs = std::filesystem;
using namespace headless;

constexpr int kParticles = 1000;  // a 114 KB file, 120 KB in memory

TEST(FrameCacheMemory, AllFramesOfOneFileHoldItOnce) {
    if (peakMemoryBytes() == 0)
        GTEST_SKIP() << "the system does not report peak memory";
    const fs::path folder = testing::freshTestFolder();
    const fs::path file = folder / "fluid.bin";
    sequence::ParticleBinFrame frame;
    frame.header.identifier = sequence::kParticleBinMagic;
    frame.header.version = 12;
    frame.header.count = kParticles;
    frame.particles.resize(kParticles);
    for (int i = 0; i < kParticles; ++i)
        frame.particles[static_cast<std::size_t>(i)].id = i;
    ASSERT_TRUE(sequence::writeParticleBin(file.string(), frame).ok());
    const std::uint64_t frameBytes = frame.memoryBytes();

    auto host = std::make_unique<Host>();
    host->loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host->runCommand("AddNull Null"), KH_COMMAND_OK);
    const SceneItem *item = host->scene().findByName("Null");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
    ASSERT_TRUE(host->scene().select(item->id));
    ASSERT_EQ(host->runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
    FormPanelModel *panel = host->openPanel("Voluxa Particle Import");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->set("File Path", file.generic_string()), PanelAction::Applied);
    ASSERT_EQ(panel->intValue("Padding"), 0);
    ASSERT_EQ(panel->intValue("End frame"), 9999999);
    host->goToFrame(5);
    const std::uint64_t before = peakMemoryBytes();

    ASSERT_EQ(panel->set("Cache Mode", 2), PanelAction::Applied);  // "All Frames"
    for (const int f : {0, 17, 9999}) {
        host->goToFrame(f);
        const auto systems = host->particles().systemsOf(item->id);
        ASSERT_FALSE(systems.empty());
        EXPECT_EQ(systems.front()->count, kParticles) << "frame " << f;
    }
    const std::uint64_t growth = peakMemoryBytes() - before;
    // One copy per slot would be 10,000 frames (1.2 GB); one shared frame,
    // the slots and what scrubbing takes stay far below a hundred frames.
    EXPECT_LT(growth, 100 * frameBytes) << "peak grew by " << growth << " bytes for a frame of " << frameBytes;
    std::printf("All Frames of one %llu-byte frame: peak memory grew by %llu bytes\n",
                static_cast<unsigned long long>(frameBytes), static_cast<unsigned long long>(growth));
}

// A genuine 1.9 MB frame of one byte-sized channel whose block inflates to
// two thousand million particles: 2 GB inflated, and the host's buffers for
// as many particles, before anything could be shown.
TEST(FrameCacheMemory, ACountNoBudgetHoldsIsRefusedBeforeItInflates) {
    if (peakMemoryBytes() == 0)
        GTEST_SKIP() << "the system does not report peak memory";
    constexpr std::uint32_t kCount = 2000000000;
    const fs::path folder = testing::freshTestFolder();
    const fs::path file = folder / "bomb0000.vpc";
    testing::CacheFixture bomb;
    bomb.count = kCount;
    testing::CacheFixtureChannel density = testing::cacheChannel("density", 6, {});
    density.block = testing::zeroCacheBlock(kCount);
    ASSERT_FALSE(density.block->empty());
    bomb.channels.push_back(std::move(density));
    {
        const std::vector<unsigned char> bytes = testing::cacheFixtureFile(bomb);
        std::FILE *out = std::fopen(file.string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        std::fclose(out);
    }

    auto host = std::make_unique<Host>();
    host->loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host->runCommand("AddNull Null"), KH_COMMAND_OK);
    const SceneItem *item = host->scene().findByName("Null");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
    ASSERT_TRUE(host->scene().select(item->id));
    ASSERT_EQ(host->runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
    FormPanelModel *panel = host->openPanel("Voluxa Particle Import");
    ASSERT_NE(panel, nullptr);
    const std::uint64_t before = peakMemoryBytes();
    ASSERT_EQ(panel->set("File Path", file.generic_string()), PanelAction::Applied);
    host->goToFrame(1);
    host->goToFrame(0);
    const std::uint64_t growth = peakMemoryBytes() - before;

    const auto systems = host->particles().systemsOf(item->id);
    ASSERT_FALSE(systems.empty());
    EXPECT_EQ(systems.front()->count, 0);
    const std::string said = "bomb0000.vpc: too large for the memory budget at byte 8 (particle count)";
    EXPECT_EQ(panel->stringValue("Damaged Frame"), said);
    EXPECT_NE(host->instances().describe(item->id).find("(Particles: 0) Damaged frame: " + said), std::string::npos)
        << host->instances().describe(item->id);
    EXPECT_TRUE(host->messages().entries().empty()) << "no box to close: " << host->messages().print();
    // The inflated channel alone would be 2 GB.
    EXPECT_LT(growth, std::uint64_t{64} << 20) << "peak grew by " << growth << " bytes";
    std::printf("A count of %u in a %llu-byte frame: peak memory grew by %llu bytes\n", kCount,
                static_cast<unsigned long long>(fs::file_size(file)), static_cast<unsigned long long>(growth));
}

}  // namespace
}  // namespace kestrano

// "All Frames" on a sequence whose file name has no frame digits: every frame
// of the range (0 ... 9,999,999, cut to the cache's 10,000 slots) names the
// same file. Measured in a process of its own, so that the peak before the
// cache fills is this test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "headless/host.h"
#include "headless/peak_memory.h"
#include "sequence/particle_bin.h"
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

}  // namespace
}  // namespace kestrano

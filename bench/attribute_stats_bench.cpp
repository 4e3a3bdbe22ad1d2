// "Calculate Min / Max" over ten frames of a million particles each.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "particle_tools/particle_attribute_stats.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrano;

constexpr int kFrames = 10;
constexpr int kParticles = 1'000'000;

const fs::path &sequenceFolder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / "kestrano-bench-attribute-stats";
        fs::create_directories(dir);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        for (int f = 1; f <= kFrames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "fluid%04d.bin", f);
            const fs::path path = dir / name;
            if (fs::exists(path))
                continue;
            const std::string framePath = path.string();
            auto frame = std::make_unique<sequence::ParticleBinFrame>();
            frame->header.identifier = sequence::kParticleBinMagic;
            frame->header.version = 9;
            frame->header.count = kParticles;
            frame->particles.resize(kParticles);
            for (auto &p : frame->particles) {
                for (int a = 0; a < 3; ++a) {
                    p.velocity[a] = value(random);
                    p.force[a] = value(random);
                    p.vorticity[a] = value(random);
                }
                p.pressure = value(random);
                p.neighbors = static_cast<int>(value(random));
            }
            sequence::writeParticleBin(framePath, *frame).ok();
        }
        return dir;
    }();
    return folder;
}

void CalculateMinMaxTenFrames(benchmark::State &state) {
    sequence::SequenceDescriptor d{};
    d.Type = 0;
    d.File.assign((sequenceFolder() / "fluid0001.bin").string());
    d.Padding = 4;
    sequence::splitSequencePath(d);
    for (auto _ : state) {
        particle_tools::ParticleAttributeStats stats;
        const int read = particle_tools::calculateAttributeStats(d, 1, kFrames, stats);
        if (read != kFrames)
            state.SkipWithError("frames missing");
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(CalculateMinMaxTenFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

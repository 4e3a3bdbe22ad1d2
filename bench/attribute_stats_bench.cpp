// "Calculate Min / Max" over ten frames of a million particles each.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/read_baselines.h"
#include "particle_tools/particle_attribute_stats.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrano;

constexpr int kFrames = 10;
constexpr int kParticles = 1'000'000;

// The frames are written by the static's initialiser, on the first call only. A frame that already
// exists is kept, so later runs skip the writing, and a change to kParticles or to the fields
// filled below shows up only once the folder has been deleted.
const fs::path &sequenceFolder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / "kestrano-bench-attribute-stats";
        fs::create_directories(dir);
        // The fixed seed makes a run that starts from an empty folder write the same values again.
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
                // The cast cuts toward zero, so -9.7 becomes -9 and negative counts occur in the
                // data too.
                p.neighbors = static_cast<int>(value(random));
            }
            sequence::writeParticleBin(framePath, *frame).ok();
        }
        return dir;
    }();
    return folder;
}

// Against reading the ten files, each once, into a reused buffer (the limit)
// and into fresh buffers.
void CalculateMinMaxTenFrames(benchmark::State &state) {
    sequence::SequenceDescriptor d{};
    d.Type = 0;
    // File and Padding have to be set before splitSequencePath, and frameFileName works on the
    // descriptor it leaves. A padding of 4 matches the %04d the files were named with.
    d.File.assign((sequenceFolder() / "fluid0001.bin").string());
    d.Padding = 4;
    sequence::splitSequencePath(d);
    std::vector<std::pair<std::string, std::size_t>> files;
    for (int f = 1; f <= kFrames; ++f) {
        const std::string path = sequence::frameFileName(d, f);
        files.emplace_back(path, static_cast<std::size_t>(fs::file_size(path)));
    }
    bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                particle_tools::ParticleAttributeStats stats;
                const int read = particle_tools::calculateAttributeStats(d, 1, kFrames, stats);
                benchmark::DoNotOptimize(stats);
                // Ten frames must have been read, so a run that stops early fails instead of
                // looking fast.
                return read == kFrames;
            },
            files);
        if (!ok)
            return;
    }
}
// The iteration count is fixed because one iteration goes through ten large files. Manual time
// reports the duration handed to the library, not that of the whole loop body.
BENCHMARK(CalculateMinMaxTenFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

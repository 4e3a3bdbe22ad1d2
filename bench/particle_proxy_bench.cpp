// Reading a 1,000,000-particle proxy frame (version 3.0, 32-byte records)
// against plain reads of the same file: the first read and scrubbing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/read_baselines.h"
#include "particle_import/frame_cache.h"
#include "sequence/frame_file_type.h"
#include "sequence/particle_proxy.h"
#include "sequence/sequence_path.h"
#include "tests/support/particle_proxy_fixture.h"

namespace {

using namespace kestrano;

// Writes one generated proxy file to the temporary directory and times two ways of getting a frame
// from it: a direct readParticleProxy, and a FrameCache that alternates between two copies. Each
// passes its work as a lambda to timeReader, which times it and then reads the same file plainly
// for comparison. Only the lambda's time is reported, which is why both are registered with
// UseManualTime.
constexpr int kParticles = 1000000;

struct ProxyBenchFile {
    std::string path;
    std::size_t size = 0;

    ProxyBenchFile() {
        const auto bytes = testing::proxyFixtureFile(3.0f, kParticles, testing::proxyFixtureParticles(kParticles));
        // The plain reads ask for exactly this many bytes and fail if fewer arrive, so it must
        // equal the size on disk.
        size = bytes.size();
        path = (std::filesystem::temp_directory_path() / "kestrano_proxy_bench.pxy").string();
        std::FILE *out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~ProxyBenchFile() { std::filesystem::remove(path); }
};

// One file serves both benchmarks and is deleted when the static is destroyed at exit.
const ProxyBenchFile &benchFile() {
    static const ProxyBenchFile file;
    return file;
}

// A frame read the first time, into fresh memory.
void readProxy(benchmark::State &state) {
    const auto &file = benchFile();
    const auto lod = static_cast<std::int32_t>(state.range(0));
    bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                // The frame is local to the lambda, so releasing its memory is timed along with
                // the read.
                auto frame = sequence::readParticleProxy(file.path, lod);
                benchmark::DoNotOptimize(frame);
                return frame.ok();
            },
            {{file.path, file.size}});
        // timeReader has already marked the benchmark as skipped, so returning is enough.
        if (!ok)
            return;
    }
}
BENCHMARK(readProxy)->Arg(100)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// Scrubbing: the importer's frame cache in "Current Frame" mode stepping
// between two copies of the frame.
void scrubProxy(benchmark::State &state) {
    const auto &file = benchFile();
    const std::filesystem::path folder = std::filesystem::path(file.path).parent_path() / "kestrano_proxy_scrub";
    std::filesystem::create_directories(folder);
    // Overwriting keeps copies left by an earlier run from raising an exception.
    for (const char *name : {"fluid0001.pxy", "fluid0002.pxy"})
        std::filesystem::copy_file(file.path, folder / name, std::filesystem::copy_options::overwrite_existing);
    sequence::SequenceDescriptor d;
    d.Type = sequence::ParticleProxy;
    d.File.assign((folder / "fluid0001.pxy").string());
    d.Padding = 4;
    d.LevelOfDetail = 100;
    sequence::splitSequencePath(d);
    particle_import::FrameCache cache;
    cache.initialise(d, particle_import::kCacheCurrentFrame);
    // Fetches frame 2 untimed, so the first timed fetch, of frame 1, is already a step to another
    // frame.
    benchmark::DoNotOptimize(cache.fetch(d, 2));
    bench::ReaderAgainstBaselines timing(state);
    int f = 1;
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                const auto *frame = cache.fetch(d, f);
                benchmark::DoNotOptimize(frame);
                // At a level of detail of 100 the full particle count is expected, so a partly
                // loaded frame counts as a failure.
                return frame != nullptr && sequence::keptParticleCount(frame->frame()) == kParticles;
            },
            {{sequence::frameFileName(d, f), file.size}});
        if (!ok)
            return;
        // Swaps 1 and 2: 3 - 1 = 2 and 3 - 2 = 1. It comes after timeReader because the lambda and
        // the plain read must use the same frame number.
        f = 3 - f;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(scrubProxy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

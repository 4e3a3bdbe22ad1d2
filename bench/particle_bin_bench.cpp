// Reading particle .bin frames against plain reads of the same files: the
// first read of a frame, and scrubbing through the importer's frame cache.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/read_baselines.h"
#include "core/large_buffer.h"
#include "particle_import/frame_cache.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"

namespace {

using namespace kestrano::sequence;
using kestrano::bench::ReaderAgainstBaselines;

// A frame of `count` particles at `path`; its size, or 0 when it could not be written.
std::size_t writeBenchFrame(const std::string &path, int count, float shift) {
    auto frame = std::make_unique<ParticleBinFrame>();
    ParticleBinHeader &h = frame->header;
    h.identifier = kParticleBinMagic;
    setFluidName(h, "bench");
    h.version = 9;
    h.scale = 1.0f;
    h.fluidType = 8;
    h.fps = 30;
    h.count = count;
    h.radius = 0.1f;
    frame->particles.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ParticleRecord &r = frame->particles[static_cast<std::size_t>(i)];
        r.position[0] = static_cast<float>(i) + shift;
        r.velocity[1] = 0.5f * static_cast<float>(i);
        r.density = 1000.0f;
        r.id = i;
    }
    if (!writeParticleBin(path, *frame).ok())
        return 0;
    std::error_code ignored;
    return static_cast<std::size_t>(std::filesystem::file_size(path, ignored));
}

// Two frames of a sequence of `count` particles each, written once per run and
// removed at exit.
class BenchSequence {
public:
    explicit BenchSequence(int count) {
        std::error_code ignored;
        folder_ = std::filesystem::temp_directory_path(ignored) / ("kestrano_bench_bin_" + std::to_string(count));
        std::filesystem::create_directories(folder_, ignored);
        for (int f = 1; f <= 2; ++f) {
            const std::string path = (folder_ / ("particles000" + std::to_string(f) + ".bin")).string();
            files_.emplace_back(path, writeBenchFrame(path, count, static_cast<float>(f)));
            ok_ = ok_ && files_.back().second != 0;
        }
    }
    ~BenchSequence() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool ok() const { return ok_; }
    /// Path and size of frame 1 or 2.
    const std::pair<std::string, std::size_t> &file(int f) const { return files_[static_cast<std::size_t>(f - 1)]; }
    SequenceDescriptor descriptor() const {
        SequenceDescriptor d;
        d.Type = 0;
        d.File.assign(file(1).first);
        d.Padding = 4;
        d.LevelOfDetail = 100;
        splitSequencePath(d);
        return d;
    }

private:
    std::filesystem::path folder_;
    std::vector<std::pair<std::string, std::size_t>> files_;
    bool ok_ = true;
};

const BenchSequence &benchSequence(int count) {
    static std::map<int, std::unique_ptr<BenchSequence>> sequences;
    auto &s = sequences[count];
    if (!s)
        s = std::make_unique<BenchSequence>(count);
    return *s;
}

constexpr int kParticles = 1'000'000;

// A frame read the first time, into fresh memory, at a level of detail.
void BM_ReadParticleBin(benchmark::State &state) {
    const BenchSequence &files = benchSequence(kParticles);
    if (!files.ok())
        return state.SkipWithError("could not write the benchmark frame");
    ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                auto frame = readParticleBin(files.file(1).first, static_cast<std::int32_t>(state.range(0)));
                benchmark::DoNotOptimize(frame);
                return frame.ok();
            },
            {files.file(1)});
        if (!ok)
            return;
    }
}
BENCHMARK(BM_ReadParticleBin)->Arg(100)->Arg(50)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Scrubbing: the importer's frame cache in "Current Frame" mode stepping
// between two frames of `range(0)` particles, each fetch reading one file.
void BM_ScrubParticleBin(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    const BenchSequence &files = benchSequence(count);
    if (!files.ok())
        return state.SkipWithError("could not write the benchmark frames");
    const SequenceDescriptor d = files.descriptor();
    kestrano::particle_import::FrameCache cache;
    cache.initialise(d, kestrano::particle_import::kCacheCurrentFrame);
    benchmark::DoNotOptimize(cache.fetch(d, 2));
    ReaderAgainstBaselines timing(state);
    timing.setItemsPerRead(count);
    int f = 1;
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                const auto *frame = cache.fetch(d, f);
                benchmark::DoNotOptimize(frame);
                return frame != nullptr && keptParticleCount(frame->frame()) == count;
            },
            {files.file(f)});
        if (!ok)
            return;
        f = 3 - f;
    }
}
BENCHMARK(BM_ScrubParticleBin)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first read of a frame of `range(0)` particles, into fresh memory: the
// time per particle should not grow with the frame. Registered after the
// scrubbing cases, whose storage would otherwise be taken from the memory
// these leave.
void BM_FirstReadParticleBin(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    const BenchSequence &files = benchSequence(count);
    if (!files.ok())
        return state.SkipWithError("could not write the benchmark frame");
    ReaderAgainstBaselines timing(state);
    timing.setItemsPerRead(count);
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                auto frame = readParticleBin(files.file(1).first, 100);
                benchmark::DoNotOptimize(frame);
                return frame.ok() && frame->particles.size() == static_cast<std::size_t>(count);
            },
            {files.file(1)});
        if (!ok)
            return;
    }
}
BENCHMARK(BM_FirstReadParticleBin)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first read after a change of settings: the frame cache rebuilt (not
// timed) and the frame fetched, taking the memory of the frame it held.
void BM_FirstReadAfterRebuild(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    const BenchSequence &files = benchSequence(count);
    if (!files.ok())
        return state.SkipWithError("could not write the benchmark frames");
    const SequenceDescriptor d = files.descriptor();
    kestrano::particle_import::FrameCache cache;
    cache.initialise(d, kestrano::particle_import::kCacheCurrentFrame);
    benchmark::DoNotOptimize(cache.fetch(d, 2));
    ReaderAgainstBaselines timing(state);
    timing.setItemsPerRead(count);
    for (auto _ : state) {
        cache.rebuild(d, kestrano::particle_import::kCacheCurrentFrame);
        const bool ok = timing.timeReader(
            [&] {
                const auto *frame = cache.fetch(d, 1);
                benchmark::DoNotOptimize(frame);
                return frame != nullptr && keptParticleCount(frame->frame()) == count;
            },
            {files.file(1)});
        if (!ok)
            return;
    }
}
BENCHMARK(BM_FirstReadAfterRebuild)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the huge-page hint does to fresh output: `range(0)` records appended
// to fresh storage as the reader appends them, with the hint (range(1) 1) or
// without it (0), in ns per record.
void BM_FreshRecordStorage(benchmark::State &state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool hint = state.range(1) != 0;
    ParticleRecord record;
    record.density = 1000.0f;
    for (auto _ : state) {
        std::vector<ParticleRecord> records;
        records.reserve(count);
        if (hint)
            kestrano::core::adviseLargeBuffer(records.data(), records.capacity() * sizeof(ParticleRecord));
        for (std::size_t i = 0; i < count; ++i) {
            record.id = static_cast<std::int64_t>(i);
            records.push_back(record);
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_item"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The counter is a time per record: its "s" is nanoseconds here, as its name says.
}
BENCHMARK(BM_FreshRecordStorage)->ArgsProduct({{100'000, 1'000'000, 4'000'000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

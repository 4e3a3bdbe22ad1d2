// Writing frames into a host particle system through the importer's record,
// with the headless host playing the host: the same count frame after frame,
// and a frame one particle shorter after a longer one (the system emptied and
// filled again).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "headless/host.h"
#include "host/host_services.h"
#include "particle_import/frame_cache.h"
#include "particle_import/particle_evaluation.h"
#include "particle_system/particle_system_record.h"
#include "sequence/particle_bin.h"

namespace {

using namespace kestrano;
using namespace kestrano::particle_import;

constexpr int kParticles = 250'000;

// Writes a frame of `count` particles to `path` and loads it back with loadFrameHandle, so the
// benchmark applies a loaded frame and not the one built here. Null when either the write or the
// load fails.
std::unique_ptr<CachedFrame> writtenFrame(const std::filesystem::path &path, int count) {
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    frame->header.count = count;
    frame->particles.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        sequence::ParticleRecord &r = frame->particles[static_cast<std::size_t>(j)];
        r.position[0] = static_cast<float>(j);
        r.age = r.pressure = r.mass = r.temperature = 1.0f;
        r.id = j;
    }
    if (!sequence::writeParticleBin(path.string(), *frame).ok())
        return nullptr;
    auto loaded = sequence::loadFrameHandle(0, path.string(), 100);
    return loaded ? std::make_unique<CachedFrame>(0, std::move(loaded).value()) : nullptr;
}

// Body of both benchmarks; `shrink` adds the shorter frame to each iteration. Files, host and
// record are set up before the loop, so only the applyFrame calls are timed.
void writeThroughHost(benchmark::State &state, bool shrink) {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ignored) / "kestrano_bench_system";
    std::filesystem::create_directories(folder, ignored);
    const std::unique_ptr<CachedFrame> full = writtenFrame(folder / "full.bin", kParticles);
    const std::unique_ptr<CachedFrame> shorter = writtenFrame(folder / "short.bin", kParticles - 1);
    // Removed before the null check, so the folder also goes when a frame could not be made.
    // Nothing in the timed loop can open the files by path any more.
    std::filesystem::remove_all(folder, ignored);
    if (!full || !shorter) {
        state.SkipWithError("could not write the frames");
        return;
    }
    headless::Host host;
    if (!host::acquireHostServices(headless::Host::globalFunction())) {
        state.SkipWithError("no host services");
        return;
    }
    {
        // The inner block ends the record's life before resetHostServices runs, so its destructor
        // still finds the host services acquired.
        particle_system::ParticleSystemRecord record;
        record.build(host.scene().addObject("Fluid"));
        const AttributeSettings keep;
        const particle_system::ItemMatrix matrix;
        // An untimed first fill: the loop then starts from 250,000 particles, and its first
        // iteration does not pay for growing an empty system.
        applyFrame(full->frame(), nullptr, 0.0f, keep, matrix, record);
        for (auto _ : state) {
            // Shrinking: the shorter frame after the full one; the full one
            // again only adds the one particle back.
            if (shrink)
                applyFrame(shorter->frame(), nullptr, 0.0f, keep, matrix, record);
            // Without `shrink` this goes from 250,000 particles to 250,000; with it, from 249,999
            // back to 250,000, which leaves the next iteration the same start.
            applyFrame(full->frame(), nullptr, 0.0f, keep, matrix, record);
            benchmark::DoNotOptimize(record.particleCount());
        }
        record.destroySystem();
    }
    host::resetHostServices();
    // Counts 250,000 items per iteration in both modes, although a shrinking iteration applies two
    // frames, so its items per second cover the pair.
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_RecordSameCount(benchmark::State &state) { writeThroughHost(state, false); }
void BM_RecordShrinkThenGrow(benchmark::State &state) { writeThroughHost(state, true); }

BENCHMARK(BM_RecordSameCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordShrinkThenGrow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

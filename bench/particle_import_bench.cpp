// Updating a 1,000,000-particle frame through the importer's apply step in
// each between-frame mode, and the memory an "All Frames" cache holds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "particle_import/frame_cache.h"
#include "particle_import/particle_evaluation.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"

namespace {

using namespace kestrano;
using namespace kestrano::particle_import;
using namespace kestrano::particle_system;

// Times applyFrame on a million particles held in memory, then measures how much heap a FrameCache
// takes when it is initialised with a whole sequence. The apply benchmarks share one set of
// frames, which is written to temporary files, loaded back and kept in a static. Each of them
// calls applyInMode with different flags, and applyInMode writes into a VectorOutput that is
// filled once before the timed loop. The memory benchmark writes its own twenty smaller files and
// removes them at the end. A failed write becomes a skipped benchmark.
constexpr int kParticles = 1'000'000;

// Both filesystem calls take an error code, so nothing throws here. If the folder can't be made,
// writeFrame fails later and the benchmark is skipped.
std::filesystem::path benchFolder() {
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ignored) / "kestrano_bench_import";
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// Derives the whole record from the id, so equal ids give equal data. Positions repeat every 1000
// ids: id 1234 with shift 0 sits at (234, 235, 236). The shift moves all three axes.
sequence::ParticleRecord particle(std::int64_t id, float shift) {
    sequence::ParticleRecord r;
    for (int k = 0; k < 3; ++k) {
        r.position[k] = static_cast<float>(id % 1000) + shift + static_cast<float>(k);
        r.velocity[k] = 0.5f * static_cast<float>(k + 1);
        r.force[k] = r.vorticity[k] = r.normal[k] = r.texture[k] = 0.25f;
    }
    r.age = r.isolation = r.viscosity = r.density = r.pressure = r.mass = r.temperature = 1.0f;
    r.id = id;
    return r;
}

bool writeFrame(const std::string &path, const std::vector<sequence::ParticleRecord> &particles) {
    const std::string framePath = path;
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    if (!frame)
        return false;
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    frame->header.fluidType = 8;
    sequence::setFluidName(frame->header, "bench");
    // The count must match the records stored in the next line, which is why it is taken from the
    // same vector.
    frame->header.count = static_cast<std::int32_t>(particles.size());
    frame->particles = particles;
    return sequence::writeParticleBin(framePath, *frame).ok();
}

/// The host's particle system stood in for by one vector per row: every
/// write a store of four values, as the host's setParticle copies them.
class VectorOutput final : public ParticleOutput {
public:
    int particleCount() override { return count_; }
    // Resets the count and leaves the rows at their size, so adding the particles again allocates
    // nothing.
    void clearParticles() override { count_ = 0; }
    // Grows the storage before raising the count, so the index it returns can be written at once.
    // Doubling keeps the copying small: a row goes from 0 to 4, 8 and then 16 floats for the first
    // three particles.
    int addParticle() override {
        const std::size_t need = static_cast<std::size_t>(count_ + 1) * 4;
        for (auto &row : rows_)
            if (row.size() < need)
                row.resize(std::max(need, row.size() * 2));
        if (enabled_.size() <= static_cast<std::size_t>(count_))
            enabled_.resize(std::max<std::size_t>(16, enabled_.size() * 2));
        return count_++;
    }
    // Storage exists for the fixed rows below kFirstExtraRow alone, so no channel is given a row.
    int rowForChannel(std::string_view, bool) override { return -1; }
    // Particles lie four floats apart, so index 5 starts at element 20, and the fourth float is
    // left as it was. Nothing is bounds-checked: the row must be below kFirstExtraRow and the
    // index must come from addParticle.
    void writeVector(int row, int index, const float v[3]) override {
        float *at = &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(index) * 4];
        at[0] = v[0], at[1] = v[1], at[2] = v[2];
    }
    void writeScalar(int row, int index, float v) override {
        rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(index) * 4] = v;
    }
    // Stored as a float, which is exact for whole numbers up to 16,777,216. The ids made here stay
    // below 1,000,000.
    void writeInteger(int row, int index, std::int32_t v) override {
        rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(index) * 4] = static_cast<float>(v);
    }
    void writeEnabled(int index) override { enabled_[static_cast<std::size_t>(index)] = 1; }
    // Gives the timed loop a written value to hand to DoNotOptimize. At least one particle must
    // have been added.
    float probe() const { return rows_[kRowPosition][0]; }

private:
    int count_ = 0;
    std::vector<float> rows_[kFirstExtraRow];
    std::vector<unsigned char> enabled_;
};

/// A frame and its neighbour: the same ids, shuffled.
struct Frames {
    // An early return leaves all four pointers null, which applyInMode checks for before it uses
    // them.
    Frames() {
        const std::filesystem::path folder = benchFolder();
        std::vector<sequence::ParticleRecord> first, second;
        first.reserve(kParticles);
        for (int j = 0; j < kParticles; ++j)
            first.push_back(particle(j, 0.0f));
        second = first;
        for (auto &r : second)
            r.position[0] += 1.0f;
        const std::string a = (folder / "a.bin").string(), b = (folder / "b.bin").string(),
                          c = (folder / "c.bin").string();
        // Has to be written before the shuffle: this file keeps the ids in the order of the first
        // frame, while the one written after it has them mixed. The fixed seed makes the order
        // repeatable from run to run.
        if (!writeFrame(c, second))
            return;
        std::shuffle(second.begin(), second.end(), std::mt19937(11));
        if (!writeFrame(a, first) || !writeFrame(b, second))
            return;
        const auto load = [](const std::string &path) -> std::unique_ptr<sequence::FrameHandle> {
            auto loaded = sequence::loadFrameHandle(0, path, 100);
            return loaded ? std::move(loaded).value() : nullptr;
        };
        frame = std::make_unique<CachedFrame>(0, load(a));
        // Loads the same file a second time to get a distinct object with identical particles,
        // which the first-call benchmark alternates with.
        twin = std::make_unique<CachedFrame>(0, load(a));
        neighbour = std::make_unique<CachedFrame>(1, load(b));
        sameOrderNeighbour = std::make_unique<CachedFrame>(1, load(c));
        std::error_code ignored;
        for (const std::string &path : {a, b, c})
            std::filesystem::remove(path, ignored);
    }
    std::unique_ptr<CachedFrame> frame, twin, neighbour, sameOrderNeighbour;
};

// Built on first use, so the cost falls before the timed loop of whichever apply benchmark runs
// first, and is not paid at all if none of them runs.
Frames &frames() {
    static Frames f;
    return f;
}

// Without deform no neighbour is passed, so freshIndex and sameOrder have no effect. The value x
// goes to applyFrame unchanged.
void applyInMode(benchmark::State &state, bool deform, float x, bool freshIndex, bool sameOrder = false,
                 bool firstCall = false) {
    Frames &f = frames();
    if (!f.frame || !f.frame->frame() || !f.twin->frame() || !f.neighbour->frame() || !f.sameOrderNeighbour->frame()) {
        state.SkipWithError("could not write the frames");
        return;
    }
    // Lives across all iterations, so its rows grow during the untimed call below and the timed
    // calls overwrite existing particles.
    VectorOutput out;
    AttributeSettings keep;
    ItemMatrix matrix;
    applyFrame(f.frame->frame(), nullptr, 0.0f, keep, matrix,
               out);  // the system holds the particles, as between frames
    unsigned calls = 0;
    for (auto _ : state) {
        // This index is built, queried once and dropped. It is not handed to applyFrame, so it
        // adds the cost of one build to the iteration.
        if (deform && freshIndex) {
            // Every new frame brings a new neighbour, whose index is built once.
            const NeighbourIndex index(f.neighbour->frame());
            benchmark::DoNotOptimize(index.find(0));
        }
        const CachedFrame *neighbour = sameOrder ? f.sameOrderNeighbour.get() : f.neighbour.get();
        // Two frames of the same particles in turn: the pair changes at every call.
        const CachedFrame *frame = firstCall && (++calls & 1) ? f.twin.get() : f.frame.get();
        applyFrame(frame->frame(), deform ? neighbour : nullptr, x, keep, matrix, out);
        benchmark::DoNotOptimize(out.probe());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ApplyNone(benchmark::State &state) { applyInMode(state, false, 0.0f, false); }
void BM_ApplyVelocity(benchmark::State &state) { applyInMode(state, false, 0.01f, false); }
// The neighbour is the shuffled one, so a particle's place in one frame says nothing about its
// place in the other.
void BM_ApplyDeform(benchmark::State &state) { applyInMode(state, true, 0.25f, false); }
void BM_ApplyDeformWithIndexBuild(benchmark::State &state) { applyInMode(state, true, 0.25f, true); }
// Every call pairs a frame the neighbour has not been paired with before, as
// the first sub-frame pass of a new frame does; BM_ApplyDeform repeats one pair.
void BM_ApplyDeformFirstCall(benchmark::State &state) { applyInMode(state, true, 0.25f, false, false, true); }
// The simulator usually writes ids in the same order frame after frame.
void BM_ApplyDeformSameOrder(benchmark::State &state) { applyInMode(state, true, 0.25f, false, true); }

BENCHMARK(BM_ApplyNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyVelocity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyDeform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyDeformWithIndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyDeformFirstCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyDeformSameOrder)->Unit(benchmark::kMillisecond);

// Adds the bytes in use inside the malloc arenas to those in separately mapped blocks, because
// glibc serves large allocations by mmap and the first figure leaves them out. Elsewhere it
// returns 0, so the held counters read zero.
std::size_t heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// 20 frames of 100,000 particles: heap held by the cache against the files' bytes.
void BM_AllFramesCacheMemory(benchmark::State &state) {
    constexpr int kFrames = 20, kCount = 100'000;
    const std::filesystem::path folder = benchFolder() / "all";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::vector<sequence::ParticleRecord> particles;
    for (int j = 0; j < kCount; ++j)
        particles.push_back(particle(j, 0.0f));
    std::uintmax_t fileBytes = 0;
    for (int f = 0; f < kFrames; ++f) {
        char name[32];
        // Four digits, to agree with the Padding of 4 set below: fluid0000.bin to fluid0019.bin.
        std::snprintf(name, sizeof name, "fluid%04d.bin", f);
        const std::string path = (folder / name).string();
        if (!writeFrame(path, particles)) {
            state.SkipWithError("could not write the frames");
            return;
        }
        fileBytes += std::filesystem::file_size(path, ignored);
    }
    particles = {};
    sequence::SequenceDescriptor d;
    d.Type = 0;
    d.File.assign((folder / "fluid0000.bin").string());
    d.Padding = 4;
    d.StartFrame = 0;
    // The last frame is inclusive, so 0 to 19 covers the 20 files.
    d.EndFrame = kFrames - 1;
    d.LevelOfDetail = 100;
    // Works on the descriptor's path, so it must follow the assignment to File.
    sequence::splitSequencePath(d);
    std::size_t held = 0;
    for (auto _ : state) {
        FrameCache cache;
        // Read after the cache is constructed and again before the fetch, so the difference covers
        // initialise alone. It is taken anew in each iteration because the previous cache has been
        // destroyed by then, and the counters report the last one.
        const std::size_t before = heapInUse();
        cache.initialise(d, kCacheAllFrames);
        held = heapInUse() - before;
        benchmark::DoNotOptimize(cache.fetch(d, 3));
    }
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["files_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["held_per_file_byte"] = static_cast<double>(held) / static_cast<double>(fileBytes);
    std::filesystem::remove_all(folder, ignored);
}

// A fixed count stops the library from choosing its own number of iterations, each of which
// initialises a whole cache.
BENCHMARK(BM_AllFramesCacheMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// Reading a 1,000,000-particle compressed cache frame ("position" and
// "velocity" as three floats, "id" as int32) at full and half detail, against
// inflating the same three blocks from memory with a bare zlib loop into
// buffers allocated once: the floor the reader is measured against.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sequence/particle_cache.h"
#include "tests/support/particle_cache_fixture.h"

namespace {

using namespace kestrano;

constexpr int kParticles = 1000000;

// Holds the compressed blocks in memory next to the file made from them, so that bareInflate works
// on the same data that readCache gets from disk.
struct CacheBenchFile {
    std::string path;
    std::vector<std::vector<unsigned char>> blocks;
    std::vector<std::size_t> inflatedSizes;

    CacheBenchFile() {
        // A jittered block of fluid moving in a swirl: about as compressible
        // as simulator output, unlike pure noise or constant data.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
        std::vector<float> position, velocity;
        position.reserve(3 * kParticles);
        velocity.reserve(3 * kParticles);
        for (int i = 0; i < kParticles; ++i) {
            // Particles sit on a 100 × 100 × 100 grid with a spacing of 0.05. For i = 123,456 the
            // cell is (56, 34, 12), so the position is (2.8, 1.7, 0.6) before the jitter of up to
            // 0.01.
            const float x = static_cast<float>(i % 100) * 0.05f + jitter(random);
            const float y = static_cast<float>((i / 100) % 100) * 0.05f + jitter(random);
            const float z = static_cast<float>(i / 10000) * 0.05f + jitter(random);
            for (const float v : {x, y, z})
                position.push_back(v);
            // The first two components, (-y, x), turn the fluid around the z axis: a particle at
            // (2.8, 1.7) moves along (-1.7, 2.8).
            for (const float v : {-y + jitter(random), x + jitter(random), std::sin(z)})
                velocity.push_back(v);
        }
        testing::CacheFixture f;
        f.count = kParticles;
        f.channels.push_back(testing::cacheChannel("position", 1, testing::cacheElements<float>(position)));
        f.channels.push_back(testing::cacheChannel("velocity", 1, testing::cacheElements<float>(velocity)));
        f.channels.push_back(
            testing::cacheChannel("id", 7, testing::cacheElements<std::int32_t>(testing::sequentialIds(kParticles))));
        for (const auto &c : f.channels) {
            blocks.push_back(testing::compressCacheBlock(c.elements));
            inflatedSizes.push_back(c.elements.size());
            // blocks has just grown by one, so its size less one is the index of the channel being
            // visited. The assignment goes through f because c is const, and it has to be done
            // before the fixture is turned into file bytes.
            f.channels[blocks.size() - 1].block = blocks.back();
        }
        const auto bytes = testing::cacheFixtureFile(f);
        path = (std::filesystem::temp_directory_path() / "kestrano_cache_bench.vpc").string();
        std::FILE *out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~CacheBenchFile() { std::filesystem::remove(path); }
};

const CacheBenchFile &benchFile() {
    static const CacheBenchFile file;
    return file;
}

void readCache(benchmark::State &state) {
    const auto &file = benchFile();
    const auto lod = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        auto frame = sequence::readParticleCache(file.path, lod);
        if (!frame) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(frame->channels.data());
    }
    // The number stored in the file, the same at both levels of detail.
    state.counters["particles"] = kParticles;
}
BENCHMARK(readCache)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void bareInflate(benchmark::State &state) {
    const auto &file = benchFile();
    std::vector<std::unique_ptr<unsigned char[]>> outputs;
    // The buffers are allocated once and left unfilled, so the loop below has no allocation for
    // output.
    for (std::size_t size : file.inflatedSizes)
        outputs.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
    for (auto _ : state) {
        for (std::size_t i = 0; i < file.blocks.size(); ++i) {
            // Zeroed fields make zlib use its default allocators; inflateInit reads them, so they
            // must be set before it.
            z_stream z{};
            inflateInit(&z);
            // next_in is not const by default in zlib, but inflate only reads from it.
            z.next_in = const_cast<unsigned char *>(file.blocks[i].data());
            z.avail_in = static_cast<uInt>(file.blocks[i].size());
            z.next_out = outputs[i].get();
            z.avail_out = static_cast<uInt>(file.inflatedSizes[i]);
            // The whole input and room for the whole output are supplied, so one call with
            // Z_FINISH should reach the end of the stream. Any other result means that the block
            // did not inflate completely into its buffer.
            const int result = inflate(&z, Z_FINISH);
            // Released before the result is tested, so the failure path does not leak the stream's
            // state.
            inflateEnd(&z);
            if (result != Z_STREAM_END) {
                state.SkipWithError("inflate failed");
                return;
            }
        }
        benchmark::DoNotOptimize(outputs.data());
    }
}
BENCHMARK(bareInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

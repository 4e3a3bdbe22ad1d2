// Reading a 1,000,000-particle proxy frame (version 3.0, 32-byte records)
// against one raw read() of the same file into a buffer of its size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sequence/particle_proxy.h"
#include "tests/support/particle_proxy_fixture.h"

namespace {

using namespace kestrano;

constexpr int kParticles = 1000000;

struct ProxyBenchFile {
    std::string path;
    std::size_t size = 0;

    ProxyBenchFile() {
        const auto bytes = testing::proxyFixtureFile(3.0f, kParticles, testing::proxyFixtureParticles(kParticles));
        size = bytes.size();
        path = (std::filesystem::temp_directory_path() / "kestrano_proxy_bench.pxy").string();
        std::FILE *out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~ProxyBenchFile() { std::filesystem::remove(path); }
};

const ProxyBenchFile &benchFile() {
    static const ProxyBenchFile file;
    return file;
}

void readProxy(benchmark::State &state) {
    const auto &file = benchFile();
    const auto lod = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        auto frame = sequence::readParticleProxy(file.path, lod);
        if (!frame) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(frame->particles.data());
    }
}
BENCHMARK(readProxy)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void rawRead(benchmark::State &state) {
    const auto &file = benchFile();
    for (auto _ : state) {
        const int fd = ::open(file.path.c_str(), O_RDONLY);
        auto buffer = std::make_unique_for_overwrite<unsigned char[]>(file.size);
        std::size_t got = 0;
        while (got < file.size) {
            const ssize_t n = ::read(fd, buffer.get() + got, file.size - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (got != file.size) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.get());
    }
}
BENCHMARK(rawRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

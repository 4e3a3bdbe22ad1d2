// Reading a large particle frame against a plain read of the same file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "sequence/particle_bin.h"

namespace {

using namespace kestrano::sequence;

constexpr int kParticles = 1'000'000;

// The benchmark frame, written once per run and removed at exit.
class BenchFrame {
public:
    BenchFrame() {
        std::error_code ignored;
        path_ = (std::filesystem::temp_directory_path(ignored) / "kestrano_bench_particles0001.bin").string();
        const std::string framePath = path_;
        auto frame = std::make_unique<ParticleBinFrame>();
        if (!frame)
            return;
        ParticleBinHeader &h = frame->header;
        h.identifier = kParticleBinMagic;
        setFluidName(h, "bench");
        h.version = 9;
        h.scale = 1.0f;
        h.fluidType = 8;
        h.fps = 30;
        h.count = kParticles;
        h.radius = 0.1f;
        frame->particles.resize(kParticles);
        for (int i = 0; i < kParticles; ++i) {
            ParticleRecord &r = frame->particles[static_cast<std::size_t>(i)];
            r.position[0] = static_cast<float>(i);
            r.velocity[1] = 0.5f * static_cast<float>(i);
            r.density = 1000.0f;
            r.id = i;
        }
        ok_ = writeParticleBin(framePath, *frame).ok();
        size_ = ok_ ? std::filesystem::file_size(path_, ignored) : 0;
    }
    ~BenchFrame() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string &path() const { return path_; }
    bool ok() const { return ok_; }
    std::size_t size() const { return size_; }

private:
    std::string path_;
    bool ok_ = false;
    std::size_t size_ = 0;
};

const BenchFrame &benchFrame() {
    static const BenchFrame frame;
    return frame;
}

void BM_ReadParticleBin(benchmark::State &state) {
    const BenchFrame &file = benchFrame();
    if (!file.ok()) {
        state.SkipWithError("could not write the benchmark frame");
        return;
    }
    for (auto _ : state) {
        auto frame = readParticleBin(file.path(), static_cast<std::int32_t>(state.range(0)));
        if (!frame) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(frame->particles.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_ReadParticleBin)->Arg(100)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

// One read of the whole file into a freshly allocated buffer: the floor.
void BM_RawRead(benchmark::State &state) {
    const BenchFrame &file = benchFrame();
    if (!file.ok()) {
        state.SkipWithError("could not write the benchmark frame");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[file.size()]);
        std::size_t got = 0;
#if defined(_WIN32)
        if (std::FILE *f = std::fopen(file.path().c_str(), "rb")) {
            got = std::fread(buffer.get(), 1, file.size(), f);
            std::fclose(f);
        }
#else
        const int fd = ::open(file.path().c_str(), O_RDONLY);
        if (fd >= 0) {
            while (got < file.size()) {
                const ssize_t n = ::read(fd, buffer.get() + got, file.size() - got);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            ::close(fd);
        }
#endif
        if (got != file.size()) {
            state.SkipWithError("raw read failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// kestrano-host check over a 1,000-frame sequence of 100,000-particle .bin
// frames, against reading every file once (whole, raw; with one thread, and
// with the check's threads in the same iteration) and against reading every
// frame through its reader. The frames are hard links to one written
// frame, so the sequence costs one frame of disk and every run reads from the
// same cached bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bench/read_baselines.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_check.h"
#include "sequence/sequence_descriptor.h"
#include "sequence/sequence_path.h"

namespace {

using namespace kestrano;

constexpr int kFrames = 1000;
constexpr int kParticles = 100'000;

// Builds the sequence on disk in its constructor and removes it in its destructor. ok_ turns true
// only at the constructor's last step, so an early return leaves it false, and each benchmark must
// test ok() before it uses the paths or the size.
class BenchSequence {
public:
    BenchSequence() {
        std::error_code error;
        folder_ = std::filesystem::temp_directory_path(error) / "kestrano_bench_check";
        // Clears what an interrupted run may have left, since create_hard_link fails on a name
        // that already exists.
        std::filesystem::remove_all(folder_, error);
        std::filesystem::create_directories(folder_, error);
        sequence::ParticleBinFrame frame;
        sequence::ParticleBinHeader &h = frame.header;
        h.identifier = sequence::kParticleBinMagic;
        sequence::setFluidName(h, "bench");
        h.version = 9;
        h.scale = 1.0f;
        h.fluidType = 8;
        h.fps = 30;
        h.count = kParticles;
        frame.particles.resize(kParticles);
        // Position and id differ from particle to particle. Every index here is below 2^24, so the
        // float holds it exactly.
        for (int i = 0; i < kParticles; ++i) {
            frame.particles[static_cast<std::size_t>(i)].position[0] = static_cast<float>(i);
            frame.particles[static_cast<std::size_t>(i)].id = i;
        }
        // Frame numbers start at 1 and vector indexes at 0: paths_[0] is fluid0001.bin and
        // paths_[999] is fluid1000.bin.
        for (int f = 1; f <= kFrames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "fluid%04d.bin", f);
            paths_.push_back((folder_ / name).string());
        }
        if (!sequence::writeParticleBin(paths_[0], frame).ok())
            return;
        for (std::size_t i = 1; i < paths_.size(); ++i) {
            // A file system without hard links gets a full copy instead, which costs a frame of
            // disk per file. Only when the copy fails too does the constructor give up.
            std::filesystem::create_hard_link(paths_[0], paths_[i], error);
            if (error && !std::filesystem::copy_file(paths_[0], paths_[i], error))
                return;
        }
        // On failure file_size sets error and returns the largest value of its type; ok_ then
        // stays false, so that size is never used.
        size_ = static_cast<std::size_t>(std::filesystem::file_size(paths_[0], error));
        ok_ = !error;
    }
    ~BenchSequence() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::vector<std::string> &paths() const { return paths_; }
    std::size_t size() const { return size_; }
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
    std::size_t size_ = 0;
    bool ok_ = false;
};

const BenchSequence &benchSequence() {
    // Built by the first benchmark that asks, before its timed loop, then shared by the others. It
    // is destroyed at normal program exit, which is when the folder goes.
    static const BenchSequence sequence;
    return sequence;
}

void setBytes(benchmark::State &state, const BenchSequence &s) {
    // All frames have the same size, so one pass over the sequence is kFrames times the size of
    // the first file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames *
                            static_cast<std::int64_t>(s.size()));
}

void BM_CheckSequence(benchmark::State &state) {
    const BenchSequence &s = benchSequence();
    if (!s.ok()) {
        state.SkipWithError("could not write the benchmark sequence");
        return;
    }
    for (auto _ : state) {
        // The check is given the first frame's path alone and has to find the others itself; the
        // frame count tested below shows that it did.
        const sequence::SequenceCheckOutcome outcome = sequence::checkSequence(s.paths()[0], 100);
        if (!outcome.check || !outcome.check->complete() || outcome.check->frames.size() != kFrames) {
            state.SkipWithError("the check did not read the whole sequence");
            return;
        }
        benchmark::DoNotOptimize(outcome.check->frames.data());
    }
    setBytes(state, s);
}
BENCHMARK(BM_CheckSequence)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every file read once, whole, into a fresh buffer: the floor.
void BM_ReadEveryFileOnce(benchmark::State &state) {
    const BenchSequence &s = benchSequence();
    if (!s.ok()) {
        state.SkipWithError("could not write the benchmark sequence");
        return;
    }
    for (auto _ : state) {
        for (const std::string &path : s.paths()) {
            // new char[] leaves the bytes unset, so no time goes into zeroing them before fread
            // fills them.
            std::unique_ptr<char[]> buffer(new char[s.size()]);
            std::size_t got = 0;
            if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
                got = std::fread(buffer.get(), 1, s.size(), f);
                std::fclose(f);
            }
            // A file that does not open leaves got at 0 and is caught here along with a short
            // read.
            if (got != s.size()) {
                state.SkipWithError("raw read failed");
                return;
            }
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
        }
    }
    setBytes(state, s);
}
BENCHMARK(BM_ReadEveryFileOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check against reading every file once with as many threads as the
// check reads with, in the same iteration: each thread reads the files it
// takes whole into a buffer of its own at the limit of bench/read_baselines.h.
void BM_CheckAgainstReadingEveryFile(benchmark::State &state) {
    const BenchSequence &s = benchSequence();
    if (!s.ok())
        return state.SkipWithError("could not write the benchmark sequence");
    // hardware_concurrency() may return 0 when the count is unknown; max() raises that to 1, so at
    // least the calling thread is counted.
    const std::size_t threads =
        std::min<std::size_t>(sequence::kCheckReadingThreads, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<bench::LimitBuffer> buffers(threads);
    // Reserved ahead of the timed loop, so running out of memory is reported here rather than
    // inside a helper thread.
    for (bench::LimitBuffer &b : buffers)
        if (!b.reserve(s.size()))
            return state.SkipWithError("no memory for the plain reads");
    using Clock = std::chrono::steady_clock;
    double check = 0, readOnce = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        // Rounds 0 and 2 run the check first and round 1 the plain reads, so neither side always
        // follows the other.
        const bool checkFirst = rounds % 2 == 0;
        const auto timeCheck = [&] {
            const auto start = Clock::now();
            const sequence::SequenceCheckOutcome outcome = sequence::checkSequence(s.paths()[0], 100);
            // The clock is read before the outcome is tested and destroyed, so neither is counted.
            check += std::chrono::duration<double>(Clock::now() - start).count();
            return outcome.check && outcome.check->complete() && outcome.check->frames.size() == kFrames;
        };
        const auto timeReads = [&] {
            const auto start = Clock::now();
            std::atomic<std::size_t> next{0};
            std::atomic<bool> failed{false};
            const auto work = [&](std::size_t t) {
                // fetch_add gives each index to one thread only, so no file is read twice. Each
                // thread stops at its first index past the end: with 4 threads, next finishes at
                // 1004. buffers[t] belongs to thread t alone and needs no lock.
                for (std::size_t i; (i = next.fetch_add(1)) < s.paths().size();)
                    if (!bench::readWholeFile(s.paths()[i], buffers[t].reserve(s.size()), s.size()))
                        failed = true;
            };
            std::vector<std::thread> helpers;
            for (std::size_t t = 1; t < threads; ++t)
                helpers.emplace_back(work, t);
            // The calling thread works as number 0, so threads - 1 helpers make up the full count.
            // The joins must come before the clock is read and before next and failed, which the
            // helpers hold by reference, go out of scope.
            work(0);
            for (std::thread &h : helpers)
                h.join();
            readOnce += std::chrono::duration<double>(Clock::now() - start).count();
            return !failed;
        };
        // The operands run from left to right, which sets the order of the two parts; if the first
        // fails, the second is not run.
        if (checkFirst ? !timeCheck() || !timeReads() : !timeReads() || !timeCheck())
            return state.SkipWithError("the check or a plain read did not read the whole sequence");
        ++rounds;
    }
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["read_once_ms"] = 1e3 * readOnce / static_cast<double>(rounds);
    // A ratio of sums over all rounds. If the check took 3 s and the reads 2 s over 3 rounds, this
    // is 1.5 and read_once_ms is about 667.
    state.counters["x_read_once"] = check / readOnce;
    setBytes(state, s);
}
// The time reported per iteration covers both parts; the counters are what separate them.
BENCHMARK(BM_CheckAgainstReadingEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every frame through the .bin reader, nothing else.
void BM_ReadEveryFrame(benchmark::State &state) {
    const BenchSequence &s = benchSequence();
    if (!s.ok()) {
        state.SkipWithError("could not write the benchmark sequence");
        return;
    }
    for (auto _ : state) {
        for (const std::string &path : s.paths()) {
            // The frame lives for one pass of the inner loop, so allocating and freeing its
            // particles is part of the time.
            auto frame = sequence::readParticleBin(path, 100);
            if (!frame) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(frame->particles.data());
        }
    }
    setBytes(state, s);
}
BENCHMARK(BM_ReadEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

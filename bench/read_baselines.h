#pragma once
// What a reader is measured against, in the same run and the same iteration:
// one read() of the file into a buffer that is reused and already faulted in
// (the real limit), and one into a freshly allocated buffer (which also pays
// the kernel for every new page). A reader benchmark times its reader with
// ReaderAgainstBaselines::timeReader and reports both ratios as counters, so
// repetitions give their medians and spread beside the times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrano::bench {

/// One read of the whole file at `path` into `buffer` (`size` bytes); true
/// when every byte arrived.
inline bool readWholeFile(const std::string &path, char *buffer, std::size_t size) {
    std::size_t got = 0;
#if defined(_WIN32)
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(buffer, 1, size, f);
        std::fclose(f);
    }
#else
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        while (got < size) {
            const ssize_t n = ::read(fd, buffer + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
#endif
    return got == size;
}

/// Times a reader and both plain reads of the same files, iteration by
/// iteration. Register the benchmark with UseManualTime(): its time is the
/// reader's alone.
class ReaderAgainstBaselines {
public:
    explicit ReaderAgainstBaselines(benchmark::State &state) : state_(state) {}
    ReaderAgainstBaselines(const ReaderAgainstBaselines &) = delete;
    ReaderAgainstBaselines &operator=(const ReaderAgainstBaselines &) = delete;

    /// Runs `read` (which returns false on failure) timed, then reads each of
    /// `files` (path and size) once into the reused buffer and once into a
    /// fresh one. False when anything failed; the benchmark is then skipped.
    template <typename Read>
    bool timeReader(Read &&read, const std::vector<std::pair<std::string, std::size_t>> &files) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const bool ok = read();
        const auto readerEnd = Clock::now();
        if (!ok)
            return fail("read failed");
        state_.SetIterationTime(std::chrono::duration<double>(readerEnd - start).count());
        reader_ += std::chrono::duration<double>(readerEnd - start).count();

        for (const auto &[path, size] : files) {
            if (reused_.size() < size) {
                reused_.resize(size);
                std::memset(reused_.data(), 1, size);  // every page faulted in before it is timed
            }
            const auto limitStart = Clock::now();
            if (!readWholeFile(path, reused_.data(), size))
                return fail("plain read failed");
            limit_ += std::chrono::duration<double>(Clock::now() - limitStart).count();
            benchmark::DoNotOptimize(reused_.data());

            const auto freshStart = Clock::now();
            std::unique_ptr<char[]> buffer(new char[size]);
            if (!readWholeFile(path, buffer.get(), size))
                return fail("plain read failed");
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
            buffer.reset();
            fresh_ += std::chrono::duration<double>(Clock::now() - freshStart).count();
            bytes_ += size;
        }
        ++rounds_;
        return true;
    }

    /// Also reports the reader's time per item ("ns_per_item") for `items` per read.
    void setItemsPerRead(std::int64_t items) { items_ = items; }

    /// Sets the counters: the plain reads' times per iteration and the
    /// reader's ratio to each ("x_limit" is the one the goals are set against).
    ~ReaderAgainstBaselines() {
        if (rounds_ == 0 || limit_ <= 0 || fresh_ <= 0)
            return;
        state_.counters["limit_ms"] = 1e3 * limit_ / static_cast<double>(rounds_);
        state_.counters["fresh_ms"] = 1e3 * fresh_ / static_cast<double>(rounds_);
        state_.counters["x_limit"] = reader_ / limit_;
        state_.counters["x_fresh"] = reader_ / fresh_;
        state_.SetBytesProcessed(static_cast<std::int64_t>(bytes_));
        if (items_ > 0)
            state_.counters["ns_per_item"] = 1e9 * reader_ / static_cast<double>(rounds_) / static_cast<double>(items_);
    }

private:
    bool fail(const char *why) {
        state_.SkipWithError(why);
        return false;
    }

    benchmark::State &state_;
    std::vector<char> reused_;
    double reader_ = 0, limit_ = 0, fresh_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t rounds_ = 0;
    std::int64_t items_ = 0;
};

}  // namespace kestrano::bench

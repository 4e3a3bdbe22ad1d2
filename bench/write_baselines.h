#pragma once
// What a writer is measured against, in the same run and the same iteration:
// the same file operations done with plain write() calls on bytes already in
// memory (a new pending name created exclusively, one write of the whole
// file, close, rename over the last file). A writer benchmark times its
// writer with WriterAgainstBaseline::time and reports the ratio as a counter
// ("x_write"), so repetitions give its median and spread beside the times.
// The order of the timed parts turns round from one iteration to the next.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrano::bench {

/// Writes `bytes` as the file `path` the plain way: a new file beside it,
/// one write, close, and a rename over whatever `path` held. True when every
/// step succeeded.
inline bool plainWriteAndRename(const std::string &path, std::span<const unsigned char> bytes) {
    const std::string pending = path + ".plain";
    std::remove(pending.c_str());
#if defined(_WIN32)
    std::FILE *f = std::fopen(pending.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    std::remove(path.c_str());
    return written && closed && std::rename(pending.c_str(), path.c_str()) == 0;
#else
    const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0)
            break;
        put += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return put == bytes.size() && closed && std::rename(pending.c_str(), path.c_str()) == 0;
#endif
}

/// Times a writer and the plain write of its bytes, iteration by iteration.
/// Register the benchmark with UseManualTime(): its time is the writer's alone.
class WriterAgainstBaseline {
public:
    /// `bytes` are the file the writer makes, kept in memory (and so already
    /// faulted in) for the plain write to `baselinePath`.
    WriterAgainstBaseline(benchmark::State &state, std::string baselinePath, std::vector<unsigned char> bytes)
        : state_(state), baselinePath_(std::move(baselinePath)), bytes_(std::move(bytes)) {}
    WriterAgainstBaseline(const WriterAgainstBaseline &) = delete;
    WriterAgainstBaseline &operator=(const WriterAgainstBaseline &) = delete;

    /// Runs `write` and the plain write once each, in a turning order;
    /// `write` returns false on failure. False when anything failed; the
    /// benchmark is then skipped.
    bool time(const std::function<bool()> &write) {
        using Clock = std::chrono::steady_clock;
        double spent[2] = {0, 0};
        const std::function<bool()> parts[2] = {write, [this] { return plainWriteAndRename(baselinePath_, bytes_); }};
        for (int k = 0; k < 2; ++k) {
            const int which = static_cast<int>((rounds_ + static_cast<std::uint64_t>(k)) % 2);
            const auto start = Clock::now();
            const bool ok = parts[which]();
            spent[which] = std::chrono::duration<double>(Clock::now() - start).count();
            if (!ok)
                return fail(which == 1 ? "plain write failed" : "writer failed");
        }
        state_.SetIterationTime(spent[0]);
        writer_ += spent[0];
        plain_ += spent[1];
        ++rounds_;
        return true;
    }

    /// Sets the counters: the plain write's time per iteration and the
    /// writer's ratio to it ("x_write").
    ~WriterAgainstBaseline() {
        std::remove(baselinePath_.c_str());
        if (rounds_ == 0 || plain_ <= 0)
            return;
        state_.counters["write_ms"] = 1e3 * plain_ / static_cast<double>(rounds_);
        state_.counters["x_write"] = writer_ / plain_;
        state_.SetBytesProcessed(static_cast<std::int64_t>(bytes_.size() * rounds_));
    }

private:
    bool fail(const char *why) {
        state_.SkipWithError(why);
        return false;
    }

    benchmark::State &state_;
    std::string baselinePath_;
    std::vector<unsigned char> bytes_;
    double writer_ = 0, plain_ = 0;
    std::uint64_t rounds_ = 0;
};

}  // namespace kestrano::bench

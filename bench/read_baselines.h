#pragma once
// What a reader is measured against, in the same run and the same iteration.
// The limit is the best read this machine does: one read() of the whole file
// into a buffer that is page-aligned, hinted for huge pages, already faulted
// in and reused. Beside it come the kinder reads: into a reused std::vector
// (4 KiB pages, data a few bytes into its first page) and into a freshly
// allocated buffer (which also pays the kernel for every new page). A reader
// benchmark times its reader with ReaderAgainstBaselines::timeReader and
// reports its ratio to each as counters, so repetitions give their medians
// and spread beside the times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kestrano::bench {

/// Reads the whole file at `path` into `buffer` (`size` bytes) with one
/// read() where the system allows it; true when every byte arrived.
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

/// The limit's buffer: page-aligned (to a huge page where there are any),
/// hinted for huge pages, every page faulted in once, then reused.
class LimitBuffer {
public:
    LimitBuffer() = default;
    LimitBuffer(const LimitBuffer &) = delete;
    LimitBuffer &operator=(const LimitBuffer &) = delete;
    ~LimitBuffer() { release(); }

    /// At least `size` bytes, faulted in; null when memory ran out.
    char *reserve(std::size_t size) {
        if (size <= capacity_ && data_)
            return data_;
        release();
        constexpr std::size_t kHugePage = std::size_t{2} << 20;
        const std::size_t rounded = (std::max<std::size_t>(size, 1) + kHugePage - 1) / kHugePage * kHugePage;
#if defined(_WIN32)
        data_ = static_cast<char *>(::operator new(rounded, std::align_val_t(kHugePage), std::nothrow));
#else
        void *mapped = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = mapped == MAP_FAILED ? nullptr : static_cast<char *>(mapped);
#if defined(MADV_HUGEPAGE)
        if (data_)
            ::madvise(data_, rounded, MADV_HUGEPAGE);
#endif
#endif
        if (!data_)
            return nullptr;
        capacity_ = rounded;
        std::memset(data_, 1, rounded);  // every page faulted in before it is timed
        return data_;
    }

private:
    void release() {
        if (!data_)
            return;
#if defined(_WIN32)
        ::operator delete(data_, std::align_val_t(std::size_t{2} << 20));
#else
        ::munmap(data_, capacity_);
#endif
        data_ = nullptr;
        capacity_ = 0;
    }

    char *data_ = nullptr;
    std::size_t capacity_ = 0;
};

/// Times a reader and the plain reads of the same files, iteration by
/// iteration. Register the benchmark with UseManualTime(): its time is the
/// reader's alone.
class ReaderAgainstBaselines {
public:
    explicit ReaderAgainstBaselines(benchmark::State &state) : state_(state) {}
    ReaderAgainstBaselines(const ReaderAgainstBaselines &) = delete;
    ReaderAgainstBaselines &operator=(const ReaderAgainstBaselines &) = delete;

    /// Runs `read` (which returns false on failure) timed, and reads each of
    /// `files` (path and size) once each way; the reader goes first in one
    /// iteration and last in the next, and the plain reads take turns, so
    /// that no side always finds the page cache as another left it. False
    /// when anything failed; the benchmark is then skipped.
    template <typename Read>
    bool timeReader(Read &&read, const std::vector<std::pair<std::string, std::size_t>> &files) {
        const bool readerFirst = rounds_ % 2 == 0;
        if (readerFirst && !timeTheReader(read))
            return false;
        for (std::size_t k = 0; k < kPlainReads; ++k)
            if (!plainReads(static_cast<Plain>((k + rounds_) % kPlainReads), files))
                return false;
        if (!readerFirst && !timeTheReader(read))
            return false;
        for (const auto &file : files)
            bytes_ += file.second;
        ++rounds_;
        return true;
    }

    /// Also reports the reader's time per item ("ns_per_item") for `items` per read.
    void setItemsPerRead(std::int64_t items) { items_ = items; }

    /// Sets the counters: the plain reads' times per iteration and the
    /// reader's ratio to each ("x_limit" is the one the goals are set against).
    ~ReaderAgainstBaselines() {
        const double limit = plain_[Limit], vector = plain_[Vector], fresh = plain_[Fresh];
        if (rounds_ == 0 || limit <= 0 || vector <= 0 || fresh <= 0)
            return;
        const auto perRound = [&](double seconds) { return 1e3 * seconds / static_cast<double>(rounds_); };
        state_.counters["limit_ms"] = perRound(limit);
        state_.counters["vector_ms"] = perRound(vector);
        state_.counters["fresh_ms"] = perRound(fresh);
        state_.counters["x_limit"] = reader_ / limit;
        state_.counters["x_vector"] = reader_ / vector;
        state_.counters["x_fresh"] = reader_ / fresh;
        state_.SetBytesProcessed(static_cast<std::int64_t>(bytes_));
        if (items_ > 0)
            state_.counters["ns_per_item"] = 1e9 * reader_ / static_cast<double>(rounds_) / static_cast<double>(items_);
    }

private:
    enum Plain : std::size_t { Limit, Vector, Fresh };
    static constexpr std::size_t kPlainReads = 3;
    using Clock = std::chrono::steady_clock;

    template <typename Read>
    bool timeTheReader(Read &read) {
        const auto start = Clock::now();
        const bool ok = read();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok)
            return fail("read failed");
        state_.SetIterationTime(seconds);
        reader_ += seconds;
        return true;
    }

    bool plainReads(Plain kind, const std::vector<std::pair<std::string, std::size_t>> &files) {
        for (const auto &[path, size] : files) {
            char *into = nullptr;
            if (kind == Limit) {
                into = limit_.reserve(size);
            } else if (kind == Vector && vector_.size() < size) {
                vector_.resize(size);
                std::memset(vector_.data(), 1, size);
            }
            if (kind == Vector)
                into = vector_.data();
            if (kind != Fresh && !into)
                return fail("no memory for the plain read");
            const auto start = Clock::now();
            std::unique_ptr<char[]> fresh;
            if (kind == Fresh)
                into = (fresh = std::unique_ptr<char[]>(new char[size])).get();
            if (!readWholeFile(path, into, size))
                return fail("plain read failed");
            benchmark::DoNotOptimize(into);
            benchmark::ClobberMemory();
            fresh.reset();
            plain_[kind] += std::chrono::duration<double>(Clock::now() - start).count();
        }
        return true;
    }

    bool fail(const char *why) {
        state_.SkipWithError(why);
        return false;
    }

    benchmark::State &state_;
    LimitBuffer limit_;
    std::vector<char> vector_;
    double reader_ = 0;
    std::array<double, kPlainReads> plain_{};
    std::size_t bytes_ = 0;
    std::uint64_t rounds_ = 0;
    std::int64_t items_ = 0;
};

}  // namespace kestrano::bench

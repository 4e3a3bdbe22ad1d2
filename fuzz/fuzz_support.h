#pragma once
// Shared pieces of the fuzz targets: the input as a file (the frame readers
// open frames by path) and checks that stop the run with a message.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrano::fuzz {

/// Stops the run with a message: libFuzzer records the input as a crash.
[[noreturn]] inline void fail(const char *what, const char *file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

#define KESTRANO_FUZZ_CHECK(condition) ((condition) ? void(0) : ::kestrano::fuzz::fail(#condition, __FILE__, __LINE__))

/// One file per process holding the current input, rewritten for every run
/// and removed when the process ends. In /dev/shm where there is one, so
/// that runs do not wait for a disk.
class InputFile {
public:
    explicit InputFile(const char *extension) {
        const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        path_ = std::string(folder ? folder : "/tmp") + "/kestrano-fuzz-" + std::to_string(getpid()) + "." + extension;
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    /// The file's path, after it has been made to hold exactly `data`.
    const std::string &write(const std::uint8_t *data, std::size_t size) {
        std::FILE *file = std::fopen(path_.c_str(), "wb");
        KESTRANO_FUZZ_CHECK(file != nullptr);
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        KESTRANO_FUZZ_CHECK(std::fclose(file) == 0 && written);
        return path_;
    }

private:
    std::string path_;
};

}  // namespace kestrano::fuzz

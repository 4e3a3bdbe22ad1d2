#pragma once
// C stdio streams with RAII and 64-bit positions; the same code serves the
// Linux and the Windows builds.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace kestrano::core {

struct FileCloser {
    void operator()(std::FILE *file) const noexcept {
        if (file)
            std::fclose(file);
    }
};

/// An owned stdio stream; closing is the unique_ptr's reset.
using FileStream = std::unique_ptr<std::FILE, FileCloser>;

/// Opens `path` with the stdio `mode` ("rb", "wb", ...); empty on failure.
FileStream openFileStream(const std::string &path, const char *mode);

/// Moves to byte `offset` from the start; false when the stream refuses.
bool seekFileStream(std::FILE *file, std::uint64_t offset);

/// The stream's total size in bytes, keeping its position; none when the
/// stream cannot seek.
std::optional<std::uint64_t> fileStreamSize(std::FILE *file);

}  // namespace kestrano::core

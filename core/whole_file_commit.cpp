#include "core/whole_file_commit.h"

#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace kestrano::core {

namespace {

bool replaceFile(const std::string &from, const std::string &to) {
#if defined(_WIN32)
    // The standard rename refuses an existing target here.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

std::string temporaryNameFor(const std::string &path) { return path + ".part"; }

bool commitWholeFile(const std::string &path, std::span<const unsigned char> bytes) {
    const std::string temporary = temporaryNameFor(path);
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && replaceFile(temporary, path))
        return true;
    std::remove(temporary.c_str());
    return false;
}

}  // namespace kestrano::core

/*
 * Writes the bytes to a ".part" file in the target's own folder, then renames it over the target.
 * The target is not touched before that rename, so an earlier failure leaves it as it was.
 */
#include "core/file_replace.h"

#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace kestrano::core {

namespace {

// std::rename does not replace an existing file on every platform.
bool renameReplacing(const std::string &from, const std::string &to) {
#if defined(_WIN32)
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

std::string temporaryNameFor(const std::string &path) { return path + ".part"; }

ReplaceResult replaceFileWhole(const std::string &path, std::span<const unsigned char> bytes) {
    const std::string temporary = temporaryNameFor(path);
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return ReplaceResult::NotOpened;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Each result is stored before any is tested, so the file is closed even after a failed write,
    // and always before the rename or removal below.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && renameReplacing(temporary, path))
        return ReplaceResult::Written;
    std::remove(temporary.c_str());
    return ReplaceResult::NotWritten;
}

}  // namespace kestrano::core

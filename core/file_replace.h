#pragma once
// Writing a file so that its name never shows a partial file: the bytes go
// under a temporary name beside it, which is renamed once they are all there.

#include <span>
#include <string>

namespace kestrano::core {

enum class ReplaceResult {
    Written,
    NotOpened,   ///< the temporary file could not be made (no folder, no permission)
    NotWritten,  ///< some byte did not reach the disk (full, size limit) or the rename failed
};

/// The temporary name `replaceFileWhole` writes before renaming.
std::string temporaryNameFor(const std::string &path);

/// Creates or replaces the file at `path` with `bytes`. Unless Written,
/// nothing is left under the temporary name and a file already at `path` is
/// as it was.
ReplaceResult replaceFileWhole(const std::string &path, std::span<const unsigned char> bytes);

}  // namespace kestrano::core

#pragma once
// Writing a file so that its name only ever shows a complete file: the bytes
// go to a temporary name beside it, which is renamed once every byte is down.

#include <span>
#include <string>

namespace kestrano::core {

/// The temporary name a file is written under before it takes `path`.
std::string temporaryNameFor(const std::string &path);

/// Writes `bytes` to temporaryNameFor(`path`), then replaces `path` with it.
/// On any failure (cannot create, a byte that does not reach the disk, a
/// rename refused) the temporary file is removed and `path` keeps what it held.
bool commitWholeFile(const std::string &path, std::span<const unsigned char> bytes);

}  // namespace kestrano::core

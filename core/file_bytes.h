#pragma once
// Whole-file reads and writes by plain path (binary, C stdio).

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrano::core {

/// Every byte of the file at `path`; none when it cannot be opened, read or
/// held in memory.
std::optional<std::vector<unsigned char>> readWholeFile(const std::string &path);

/// True when the file at `path` opens for reading (it is closed again at once).
bool fileOpensForReading(const std::string &path);

/// Creates or replaces the file at `path` with `bytes`; false when it cannot
/// be opened or any byte fails to reach it.
bool writeWholeFile(const std::string &path, std::span<const unsigned char> bytes);

}  // namespace kestrano::core

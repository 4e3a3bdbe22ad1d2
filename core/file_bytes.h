#pragma once
// Whole-file reads and writes by plain path (binary, C stdio).

#include <span>
#include <string>
#include <vector>

#include "core/read_result.h"
#include "core/write_status.h"

namespace kestrano::core {

/// Every byte of the regular file at `path`, or why not: DidNotOpen,
/// NotRegularFile (never blocks on a FIFO or device), CutShort when a read
/// fails, OutOfMemory.
ReadResult<std::vector<unsigned char>> readWholeFile(const std::string &path);

/// True when `path` names a regular file that opens for reading (closed again
/// at once). Never blocks: a FIFO or device counts as missing.
bool fileOpensForReading(const std::string &path);

/// Creates or replaces the file at `path` with `bytes` through a pending file
/// (PendingFile), so that a failure keeps what `path` held; false, with the
/// reason in `why`, when the file could not be written whole.
bool writeWholeFile(const std::string &path, std::span<const unsigned char> bytes, WriteStatus *why = nullptr);

}  // namespace kestrano::core

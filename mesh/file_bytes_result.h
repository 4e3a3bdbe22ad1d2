#pragma once
// A frame file's bytes, or why they could not be had.

#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/read_result.h"

namespace kestrano::mesh {

/// Every byte of the file at `path`; DidNotOpen when it cannot be opened,
/// read or held.
inline core::ReadResult<std::vector<unsigned char>> readFileBytes(const std::string &path) {
    auto bytes = core::readWholeFile(path);
    if (!bytes)
        return core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
    return std::move(*bytes);
}

}  // namespace kestrano::mesh

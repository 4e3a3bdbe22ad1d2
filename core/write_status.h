#pragma once
// Why a file could not be written, in words an artist can act on.

#include <cstdint>
#include <string_view>

namespace kestrano::core {

enum class WriteStatus : std::uint8_t {
    Written,
    NotRegularFile,  ///< a FIFO, device, socket or folder holds the name
    NameTaken,       ///< every pending name beside the file is taken
    DidNotCreate,    ///< a missing or unwritable folder
    CutShort,        ///< not every byte reached the disk (a full disk)
    DidNotRename,    ///< the whole file could not take its name
    TooLarge,        ///< more than the format's sizes can describe
};

/// Words for `status` ("not a regular file").
std::string_view writeStatusText(WriteStatus status);

}  // namespace kestrano::core

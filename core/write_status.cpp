/*
 * Maps each write status to fixed words; the views point at string literals, so they stay valid
 * for the whole run.
 */
#include "core/write_status.h"

namespace kestrano::core {

std::string_view writeStatusText(WriteStatus status) {
    switch (status) {
    case WriteStatus::Written: return "written";
    case WriteStatus::NotRegularFile: return "not a regular file";
    case WriteStatus::NameTaken: return "its pending file names are all taken";
    case WriteStatus::DidNotCreate: return "could not be created";
    case WriteStatus::CutShort: return "not every byte reached the disk";
    case WriteStatus::DidNotRename: return "the whole file could not take its name";
    case WriteStatus::TooLarge: return "too large for its format";
    }
    // Reached only by a value outside the enumeration, since every listed status returns above.
    return "could not be written";
}

}  // namespace kestrano::core

// Why a file the tool was given did not open, in the system's words, so that
// "did not open" says whether the file is missing, forbidden or a folder.
#ifndef KESTRANO_HEADLESS_OPEN_FAILURE_H
#define KESTRANO_HEADLESS_OPEN_FAILURE_H

#include <string>

#include "core/read_result.h"

namespace kestrano::headless {

/// "no such file", "permission denied", "a directory", ... for `path` as it
/// is now; "" when nothing keeps it from opening as a regular file.
std::string openFailureReason(const std::string &path);

/// The fault's description, with the system's reason added when the file did
/// not open or is no regular file: "did not open: no such file".
std::string describeWithOpenReason(const core::ReadFault &fault, const std::string &path);

}  // namespace kestrano::headless

#endif

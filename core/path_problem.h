#pragma once
// Why a path cannot be read or written, in words an artist reads after the
// path ("/sim/fluid0001.bin: no such file or folder").

#include <string>

namespace kestrano::core {

/// The system's reason for error number `error` (an errno value).
std::string systemReason(int error);

/// Why `path` cannot be read as a regular file; "" when it can.
std::string fileReadProblem(const std::string &path);

/// Why new files cannot be made in `folder`; "" when they can (as far as the
/// system tells without making one).
std::string folderWriteProblem(const std::string &folder);

}  // namespace kestrano::core

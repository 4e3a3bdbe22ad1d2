#pragma once
// kestrano.FormatError: a file that the format library refuses, with the
// reader's reason (what, at which byte offset, in which field). A file that
// is not there is the usual FileNotFoundError instead.

#include <pybind11/pybind11.h>

#include <string>

#include "core/read_result.h"

namespace kestrano::python {

/// Raises what `fault` means for the file at `path`: an OSError subclass
/// (FileNotFoundError, PermissionError, IsADirectoryError) when the file did
/// not open or is a folder, else FormatError.
[[noreturn]] void raiseReadFault(const std::string &path, const core::ReadFault &fault);

}  // namespace kestrano::python

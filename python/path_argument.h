#pragma once
// Paths between Python and the format library. A path comes in as str,
// bytes or os.PathLike and goes to the readers as the bytes the system
// names the file by; one going back out is decoded the way os.fsdecode does,
// so that it names the same file again.

#include <pybind11/pybind11.h>

#include <string>

namespace kestrano::python {

/// `path` (str, bytes or os.PathLike) as the file system's bytes.
std::string pathArgument(pybind11::handle path);

/// `bytes` as os.fsdecode gives them.
pybind11::str pathText(const std::string &bytes);

/// Stored text (names, texts of a file) as str: UTF-8 where it is, other
/// bytes kept as lone surrogates, so that nothing is lost.
pybind11::str storedText(std::string_view bytes);

}  // namespace kestrano::python

#pragma once
// The parts of the kestrano module, each adding its functions and types.

#include <pybind11/pybind11.h>

namespace kestrano::python {

void registerFormatError(pybind11::module_ &module);
void registerFrame(pybind11::module_ &module);
void registerWriters(pybind11::module_ &module);
void registerSdReader(pybind11::module_ &module);
void registerSequenceCheck(pybind11::module_ &module);

}  // namespace kestrano::python

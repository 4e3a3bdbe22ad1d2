// The kestrano Python module: the format library's readers and writers for
// pipeline scripts, with numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "python/module_parts.h"

PYBIND11_MODULE(kestrano, module) {
    namespace py = pybind11;
    module.doc() =
        "Kestrano's frame formats from Python: particle and mesh frames, SD animation files and sequences, with "
        "numpy arrays.";
    py::module_::import("numpy");
    kestrano::python::registerFormatError(module);
    kestrano::python::registerFrame(module);
    kestrano::python::registerWriters(module);
    kestrano::python::registerSdReader(module);
    kestrano::python::registerSequenceCheck(module);
}

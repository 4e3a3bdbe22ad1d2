/*
 * Converts paths with Python's own os.fsencode and os.fsdecode, and stored text with CPython's
 * UTF-8 decoder, so callers must hold the GIL.
 */
#include "python/path_argument.h"

namespace kestrano::python {

namespace py = pybind11;

std::string pathArgument(py::handle path) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    return std::string(encoded);
}

py::str pathText(const std::string &bytes) { return py::module_::import("os").attr("fsdecode")(py::bytes(bytes)); }

py::str storedText(std::string_view bytes) {
    PyObject *text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
    if (!text)
        throw py::error_already_set();
    // PyUnicode_DecodeUTF8 returns a new reference, so it is stolen here; borrowing it would leak
    // the string.
    return py::reinterpret_steal<py::str>(text);
}

}  // namespace kestrano::python

/*
 * Turns a failed read into the Python exception that suits it. registerFormatError() must run
 * first, as it creates the type that raiseReadFault() raises. Faults of the file system become
 * OSError, lack of memory becomes std::bad_alloc, and the rest become FormatError with the fault's
 * details as attributes.
 */
#include "python/format_error.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "python/module_parts.h"
#include "python/path_argument.h"

namespace kestrano::python {

namespace py = pybind11;

namespace {

// Holds its own reference for the life of the process; the module takes another when the type is
// added.
PyObject *formatErrorType = nullptr;

constexpr const char *kFormatErrorDoc = "A file the format library refuses.\n\n"
                                        "Attributes: path (the file), status (what is wrong, \"cut short\"), offset\n"
                                        "(the byte where it showed), field (what was being read, \"particle count\"),\n"
                                        "reason (the reader's one line, \"cut short at byte 40 (particle count)\").";

// The errno a failed open of `path` gives, so that Python picks its own
// OSError subclass for it.
int openErrno(const std::string &path) {
    // The error_code overload reports instead of throwing. A missing file gives ENOENT, hence
    // FileNotFoundError; a folder that may not be searched gives EACCES, hence PermissionError.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return error && error.value() != ENOENT ? error.value() : ENOENT;
    // Cleared so that a value left by an earlier call is not taken for this open's failure.
    errno = 0;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return EIO;  // it opens now: it did not when it was read
    }
    return errno ? errno : EIO;
}

[[noreturn]] void raiseOsError(const std::string &path, int code) {
    errno = code;
    const py::str name = pathText(path);
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
    throw py::error_already_set();
}

}  // namespace

void registerFormatError(py::module_ &module) {
    formatErrorType = PyErr_NewExceptionWithDoc("kestrano.FormatError", kFormatErrorDoc, PyExc_ValueError, nullptr);
    if (!formatErrorType)
        throw py::error_already_set();
    module.add_object("FormatError", py::handle(formatErrorType));
}

void raiseReadFault(const std::string &path, const core::ReadFault &fault) {
    if (fault.status == core::ReadStatus::DidNotOpen)
        raiseOsError(path, openErrno(path));
    std::error_code error;
    // Only a directory leaves here as an OSError; other files that are not regular go on to
    // FormatError.
    if (fault.status == core::ReadStatus::NotRegularFile && std::filesystem::is_directory(path, error))
        raiseOsError(path, EISDIR);
    if (fault.status == core::ReadStatus::OutOfMemory)
        throw std::bad_alloc();

    const py::str name = pathText(path);
    const std::string reason = fault.describe();
    // The message is the path, a colon and the reason, as in "a.bin: cut short at byte 40
    // (particle count)".
    py::object raised = py::handle(formatErrorType)(py::str(name).attr("__add__")(py::str(": " + reason)));
    raised.attr("path") = name;
    raised.attr("status") = py::str(std::string(core::readStatusText(fault.status)));
    raised.attr("offset") = py::int_(fault.offset);
    raised.attr("field") = py::str(std::string(fault.field));
    raised.attr("reason") = py::str(reason);
    // Sets the finished object as Python's pending error, which error_already_set then picks up,
    // attributes included.
    PyErr_SetObject(formatErrorType, raised.ptr());
    throw py::error_already_set();
}

}  // namespace kestrano::python

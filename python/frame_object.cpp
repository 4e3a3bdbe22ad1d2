/*
 * Reads a frame file into a Frame and gives it to Python as kestrano.Frame, through the module
 * function read. The format found for the path supplies the reader, which runs with the GIL let
 * go; its fault becomes a Python exception, its value moves into the Frame. The properties and
 * container methods work on that value and build their dicts anew at each access. For arrays they
 * pass the Python object itself as owner, since the views must keep that object alive.
 */
#include "python/frame_object.h"

#include <optional>
#include <utility>

#include "python/format_error.h"
#include "python/module_parts.h"
#include "python/path_argument.h"

namespace kestrano::python {

namespace py = pybind11;

namespace {

// Gives the elements held after thinning, not the count stored in the header. A cache frame keeps
// its values by channel, so its kept count stands in for a vector's size.
struct Length {
    std::size_t operator()(const sequence::ParticleBinFrame &f) const { return f.particles.size(); }
    std::size_t operator()(const sequence::ParticleProxyFrame &f) const { return f.particles.size(); }
    std::size_t operator()(const sequence::ParticleCacheFrame &f) const {
        return static_cast<std::size_t>(f.keptCount);
    }
    std::size_t operator()(const mesh::MeshFrame &f) const { return f.vertices.size(); }
    std::size_t operator()(const mesh::MdFrame &f) const { return f.verticesHeld(); }
};

Frame readFrame(const py::object &pathArg, int levelOfDetail) {
    if (levelOfDetail < 0 || levelOfDetail > 100)
        throw py::value_error("lod is a percentage from 0 to 100");
    Frame frame;
    frame.path = pathArgument(pathArg);
    frame.format = &sequence::frameFormatOfPath(frame.path);
    if (!frame.format->read)
        throw py::value_error(std::string(frame.format->name) + " frames have no reader");
    // The optional lets the result be made inside the unlocked block and still be there after it.
    std::optional<core::ReadResult<sequence::FrameValue>> read;
    {
        // No Python object may be touched in this block; the path and the percentage are plain C++
        // values. Raising needs the GIL, so the fault is looked at only after the block.
        const py::gil_scoped_release unlocked;
        read.emplace(frame.format->read(frame.path, levelOfDetail));
    }
    // raiseReadFault does not return, so the value below is taken only from a read that succeeded.
    if (!*read)
        raiseReadFault(frame.path, read->fault());
    frame.value = std::move(*read).value();
    return frame;
}

constexpr const char *kReadDoc = R"(Reads one frame file of any frame format: particle .bin, .pxy and .vpc,
mesh .bin, .md and .lwo. The format comes from the extension (and, for
.bin, the file's first bytes), as the importers pick it. lod is the
percentage of particles (of faces for mesh frames) kept, as the importers
thin them.

Raises FileNotFoundError for a missing file and kestrano.FormatError, with
the byte offset and field, for a file the reader refuses.)";

constexpr const char *kFrameDoc = R"(One frame as its reader made it.

frame.header is a dict of the header fields; frame.arrays a dict of numpy
arrays, one row per particle (or vertex), and "triangles" for mesh frames.
The arrays are read-only views of the frame's memory, without a copy; each
keeps the frame alive, so they may be kept after the frame object is gone.
frame["positions"] is frame.arrays["positions"].)";

}  // namespace

std::size_t frameLength(const Frame &frame) { return std::visit(Length{}, frame.value); }

void registerFrame(py::module_ &module) {
    py::class_<Frame>(module, "Frame", kFrameDoc)
        .def_property_readonly(
            "path", [](const Frame &f) { return pathText(f.path); }, "The file the frame was read from.")
        .def_property_readonly(
            "type", [](const Frame &f) { return std::string(f.format->name); },
            "The format it was read as: particle-bin, particle-proxy, particle-cache, mesh-bin, mesh-md, mesh-lwo.")
        .def_property_readonly(
            "family",
            [](const Frame &f) {
                return std::string(f.format->family == sequence::FrameFamily::Particle ? "particle" : "mesh");
            },
            "\"particle\" or \"mesh\".")
        .def_property_readonly("header", &frameHeader, "The header fields, as a new dict.")
        .def_property_readonly(
            "arrays", [](py::object self) { return frameArrays(self.cast<const Frame &>(), self); },
            "Every array of the frame, as read-only numpy views.")
        .def(
            "keys", [](py::object self) { return frameArrays(self.cast<const Frame &>(), self).attr("keys")(); },
            "The names of the frame's arrays.")
        .def(
            "__getitem__",
            [](py::object self, const std::string &name) {
                // Makes the dict of all arrays for a single lookup. A caller that needs several
                // arrays can keep frame.arrays and index that.
                py::dict arrays = frameArrays(self.cast<const Frame &>(), self);
                if (!arrays.contains(name))
                    throw py::key_error(name);
                // The accessor refers to the local dict, so the item becomes an object with its
                // own reference before the dict goes.
                return py::object(arrays[py::str(name)]);
            },
            py::arg("name"))
        .def("__contains__",
             [](py::object self, const std::string &name) {
                 return frameArrays(self.cast<const Frame &>(), self).contains(name);
             })
        .def("__len__", &frameLength, "Kept particles, or vertices of a mesh frame.")
        .def("__repr__", [](const Frame &f) {
            // repr also escapes lone surrogates in the text, which could not be turned into the
            // UTF-8 of a std::string.
            const std::string path = py::repr(pathText(f.path));
            return "<kestrano.Frame " + std::string(f.format->name) + " " + path + ", " +
                   std::to_string(frameLength(f)) +
                   (f.format->family == sequence::FrameFamily::Particle ? " particles>" : " vertices>");
        });
    module.def("read", &readFrame, py::arg("path"), py::arg("lod") = 100, kReadDoc);
}

}  // namespace kestrano::python

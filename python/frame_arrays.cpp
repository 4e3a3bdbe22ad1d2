// The frames' arrays as numpy views. Every view's shape and strides are
// worked out from the frame's own element count and record size, never from
// a count stored in the file, so no view reaches past the memory it shows.
#include <pybind11/numpy.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "python/frame_fields.h"
#include "python/frame_object.h"
#include "python/path_argument.h"

namespace kestrano::python {

namespace py = pybind11;

namespace {

// A read-only view of `rows` x `columns` values of `dtype` at `data`, rows
// `rowStride` bytes apart, kept alive by `owner`. One column gives a
// one-dimensional array unless `matrix`.
py::array view(py::handle owner, const char *dtype, std::size_t rows, std::size_t columns, std::size_t rowStride,
               const void *data, bool matrix = false) {
    const py::dtype type(dtype);
    std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(rows)};
    std::vector<py::ssize_t> strides{static_cast<py::ssize_t>(rowStride)};
    if (columns > 1 || matrix) {
        shape.push_back(static_cast<py::ssize_t>(columns));
        strides.push_back(type.itemsize());
    }
    // An empty vector may have no memory at all; numpy then gets its own empty array.
    py::array array(type, shape, strides, rows ? data : nullptr, owner);
    array.attr("setflags")(py::arg("write") = false);
    return array;
}

// A read-only array of `rows` x `columns` zero floats, owning its memory.
py::array zeros(std::size_t rows, std::size_t columns) {
    py::array_t<float> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
    std::fill_n(array.mutable_data(), rows * columns, 0.0f);
    array.attr("setflags")(py::arg("write") = false);
    return array;
}

template <typename Record>
void addRecordField(py::dict &arrays, py::handle owner, const std::vector<Record> &records, const RecordField &f) {
    arrays[f.name] = view(owner, f.dtype, records.size(), static_cast<std::size_t>(f.components), sizeof(Record),
                          reinterpret_cast<const unsigned char *>(records.data()) + f.offset);
}

void addFaces(py::dict &arrays, py::handle owner, const std::vector<mesh::MeshFace> &faces) {
    static_assert(sizeof(mesh::MeshFace) == 3 * sizeof(std::int32_t));
    arrays["triangles"] = view(owner, "<i4", faces.size(), 3, sizeof(mesh::MeshFace), faces.data());
}

const CacheElementArray *cacheElementArray(std::uint32_t elementType) {
    for (const CacheElementArray &a : kCacheElementArrays)
        if (a.elementType == elementType)
            return &a;
    return nullptr;
}

struct Arrays {
    py::handle owner;
    py::dict &arrays;

    void operator()(const sequence::ParticleBinFrame &f) const {
        for (const RecordField &field : kParticleBinFields)
            addRecordField(arrays, owner, f.particles, field);
    }
    void operator()(const sequence::ParticleProxyFrame &f) const {
        for (const RecordField &field : kParticleProxyFields)
            addRecordField(arrays, owner, f.particles, field);
    }
    // Channels by their stored names; of several with one name the first is
    // the one the importers read, as findCacheChannel finds it.
    void operator()(const sequence::ParticleCacheFrame &f) const {
        for (const sequence::CacheChannel &c : f.channels) {
            const py::str name = storedText(c.name);
            const CacheElementArray *type = cacheElementArray(c.elementType);
            if (arrays.contains(name) || !type)
                continue;
            if (py::dtype(type->dtype).itemsize() * type->components != static_cast<py::ssize_t>(c.elementSize))
                throw std::logic_error("cache element size differs from its array type");
            arrays[name] = view(owner, type->dtype, c.data ? c.elementCount : 0,
                                static_cast<std::size_t>(type->components), c.elementSize, c.data.get());
        }
    }
    void operator()(const mesh::MeshFrame &f) const {
        addRecordField(arrays, owner, f.vertices, kMeshPositions);
        if (f.hasTexture())
            addRecordField(arrays, owner, f.vertices, kMeshTextures);
        if (f.hasTexture() && f.weightsPerVertex > 0) {
            // Rows only for the weights there are, should a frame hold fewer than its vertices.
            const auto perVertex = static_cast<std::size_t>(f.weightsPerVertex);
            const std::size_t rows = std::min(f.vertices.size(), f.weights.size() / perVertex);
            arrays["weights"] = view(owner, "<f4", rows, perVertex, perVertex * sizeof(float), f.weights.data(), true);
        }
        if (f.hasVelocity())
            addRecordField(arrays, owner, f.vertices, kMeshVelocities);
        addFaces(arrays, owner, f.faces);
    }
    void operator()(const mesh::MdFrame &f) const {
        for (const MdField &field : kMdFields) {
            if (field.channel != mesh::MdPosition && !f.hasChannel(field.channel))
                continue;
            const auto id = static_cast<std::size_t>(field.channel);
            const auto components = static_cast<std::size_t>(field.components);
            if (!f.holdsField(id)) {  // positions of a file without them: zeros, as the queries give
                arrays[field.name] = zeros(f.verticesHeld(), components);
                continue;
            }
            arrays[field.name] = view(owner, "<f4", f.verticesHeld(), components, f.valuesPerVertex * sizeof(float),
                                      f.values.data() + f.fieldOffsets[id]);
        }
        addFaces(arrays, owner, f.faces);
    }
};

}  // namespace

py::dict frameArrays(const Frame &frame, py::handle owner) {
    py::dict arrays;
    std::visit(Arrays{owner, arrays}, frame.value);
    return arrays;
}

}  // namespace kestrano::python

// write_particle_bin and write_mesh_bin: frames built from numpy arrays and
// written through the format library's writers, under a temporary name that
// takes the frame's name only once every byte is down, as the exporters do.
// What the reader would not give back as written (an id that does not fit a
// 4-byte id, a corner outside the vertices, a cut name) is refused rather
// than written.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/whole_file_commit.h"
#include "mesh_format/mesh_bin.h"
#include "python/format_error.h"
#include "python/frame_fields.h"
#include "python/module_parts.h"
#include "python/path_argument.h"
#include "sequence/particle_bin.h"

namespace kestrano::python {

namespace py = pybind11;

namespace {

// Used when the header gives no version. checkIntegerRange limits ids to 4 bytes up to version 11,
// so with this default any int64 id is accepted.
constexpr std::int16_t kDefaultParticleVersion = 12;  // 8-byte ids

// `value` as a C-contiguous array of `dtype` ("<f4", "<i8"): floats from any
// real numbers, integers only from integers (a float id or index is refused,
// not truncated).
py::array contiguous(const py::object &value, const char *dtype, const std::string &name) {
    const py::module_ np = py::module_::import("numpy");
    // asarray also takes lists and other sequences, so the type and shape checks run on what numpy
    // made of them.
    py::array given = np.attr("asarray")(value);
    const char kind = given.dtype().kind();
    // The second character of the type text is its kind, after the byte order: 'f' in "<f4", 'i'
    // in "<i8".
    const bool integer = dtype[1] == 'i';
    if (integer && kind != 'i' && kind != 'u' && kind != 'b')
        throw py::type_error("\"" + name + "\" takes integers, not an array of " + std::string(py::str(given.dtype())));
    if (!integer && kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
        throw py::type_error("\"" + name + "\" takes real numbers, not an array of " +
                             std::string(py::str(given.dtype())));
    // "safe" makes numpy refuse uint64 for an int64 array, since its upper half would not fit.
    // "same_kind" lets float64 narrow to float32 and integers become floats.
    py::array cast = given.attr("astype")(py::dtype(dtype), py::arg("casting") = integer ? "safe" : "same_kind");
    // The callers index the data as one row-major block, so a transposed or sliced input has to be
    // packed first. numpy also gives at least one dimension here: a single number becomes an array
    // of shape (1,).
    return np.attr("ascontiguousarray")(cast);
}

// The rows of `array`, checked to be (rows,) for one component, else (rows, components).
std::size_t checkedRows(const py::array &array, int components, const std::string &name) {
    // With three components, (4, 3) passes and gives 4 rows, while (3, 4) and (12,) are refused.
    // With one component, (4, 1) is refused too: only (4,) passes.
    const bool shaped = components == 1 ? array.ndim() == 1 : array.ndim() == 2 && array.shape(1) == components;
    if (!shaped)
        throw py::value_error("\"" + name + "\" must have the shape " +
                              (components == 1 ? std::string("(N,)") : "(N, " + std::to_string(components) + ")") +
                              ", not " + std::string(py::str(py::object(array.attr("shape")))));
    return static_cast<std::size_t>(array.shape(0));
}

void requireSameLength(std::size_t rows, std::size_t expected, const std::string &name) {
    if (rows != expected)
        throw py::value_error("\"" + name + "\" has " + std::to_string(rows) + " rows, the other arrays " +
                              std::to_string(expected));
}

// Goes through the keys() method rather than a dict's own iteration, which is what lets a Frame be
// passed in place of a dict. A key such as 3 fails the cast to a string.
std::vector<std::string> keysOf(const py::object &mapping) {
    std::vector<std::string> keys;
    for (const py::handle key : mapping.attr("keys")())
        keys.push_back(py::cast<std::string>(key));
    return keys;
}

// N comes from the target array, and the length is checked before the first element is written.
// The tuples that frameHeader gives are accepted as they are.
template <std::size_t N>
void readTriple(const py::object &value, float (&into)[N]) {
    const auto values = py::cast<std::vector<float>>(value);
    if (values.size() != N)
        throw py::value_error("a header triple takes " + std::to_string(N) + " numbers");
    for (std::size_t i = 0; i < N; ++i)
        into[i] = values[i];
}

[[noreturn]] void raiseWriteFailed(const std::string &path, int error) {
    // PyErr_SetFromErrnoWithFilenameObject takes the cause from errno, so the saved value is put
    // back. If no cause was recorded, 0 becomes EIO. Python picks the OSError subclass by this
    // number: EACCES gives PermissionError.
    errno = error ? error : EIO;
    const py::str name = pathText(path);
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
    throw py::error_already_set();
}

// Writes `bytes` under a temporary name and renames it; the GIL is let go
// for the disk.
void commit(const std::string &path, const std::vector<unsigned char> &bytes) {
    bool written = false;
    int error = 0;
    {
        const py::gil_scoped_release unlocked;
        // Cleared so that a failure which sets no errno is not reported with the cause of some
        // earlier call.
        errno = 0;
        written = core::commitWholeFile(path, bytes);
        // Saved before the GIL is taken back, since that can itself change errno.
        error = errno;
    }
    if (!written)
        raiseWriteFailed(path, error);
}

// Sets the defaults, checks every key, then copies the fields that are given. A field not named
// keeps the value it had in the new header.
void fillParticleHeader(const py::dict &given, sequence::ParticleBinHeader &h) {
    h.identifier = sequence::kParticleBinMagic;
    h.version = kDefaultParticleVersion;
    // "count" is what the arrays hold, whatever a header read elsewhere said.
    static const std::set<std::string> known = {
        "identifier",  "fluidName", "version",     "scale",           "fluidType",
        "time",        "frame",     "fps",         "count",           "radius",
        "pressure",    "speed",     "temperature", "emitterPosition", "emitterRotation",
        "emitterScale"};
    // A misspelt key raises here instead of being passed over, which would write the default
    // without a word.
    for (const std::string &key : keysOf(given))
        if (!known.count(key))
            throw py::key_error("a particle .bin header has no field \"" + key + "\"");
    const auto get = [&](const char *key) { return py::object(given[key]); };
    // Accepted so that a header taken from a Frame can be passed on whole; it can only confirm the
    // value already set above.
    if (given.contains("identifier") && py::cast<std::uint32_t>(get("identifier")) != sequence::kParticleBinMagic)
        throw py::value_error("a particle .bin identifier is 0x00FABADA");
    if (given.contains("fluidName")) {
        // surrogateescape turns escaped characters back into the raw bytes they stand for, so a
        // name that was not valid UTF-8 can be written again. The limit therefore counts bytes:
        // 124 times "é" is 248 bytes and fits, 125 times is 250 and does not.
        const std::string name = py::cast<std::string>(
            py::str(get("fluidName")).attr("encode")("utf-8", "surrogateescape").cast<py::bytes>());
        // One byte of the field stays free for the closing zero. A zero byte inside the name would
        // end it early when read.
        if (name.size() > sizeof h.fluidName - 1 || name.find('\0') != std::string::npos)
            throw py::value_error("a fluid name holds at most 249 bytes and no zero byte");
        sequence::setFluidName(h, name);
    }
    if (given.contains("version")) {
        h.version = py::cast<std::int16_t>(get("version"));
        // Versions 9 to 11 pass, but they narrow the range of ids that checkIntegerRange accepts
        // later.
        if (h.version < sequence::kParticleBinMinVersion)
            throw py::value_error("particle .bin versions below 9 are not read back; write 9 or later");
    }
    if (given.contains("scale"))
        h.scale = py::cast<float>(get("scale"));
    if (given.contains("fluidType"))
        h.fluidType = py::cast<std::int32_t>(get("fluidType"));
    if (given.contains("time"))
        h.time = py::cast<float>(get("time"));
    if (given.contains("frame"))
        h.frame = py::cast<std::int32_t>(get("frame"));
    if (given.contains("fps"))
        h.fps = py::cast<std::int32_t>(get("fps"));
    if (given.contains("radius"))
        h.radius = py::cast<float>(get("radius"));
    // Pointers to whole arrays keep the length 3 in the type, so readTriple can work out N from
    // *into.
    const std::pair<const char *, float(*)[3]> triples[] = {{"pressure", &h.pressure},
                                                            {"speed", &h.speed},
                                                            {"temperature", &h.temperature},
                                                            {"emitterPosition", &h.emitterPosition},
                                                            {"emitterRotation", &h.emitterRotation},
                                                            {"emitterScale", &h.emitterScale}};
    for (const auto &[key, into] : triples)
        if (given.contains(key))
            readTriple(get(key), *into);
}

// Returns a pointer into the constant table, which stays valid for the whole run, or nullptr for a
// name it does not have.
const RecordField *particleField(const std::string &name) {
    for (const RecordField &f : kParticleBinFields)
        if (name == f.name)
            return &f;
    return nullptr;
}

// Integer arrays go through int64; each value must fit the field it fills.
void checkIntegerRange(const py::array &values, const RecordField &field, std::int16_t version) {
    std::int64_t low = std::numeric_limits<std::int64_t>::min(), high = std::numeric_limits<std::int64_t>::max();
    // The table gives ids as "<i8", so their 4-byte limit has to come from the version: 2147483648
    // is refused for version 11 and accepted for version 12. The "<i4" fields have that limit in
    // every version, and "<u2" takes 0 to 65535.
    if (std::strcmp(field.dtype, "<i4") == 0 || (std::strcmp(field.name, "ids") == 0 && version <= 11)) {
        low = std::numeric_limits<std::int32_t>::min();
        high = std::numeric_limits<std::int32_t>::max();
    } else if (std::strcmp(field.dtype, "<u2") == 0) {
        low = 0;
        high = std::numeric_limits<std::uint16_t>::max();
    }
    // Valid only for the packed int64 arrays that contiguous makes with "<i8"; any other array
    // would be misread here.
    const auto *v = static_cast<const std::int64_t *>(values.data());
    for (py::ssize_t i = 0; i < values.size(); ++i)
        if (v[i] < low || v[i] > high)
            throw py::value_error("\"" + std::string(field.name) + "\" value " + std::to_string(v[i]) + " at row " +
                                  std::to_string(i / (values.ndim() == 2 ? values.shape(1) : 1)) +
                                  " does not fit the field" +
                                  (std::strcmp(field.name, "ids") == 0 ? " (versions below 12 hold 4-byte ids)" : ""));
}

// Works in two passes: all arrays are first converted and checked, then copied into the records.
// The disk is written only by commit at the end, so refused input leaves an existing file at the
// path as it was.
void writeParticleBinFile(const py::object &pathArg, const py::dict &header, const py::object &arrays) {
    const std::string path = pathArgument(pathArg);
    sequence::ParticleBinFrame frame;
    // The header is filled before the arrays because the range check for ids needs its version.
    fillParticleHeader(header, frame.header);

    std::vector<std::pair<const RecordField *, py::array>> columns;
    // Empty until the first array is seen, which tells "no array yet" from "an array of 0 rows".
    // After an empty first array, one of 5 rows is refused.
    std::optional<std::size_t> rows;
    for (const std::string &name : keysOf(arrays)) {
        const RecordField *field = particleField(name);
        if (!field)
            throw py::key_error("a particle .bin frame has no array \"" + name + "\"");
        // Every integer field is brought to int64 first, whatever its size in the record, so that
        // a value too large is seen before it is narrowed.
        const bool integer = field->dtype[1] != 'f';
        py::array values = contiguous(py::object(arrays[py::str(name)]), integer ? "<i8" : "<f4", name);
        const std::size_t n = checkedRows(values, field->components, name);
        if (rows)
            requireSameLength(n, *rows, name);
        rows = n;
        if (integer)
            checkIntegerRange(values, *field, frame.header.version);
        // Keeps the converted array alive until the copy below; the data pointers there point into
        // it.
        columns.emplace_back(field, std::move(values));
    }
    // With no arrays at all the count is 0 and a frame without particles is written.
    const std::size_t count = rows.value_or(0);
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw py::value_error("a particle .bin frame holds at most 2147483647 particles");
    frame.header.count = static_cast<std::int32_t>(count);
    // The records start out value-initialized, and fields with no column stay that way.
    frame.particles.resize(count);

    for (const auto &[field, values] : columns) {
        // Starts at this field in the first record and moves on by one whole record per row, while
        // the source is packed. For positions, row 2 comes from v[6] to v[8].
        auto *record = reinterpret_cast<unsigned char *>(frame.particles.data()) + field->offset;
        const auto components = static_cast<std::size_t>(field->components);
        if (field->dtype[1] == 'f') {
            const auto *v = static_cast<const float *>(values.data());
            for (std::size_t i = 0; i < count; ++i, record += sizeof(sequence::ParticleRecord))
                std::memcpy(record, v + i * components, components * sizeof(float));
            continue;
        }
        const auto *v = static_cast<const std::int64_t *>(values.data());
        for (std::size_t i = 0; i < count; ++i, record += sizeof(sequence::ParticleRecord)) {
            if (std::strcmp(field->dtype, "<i8") == 0) {
                std::memcpy(record, &v[i], sizeof(std::int64_t));
            } else if (std::strcmp(field->dtype, "<i4") == 0) {
                // The cast keeps the value, since checkIntegerRange has already refused what does
                // not fit.
                const auto narrow = static_cast<std::int32_t>(v[i]);
                std::memcpy(record, &narrow, sizeof narrow);
            } else {
                // "<u2" is the one integer type left in kParticleBinFields. A further type added
                // there needs its own branch, or it would be written as two bytes.
                const auto narrow = static_cast<std::uint16_t>(v[i]);
                std::memcpy(record, &narrow, sizeof narrow);
            }
        }
    }

    std::vector<unsigned char> bytes;
    core::ReadFault fault;
    {
        // Only the frame and the byte vector are used here, both plain C++ memory; the numpy
        // arrays in columns are not touched.
        const py::gil_scoped_release unlocked;
        fault = sequence::appendParticleBin(frame, bytes);
    }
    if (!fault.ok())
        raiseReadFault(path, fault);
    commit(path, bytes);
}

void fillMeshHeader(const py::dict &given, mesh::MeshFrame &frame) {
    // The counts, markers and fluid count follow from the arrays given.
    static const std::set<std::string> known = {"identifier",    "version",        "reserved",
                                                "vertexCount",   "faceCount",      "fluidCount",
                                                "textureMarker", "velocityMarker", "droppedFaces"};
    for (const std::string &key : keysOf(given))
        if (!known.count(key))
            throw py::key_error("a mesh .bin header has no field \"" + key + "\"");
    // As with particles, the identifier may only confirm the fixed one. Counts, markers and
    // droppedFaces are accepted but not used: a vertexCount of 10 beside 8 positions still writes
    // 8.
    if (given.contains("identifier") && py::cast<std::uint32_t>(py::object(given["identifier"])) != mesh::kMeshBinMagic)
        throw py::value_error("a mesh .bin identifier is 0xDADADADA");
    if (given.contains("version"))
        frame.version = py::cast<std::uint32_t>(py::object(given["version"]));
    if (given.contains("reserved"))
        frame.reserved = py::cast<std::uint32_t>(py::object(given["reserved"]));
}

// Positions come first because their row count is what corners, textures, velocities and weights
// are checked against. The markers and counts are set from what was given, and commit runs only
// after all checks have passed.
void writeMeshBinFile(const py::object &pathArg, const py::dict &header, const py::object &arrays) {
    const std::string path = pathArgument(pathArg);
    mesh::MeshFrame frame;
    fillMeshHeader(header, frame);

    static const std::set<std::string> known = {"positions", "triangles", "textures", "weights", "velocities"};
    for (const std::string &key : keysOf(arrays))
        if (!known.count(key))
            throw py::key_error("a mesh .bin frame has no array \"" + key + "\"");
    // Asks through __contains__, which a dict and a Frame both have.
    const auto given = [&](const char *key) { return py::bool_(arrays.attr("__contains__")(key)).cast<bool>(); };
    if (!given("positions"))
        throw py::key_error("a mesh .bin frame needs \"positions\"");
    const py::array positions = contiguous(py::object(arrays[py::str("positions")]), "<f4", "positions");
    const std::size_t vertices = checkedRows(positions, 3, "positions");
    if (vertices > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw py::value_error("a mesh .bin frame holds at most 2147483647 vertices");
    frame.vertices.resize(vertices);
    const auto *p = static_cast<const float *>(positions.data());
    for (std::size_t i = 0; i < vertices; ++i)
        std::memcpy(frame.vertices[i].position, p + 3 * i, sizeof(float[3]));

    if (given("triangles")) {
        // Read as int64 so that a large corner is still seen whole: 4294967296 cut to 32 bits
        // would be 0 and pass as a real vertex.
        const py::array triangles = contiguous(py::object(arrays[py::str("triangles")]), "<i8", "triangles");
        const std::size_t faces = checkedRows(triangles, 3, "triangles");
        if (faces > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw py::value_error("a mesh .bin frame holds at most 2147483647 triangles");
        frame.faces.resize(faces);
        const auto *t = static_cast<const std::int64_t *>(triangles.data());
        for (std::size_t i = 0; i < faces; ++i)
            for (int c = 0; c < 3; ++c) {
                // Corners are packed three to a triangle: corner 1 of triangle 2 is t[7].
                const std::int64_t corner = t[3 * i + static_cast<std::size_t>(c)];
                // The reader drops a triangle with a corner outside the vertices.
                if (corner < 0 || static_cast<std::uint64_t>(corner) >= vertices)
                    throw py::value_error("triangle " + std::to_string(i) + " has corner " + std::to_string(corner) +
                                          ", outside the " + std::to_string(vertices) + " vertices");
                // Fits, as the corner is below the vertex count, which is at most 2147483647.
                frame.faces[i].corner[c] = static_cast<std::int32_t>(corner);
            }
    }

    // The member pointer selects which float[3] of the vertex is filled, so textures and
    // velocities share one copy loop and one length check.
    const auto vertexTriples = [&](const char *key, float(mesh::MeshVertex::*member)[3]) {
        const py::array values = contiguous(py::object(arrays[py::str(key)]), "<f4", key);
        requireSameLength(checkedRows(values, 3, key), vertices, key);
        const auto *v = static_cast<const float *>(values.data());
        for (std::size_t i = 0; i < vertices; ++i)
            std::memcpy(frame.vertices[i].*member, v + 3 * i, sizeof(float[3]));
    };
    // Weights are read back only from a frame that has the texture section, so weights alone must
    // set the marker too. The texture values then stay as the resize left them.
    if (given("textures") || given("weights"))
        frame.textureMarker = mesh::kTextureMarker;
    if (given("textures"))
        vertexTriples("textures", &mesh::MeshVertex::texture);
    if (given("velocities")) {
        frame.velocityMarker = mesh::kVelocityMarker;
        vertexTriples("velocities", &mesh::MeshVertex::velocity);
    }
    if (given("weights")) {
        const py::array weights = contiguous(py::object(arrays[py::str("weights")]), "<f4", "weights");
        // checkedRows does not serve here because the number of columns is free. One fluid still
        // needs the shape (N, 1), which is also the shape in which frameArrays gives it.
        if (weights.ndim() != 2 || weights.shape(1) < 1)
            throw py::value_error("\"weights\" must have the shape (N, fluids)");
        requireSameLength(static_cast<std::size_t>(weights.shape(0)), vertices, "weights");
        const auto fluids = static_cast<std::size_t>(weights.shape(1));
        if (fluids > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw py::value_error("too many fluids");
        const auto *w = static_cast<const float *>(weights.data());
        // The file stores every weight but the last, which reads back as 1
        // minus the others, in the reader's own float sum.
        for (std::size_t i = 0; i < vertices; ++i) {
            // For weights 0.2, 0.3 and 0.5 the sum is 0.5 and the last one matches 1 - 0.5. With
            // 0.4 as the last it is off by 0.1 and is refused. For a single fluid the sum is 0, so
            // its weight must be 1.
            float sum = 0.0f;
            for (std::size_t k = 0; k + 1 < fluids; ++k)
                sum += w[i * fluids + k];
            const float last = w[i * fluids + fluids - 1];
            // Written as a negated <= so that NaN, for which every comparison is false, is refused
            // as well.
            if (!(std::fabs(last - (1.0f - sum)) <= 1e-4f))
                throw py::value_error("the weights of vertex " + std::to_string(i) +
                                      " do not add up to 1: the file keeps the last one as 1 minus the others");
        }
        frame.fluidCount = static_cast<std::int32_t>(fluids);
        frame.weightsPerVertex = frame.fluidCount;
        // Copies all the weights, the last column included, before the numpy array goes out of
        // scope.
        frame.weights.assign(w, w + vertices * fluids);
    }
    frame.vertexCount = static_cast<std::int32_t>(vertices);
    // Without triangles the face vector is empty and the count is 0.
    frame.faceCount = static_cast<std::int32_t>(frame.faces.size());

    std::vector<unsigned char> bytes;
    {
        const py::gil_scoped_release unlocked;
        // meshBinBytes gives back bytes and no fault, unlike appendParticleBin, so the limits have
        // to be checked before this call.
        bytes = mesh::meshBinBytes(frame);
    }
    commit(path, bytes);
}

constexpr const char *kWriteParticleDoc = R"(Writes one particle .bin frame. header is a dict of the header fields (as
Frame.header gives them; missing ones are 0, version 12); arrays maps the
array names of a particle .bin frame ("positions", "velocities", "ids", ...)
to arrays of one row per particle; arrays not given are written as zeros.
A Frame may be passed as arrays. The header's count is the rows given.

The file is written under a temporary name beside it and takes its name only
when whole. Raises ValueError for what would not read back as given: ids
outside 4 bytes for versions below 12, values outside their field, a fluid
name over 249 bytes, versions below 9.)";

constexpr const char *kWriteMeshDoc = R"(Writes one mesh .bin frame: arrays "positions" (V, 3) and "triangles" (F, 3),
and optionally "textures" (V, 3), "weights" (V, fluids) and "velocities"
(V, 3). header may give identifier, version and reserved; the counts and
section markers follow from the arrays. A Frame may be passed as arrays.

The file is written under a temporary name beside it and takes its name only
when whole. Raises ValueError for a corner outside the vertices (the reader
would drop that triangle) and for weights whose last one is not 1 minus the
others (the file stores it so).)";

}  // namespace

// header is bound as a dict and arrays as any object, so a Frame can be passed as arrays but not
// as header; its frame.header can.
void registerWriters(py::module_ &module) {
    module.def("write_particle_bin", &writeParticleBinFile, py::arg("path"), py::arg("header"), py::arg("arrays"),
               kWriteParticleDoc);
    module.def("write_mesh_bin", &writeMeshBinFile, py::arg("path"), py::arg("header"), py::arg("arrays"),
               kWriteMeshDoc);
}

}  // namespace kestrano::python

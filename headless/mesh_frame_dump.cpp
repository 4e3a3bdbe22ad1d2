// JSON dumps of mesh frames and surface files: "path" and "type" first, then
// each format's own fields; vertex and face lists cut to the records asked for.
#include "headless/mesh_frame_dump.h"

#include <cstdio>
#include <ostream>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "core/input_file.h"
#include "core/path_text.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/open_failure.h"
#include "mesh_format/lwo_frame.h"
#include "mesh_format/md.h"
#include "mesh_format/mesh_bin.h"
#include "mesh_format/mesh_frame_queries.h"
#include "mesh_format/surface_file.h"
#include "sequence/frame_format.h"
#include "sequence/frame_formats.h"

namespace kestrano::headless {

namespace {

using namespace kestrano::mesh;

// Turns the requested record count into a loop bound. For 3 items, a request of 5 gives 3, 2 gives
// 2, 0 gives 0 and -1 gives 3. The sign is tested before the cast, since -1 as an unsigned number
// would be huge.
std::size_t shown(std::size_t count, std::int64_t records) {
    return records >= 0 && static_cast<std::uint64_t>(records) < count ? static_cast<std::size_t>(records) : count;
}

// The comma goes before each value but the first, so a count of 0 gives "[]" and `values` is then
// not read.
void floats(std::string &out, const float *values, std::size_t count) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        appendJsonFloat(out, values[i]);
    }
    out += ']';
}

// The name is written unescaped, so pass only literals without quotes, backslashes or control
// characters.
void key(std::string &out, const char *name) {
    out += '"';
    out += name;
    out += "\": ";
}

// `after` carries whatever punctuation follows the value. The default suits a field with another
// behind it; the last field of an object must pass its closing brace instead, or the JSON ends in
// a stray comma.
void integer(std::string &out, const char *name, std::int64_t value, const char *after = ", ") {
    key(out, name);
    out += std::to_string(value);
    out += after;
}

void boolean(std::string &out, const char *name, bool value, const char *after = ", ") {
    key(out, name);
    out += value ? "true" : "false";
    out += after;
}

// Taking a reference to an array of exactly three floats lets the compiler refuse any other
// length.
void triple(std::string &out, const char *name, const float (&values)[3], const char *after = ", ") {
    key(out, name);
    floats(out, values, 3);
    out += after;
}

void number(std::string &out, const char *name, float value, const char *after = ", ") {
    key(out, name);
    appendJsonFloat(out, value);
    out += after;
}

// Stored bytes as a JSON string: printable ASCII as it is, every other byte as \u00XX.
void byteText(std::string &out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // Where char is signed, byte E9 would be negative and print as FFFFFFE9; the cast keeps it
        // at 00E9.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            // Six characters and the terminating zero take 7 of the 8 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
    }
    out += '"';
}

// Leaves the object open after a comma and an indent, so the caller must go on directly with a
// key.
void begin(std::string &out, const std::string &path, const char *type) {
    out += std::string("{\n  \"schema\": \"") + kInspectSchema + "\",\n  \"path\": ";
    appendJsonString(out, path);
    out += ",\n  \"type\": \"";
    out += type;
    out += "\",\n  ";
}

// Writes the last field and closes the whole object, so a mesh writer calls it at the end and adds
// nothing after it.
void faces(std::string &out, const std::vector<MeshFace> &list, std::int64_t records, std::ostream &os) {
    out += "\"faces\": [";
    const std::size_t n = shown(list.size(), records);
    for (std::size_t i = 0; i < n; ++i) {
        const MeshFace &f = list[i];
        out += i ? ",\n    [" : "\n    [";
        out +=
            std::to_string(f.corner[0]) + ", " + std::to_string(f.corner[1]) + ", " + std::to_string(f.corner[2]) + "]";
        // Called after each face, but the text moves on only once 65536 bytes have gathered, which
        // bounds memory without a stream write per face.
        passJsonOn(out, os);
    }
    out += n ? "\n  ]\n}\n" : "]\n}\n";
    // A limit of 0 sends the remainder, which is usually below the normal piece size; without this
    // the end of the report would be lost.
    passJsonOn(out, os, 0);
}

// The counts are the sizes of the lists the frame holds, and they stay complete when `records`
// shortens the lists below them. The text after "hasVelocity" already opens the vertex array.
void writeLwoJson(const MeshFrame &frame, const MeshInspectRequest &request, std::ostream &os) {
    std::string out;
    begin(out, request.path, "mesh-lwo");
    integer(out, "vertexCount", static_cast<std::int64_t>(frame.vertices.size()), ",\n  ");
    integer(out, "faceCount", static_cast<std::int64_t>(frame.faces.size()), ",\n  ");
    boolean(out, "hasTexture", meshHasTexture(&frame), ",\n  ");
    boolean(out, "hasVelocity", meshHasVelocity(&frame), ",\n  \"vertices\": [");
    const std::size_t n = shown(frame.vertices.size(), request.records);
    for (std::size_t i = 0; i < n; ++i) {
        const MeshVertex &v = frame.vertices[i];
        out += i ? ",\n    {" : "\n    {";
        triple(out, "position", v.position);
        triple(out, "texture", v.texture);
        triple(out, "velocity", v.velocity, "}");
        passJsonOn(out, os);
    }
    // An empty list closes on its own line as "[]"; otherwise the bracket goes on a new line.
    out += n ? "\n  ],\n  " : "],\n  ";
    faces(out, frame.faces, request.records, os);
}

// Collects what a surface file hands over, for printing.
class SurfaceListing : public SurfaceFileSink {
public:
    // Name and source are copied into strings, so the listing does not depend on how long the
    // reader keeps its buffers. Of the data itself only the length is kept.
    struct Surface {
        std::string name, source;
        std::size_t size;
    };
    void image(std::string_view fileName) override { images.emplace_back(fileName); }
    // Polygon tags are dropped; the report has no field for them.
    void tagPolygons(std::string_view) override {}
    void surface(std::string_view name, std::string_view source, std::uint32_t,
                 std::span<const unsigned char> data) override {
        surfaces.push_back({std::string(name), std::string(source), data.size()});
    }
    std::vector<Surface> surfaces;
    std::vector<std::string> images;
};

// Lists every surface and image; the request's record limit is not passed in and does not apply
// here.
void writeSurfaceJson(const SurfaceListing &listing, const std::string &path, std::ostream &os) {
    std::string out;
    begin(out, path, "surface-file");
    out += "\"surfaces\": [";
    for (std::size_t i = 0; i < listing.surfaces.size(); ++i) {
        const SurfaceListing::Surface &s = listing.surfaces[i];
        out += i ? ",\n    {\"name\": " : "\n    {\"name\": ";
        appendJsonString(out, s.name);
        out += ", \"source\": ";
        appendJsonString(out, s.source);
        out += ", ";
        integer(out, "size", static_cast<std::int64_t>(s.size), "}");
        passJsonOn(out, os);
    }
    out += listing.surfaces.empty() ? "],\n  \"images\": [" : "\n  ],\n  \"images\": [";
    for (std::size_t i = 0; i < listing.images.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        appendJsonString(out, listing.images[i]);
        passJsonOn(out, os);
    }
    out += listing.images.empty() ? "]\n}\n" : "\n  ]\n}\n";
    passJsonOn(out, os, 0);
}

// Reports why a file could not be read and returns 1, so callers can return its result directly.
// Faults from opening the file get the reason for that and do not call it a bad file of its kind,
// as nothing of its content was judged.
int failed(const MeshInspectRequest &request, const char *what, const core::ReadFault &fault, std::ostream &err) {
    if (fault.status == core::ReadStatus::DidNotOpen || fault.status == core::ReadStatus::NotRegularFile)
        err << "kestrano-host inspect: " << request.path << ": " << describeWithOpenReason(fault, request.path) << "\n";
    else
        err << "kestrano-host inspect: " << request.path << " is not a readable " << what << ": " << fault.describe()
            << "\n";
    return 1;
}

// Checked after writing, so output that broke off, say on a full disk, gives exit status 1 once
// the stream has noticed it.
int printed(std::ostream &out) { return out.good() ? 0 : 1; }

}  // namespace

// The counts under "header" are the frame's own header fields, while "kept" is the number of faces
// actually held, so the two can differ. Neither is affected by `records`, which only shortens the
// printed lists.
void writeMeshBinJson(const MeshFrame &frame, const MeshInspectRequest &request, std::ostream &os) {
    std::string out;
    begin(out, request.path, "mesh-bin");
    out += "\"header\": {\n    ";
    integer(out, "identifier", frame.identifier, ",\n    ");
    integer(out, "version", frame.version, ",\n    ");
    integer(out, "reserved", frame.reserved, ",\n    ");
    integer(out, "vertexCount", frame.vertexCount, ",\n    ");
    integer(out, "faceCount", frame.faceCount, ",\n    ");
    integer(out, "fluidCount", frame.fluidCount, ",\n    ");
    integer(out, "textureMarker", frame.textureMarker, ",\n    ");
    integer(out, "velocityMarker", frame.velocityMarker, "\n  },\n  ");
    boolean(out, "hasTexture", meshHasTexture(&frame), ",\n  ");
    boolean(out, "hasVelocity", meshHasVelocity(&frame), ",\n  ");
    integer(out, "kept", static_cast<std::int64_t>(frame.faces.size()), ",\n  \"vertices\": [");
    const std::size_t n = shown(frame.vertices.size(), request.records);
    for (std::size_t i = 0; i < n; ++i) {
        const MeshVertex &v = frame.vertices[i];
        out += i ? ",\n    {" : "\n    {";
        triple(out, "position", v.position);
        triple(out, "texture", v.texture);
        triple(out, "velocity", v.velocity);
        key(out, "weights");
        // The span's own size sets the length of the array, so a vertex without weights prints
        // "[]".
        const std::span<const float> w = frame.weightsOf(i);
        floats(out, w.data(), w.size());
        out += '}';
        passJsonOn(out, os);
    }
    out += n ? "\n  ],\n  " : "],\n  ";
    faces(out, frame.faces, request.records, os);
}

// Follows the same plan as the .bin writer, with a channel table between header and vertices.
// Header and channel texts go through byteText, which shows their stored bytes without reading
// them as UTF-8.
void writeMdJson(const MdFrame &frame, const MeshInspectRequest &request, std::ostream &os) {
    std::string out;
    begin(out, request.path, "mesh-md");
    out += "\"header\": {\n    ";
    integer(out, "identifier", frame.identifier, ",\n    ");
    integer(out, "formatWord", frame.formatWord, ",\n    ");
    key(out, "headerText");
    byteText(out, frame.headerText);
    out += ",\n    ";
    integer(out, "channelCount", frame.channelCount, ",\n    ");
    integer(out, "vertexCount", frame.vertexCount, ",\n    ");
    integer(out, "faceCount", frame.faceCount, "\n  },\n  \"channels\": [");
    // Channels are listed in full, whatever `records` says; the limit counts vertices and faces.
    for (std::size_t c = 0; c < frame.channels.size(); ++c) {
        const MdChannel &channel = frame.channels[c];
        out += c ? ",\n    {" : "\n    {";
        integer(out, "id", channel.id);
        key(out, "name");
        byteText(out, channel.name);
        out += ", ";
        key(out, "text");
        byteText(out, channel.text);
        out += ", ";
        integer(out, "valueType", channel.valueType, "}");
    }
    out += frame.channels.empty() ? "],\n  " : "\n  ],\n  ";
    boolean(out, "hasTexture", meshHasTexture(&frame), ",\n  ");
    boolean(out, "hasVelocity", meshHasVelocity(&frame), ",\n  ");
    integer(out, "kept", static_cast<std::int64_t>(frame.faces.size()), ",\n  \"vertices\": [");
    // Bounded by the vertices held and not by the header's vertexCount, so vertex(i) is asked only
    // for indexes below verticesHeld().
    const std::size_t n = shown(frame.verticesHeld(), request.records);
    for (std::size_t i = 0; i < n; ++i) {
        const MdVertex v = frame.vertex(i);
        out += i ? ",\n    {" : "\n    {";
        triple(out, "position", v.position);
        triple(out, "velocity", v.velocity);
        triple(out, "force", v.force);
        triple(out, "normal", v.normal);
        number(out, "neighbors", v.neighbors);
        triple(out, "texture", v.texture);
        number(out, "age", v.age);
        number(out, "isolation", v.isolation);
        number(out, "viscosity", v.viscosity);
        number(out, "density", v.density);
        number(out, "pressure", v.pressure);
        number(out, "mass", v.mass);
        number(out, "temperature", v.temperature);
        triple(out, "vorticity", v.vorticity);
        number(out, "curvature", v.curvature);
        number(out, "identity", v.identity, "}");
        passJsonOn(out, os);
    }
    out += n ? "\n  ],\n  " : "],\n  ";
    faces(out, frame.faces, request.records, os);
}

namespace {

// How inspect shows each mesh format of the frame format table: what a
// failure calls the file, and the frame's JSON.
struct MeshDump {
    // Compared by address, so it must point at the format object itself; an equal copy would not
    // match.
    const sequence::FrameFormat *format;
    const char *what;
    bool (*write)(const sequence::FrameValue &frame, const MeshInspectRequest &request, std::ostream &os);
};

// Adapts a writer for one frame type to the common signature in MeshDump. The writer is a template
// argument, so each instance is a plain function that fits the table's pointer. If the variant
// holds another type, get_if gives null, nothing is written and the result is false.
template <typename Frame, void (*Write)(const Frame &, const MeshInspectRequest &, std::ostream &)>
bool writeAs(const sequence::FrameValue &frame, const MeshInspectRequest &request, std::ostream &os) {
    const Frame *own = std::get_if<Frame>(&frame);
    if (own != nullptr)
        Write(*own, request, os);
    return own != nullptr;
}

// To show another mesh format, add a row here whose Frame type is the one that format's read puts
// into the variant; a mismatch compiles but fails at run time.
constexpr MeshDump kMeshDumps[] = {
    {&sequence::kMeshBinFormat, "mesh .bin file", writeAs<MeshFrame, writeMeshBinJson>},
    {&sequence::kMeshLwoFormat, "object file", writeAs<MeshFrame, writeLwoJson>},
    {&sequence::kMeshMdFormat, ".md mesh file", writeAs<MdFrame, writeMdJson>},
};

}  // namespace

// Tries the surface extension first, then looks for the path's format in kMeshDumps. An empty
// result means no row matched, which is different from 1, a file that was recognised but could not
// be read or printed.
std::optional<int> inspectMeshFile(const MeshInspectRequest &request, std::ostream &out, std::ostream &err) {
    const std::string &path = request.path;
    // Surface files hold no frames, so the frame format table does not list them.
    if (core::endsWithIgnoreCase(path, ".srf")) {
        SurfaceListing listing;
        if (const core::ReadFault fault = readSurfaceFile(path, listing); !fault.ok())
            return failed(request, "surface file", fault, err);
        writeSurfaceJson(listing, path, out);
        return printed(out);
    }
    // The table's rule: the extension, with a probe of the content where a
    // format has one; a particle frame goes to the particle dump.
    const sequence::FrameFormat &format = sequence::frameFormatOfPath(path);
    for (const MeshDump &dump : kMeshDumps) {
        if (dump.format != &format)
            continue;
        const auto frame = format.read(path, request.levelOfDetail);
        if (!frame)
            return failed(request, dump.what, frame.fault(), err);
        // False means the frame was of another type than the row expects. The writer has not run
        // by then, so `out` holds no half-finished object when the error is reported.
        if (!dump.write(*frame, request, out))
            return failed(request, dump.what, core::ReadFault{core::ReadStatus::Unsupported, 0, "frame type"}, err);
        return printed(out);
    }
    // Nothing has been printed at this point, so the caller is free to handle the file in another
    // way.
    return std::nullopt;
}

}  // namespace kestrano::headless

// The frame formats kestrano-host can inspect (.bin, .pxy, .vpc). Each prints one JSON object
// with "path", "type", "header", "kept" and "records".
#include "headless/frame_dump.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/read_result.h"
#include "headless/dump_options.h"
#include "headless/exit_status.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/mesh_frame_dump.h"
#include "headless/open_failure.h"
#include "headless/sd_file_dump.h"
#include "sequence/frame_format.h"

namespace kestrano::headless {

namespace {

namespace seq = kestrano::sequence;

void floats(std::string &out, const float *values, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        appendJsonFloat(out, values[i]);
    }
    out += ']';
}

// Writes `"name": [..]` and then `after`. The name goes in unescaped, so it must be a plain key
// that needs no JSON quoting. `after` is the separator by default; the last field of an object
// passes the closing text instead, so no comma is left hanging before a brace.
void field(std::string &out, const char *name, const float *values, int count, const char *after = ", ") {
    out += '"';
    out += name;
    out += "\": ";
    floats(out, values, count);
    out += after;
}

void field(std::string &out, const char *name, float value, const char *after = ", ") {
    out += '"';
    out += name;
    out += "\": ";
    appendJsonFloat(out, value);
    out += after;
}

// Takes 64 bits so that record counts and byte sizes print as whole numbers. Going through
// appendJsonFloat would round integers too large for a float.
void intField(std::string &out, const char *name, std::int64_t value, const char *after = ", ") {
    out += '"';
    out += name;
    out += "\": " + std::to_string(value) + after;
}

// Builds the text in `out` and hands it to passJsonOn after each record. The header is still in
// `out` when the first record is appended, so it travels with that record, or with the closing
// text when no record is shown.
void particleBinJson(const seq::ParticleBinFrame &frame, const InspectOptions &options, std::ostream &os) {
    const seq::ParticleBinHeader &h = frame.header;
    std::string out = std::string("{\n  \"schema\": \"") + kInspectSchema + "\",\n  \"path\": ";
    appendJsonString(out, options.path);
    out += ",\n  \"type\": \"particle-bin\",\n  \"header\": {\n    \"fluidName\": ";
    appendJsonString(out, seq::fluidNameText(h));
    out += ",\n    ";
    intField(out, "version", h.version, ",\n    ");
    field(out, "scale", h.scale, ",\n    ");
    intField(out, "fluidType", h.fluidType, ",\n    ");
    field(out, "time", h.time, ",\n    ");
    intField(out, "frame", h.frame, ",\n    ");
    intField(out, "fps", h.fps, ",\n    ");
    intField(out, "count", h.count, ",\n    ");
    field(out, "radius", h.radius, ",\n    ");
    field(out, "pressure", h.pressure, 3, ",\n    ");
    field(out, "speed", h.speed, 3, ",\n    ");
    field(out, "temperature", h.temperature, 3, ",\n    ");
    field(out, "emitterPosition", h.emitterPosition, 3, ",\n    ");
    field(out, "emitterRotation", h.emitterRotation, 3, ",\n    ");
    // The last header field closes the header object through its `after` text. A field added below
    // it must take over that closing text.
    field(out, "emitterScale", h.emitterScale, 3, "\n  },\n  ");
    // "kept" is the number of particles held in the frame, apart from the header's "count" and
    // from the display limit. With 500 particles and a limit of 10 it still says 500, above ten
    // records.
    intField(out, "kept", static_cast<std::int64_t>(frame.particles.size()), ",\n  \"records\": [");

    std::size_t shown = frame.particles.size();
    // A negative limit shows every record, and one at or above the size changes nothing. With 500
    // particles, -1 gives 500, 10 gives 10, 0 gives none and 900 gives 500.
    if (options.records >= 0 && static_cast<std::uint64_t>(options.records) < shown)
        shown = static_cast<std::size_t>(options.records);
    for (std::size_t i = 0; i < shown; ++i) {
        const seq::ParticleRecord &r = frame.particles[i];
        // The comma goes before each record but the first, so the loop needn't know which record
        // is last.
        out += i ? ",\n    {" : "\n    {";
        field(out, "position", r.position, 3);
        field(out, "velocity", r.velocity, 3);
        field(out, "force", r.force, 3);
        field(out, "vorticity", r.vorticity, 3);
        field(out, "normal", r.normal, 3);
        intField(out, "neighbors", r.neighbors);
        field(out, "texture", r.texture, 3);
        intField(out, "info", r.info);
        field(out, "age", r.age);
        field(out, "isolation", r.isolation);
        field(out, "viscosity", r.viscosity);
        field(out, "density", r.density);
        field(out, "pressure", r.pressure);
        field(out, "mass", r.mass);
        field(out, "temperature", r.temperature);
        // Closes the record opened at the top of the loop, so "id" has to stay the last field.
        intField(out, "id", r.id, "}");
        passJsonOn(out, os);
    }
    // With no records the bracket opened after "kept" closes at once and prints `[]`; otherwise it
    // gets a line of its own.
    out += shown ? "\n  ]\n}\n" : "]\n}\n";
    passJsonOn(out, os, 0);
}

// How many records to print: the kept count, cut down to the limit when that is zero or more and
// smaller. The result never exceeds `kept`, so callers can index with it directly.
std::size_t shownRecords(std::size_t kept, const InspectOptions &options) {
    if (options.records >= 0 && static_cast<std::uint64_t>(options.records) < kept)
        return static_cast<std::size_t>(options.records);
    return kept;
}

void particleProxyJson(const seq::ParticleProxyFrame &frame, const InspectOptions &options, std::ostream &os) {
    std::string out = std::string("{\n  \"schema\": \"") + kInspectSchema + "\",\n  \"path\": ";
    appendJsonString(out, options.path);
    out += ",\n  \"type\": \"particle-proxy\",\n  \"header\": {\n    ";
    // Printed as a float here, while the other two particle formats print their version as an
    // integer.
    field(out, "version", frame.version, ",\n    ");
    intField(out, "count", frame.count, "\n  },\n  ");
    intField(out, "kept", frame.keptCount(), ",\n  \"records\": [");
    // Bounded by the vector itself rather than by `count` or keptCount(), so the index below stays
    // inside `particles`.
    const std::size_t shown = shownRecords(frame.particles.size(), options);
    for (std::size_t i = 0; i < shown; ++i) {
        const seq::ProxyParticle &p = frame.particles[i];
        out += i ? ",\n    {" : "\n    {";
        intField(out, "id", p.id);
        field(out, "position", p.position, 3);
        field(out, "velocity", p.velocity, 3, "}");
        passJsonOn(out, os);
    }
    out += shown ? "\n  ]\n}\n" : "]\n}\n";
    passJsonOn(out, os, 0);
}

// One entry per channel name: a later channel of a name already shown is the
// one no reader looks up, so it is left out rather than repeat a JSON key.
bool firstOfItsName(const seq::ParticleCacheFrame &frame, std::size_t index) {
    // Compares addresses, not contents: the lookup by name must land on this very element. For
    // channels named "a", "b", "a" the answers are true, true, false.
    return seq::findCacheChannel(frame, frame.channels[index].name) == &frame.channels[index];
}

// Unlike the other two writers, the record keys are not fixed: they are the channel names found in
// the frame, so they go through appendJsonString instead of field().
void particleCacheJson(const seq::ParticleCacheFrame &frame, const InspectOptions &options, std::ostream &os) {
    std::string out = std::string("{\n  \"schema\": \"") + kInspectSchema + "\",\n  \"path\": ";
    appendJsonString(out, options.path);
    out += ",\n  \"type\": \"particle-cache\",\n  \"header\": {\n    ";
    intField(out, "version", frame.version, ",\n    ");
    intField(out, "count", frame.count, ",\n    ");
    intField(out, "channelCount", frame.channelCount, "\n  },\n  \"channels\": [");
    // Lists each channel, repeated names included. These are array entries, so a repeated name
    // causes no clash here; only the record objects below have to skip it.
    for (std::size_t c = 0; c < frame.channels.size(); ++c) {
        const seq::CacheChannel &channel = frame.channels[c];
        out += c ? ",\n    {\"name\": " : "\n    {\"name\": ";
        appendJsonString(out, channel.name);
        out += ", ";
        intField(out, "elementType", channel.elementType);
        intField(out, "compressedSize", static_cast<std::int64_t>(channel.compressedSize));
        intField(out, "dataSize", static_cast<std::int64_t>(channel.dataSize), "}");
    }
    out += frame.channels.empty() ? "],\n  " : "\n  ],\n  ";
    intField(out, "kept", frame.keptCount, ",\n  \"records\": [");
    // The values sit per channel rather than in a record vector, so the row count comes from
    // keptCount. Row i is then read from each shown channel.
    const std::size_t shown = shownRecords(static_cast<std::size_t>(frame.keptCount), options);
    for (std::size_t i = 0; i < shown; ++i) {
        out += i ? ",\n    {" : "\n    {";
        // Tracks whether a key has been written rather than testing the channel index, so the
        // commas stay right whichever channels are skipped.
        bool first = true;
        for (std::size_t c = 0; c < frame.channels.size(); ++c) {
            if (!firstOfItsName(frame, c))
                continue;
            const seq::CacheChannel &channel = frame.channels[c];
            if (!first)
                out += ", ";
            first = false;
            appendJsonString(out, channel.name);
            out += ": ";
            if (seq::isCacheVectorType(channel.elementType)) {
                // Held in a local so that the storage behind data() lives until floats() has read
                // its three values.
                const auto v = channel.vector(i);
                floats(out, v.data(), 3);
            } else {
                appendJsonFloat(out, channel.number(i));
            }
        }
        out += '}';
        passJsonOn(out, os);
    }
    out += shown ? "\n  ]\n}\n" : "]\n}\n";
    passJsonOn(out, os, 0);
}

// One JSON writer per frame type, picked once by visiting the frame.
struct FrameJson {
    // Both members are references, so the visitor must not outlive the call that made it;
    // inspectCommand uses it as a temporary.
    const InspectOptions &options;
    std::ostream &os;
    // std::visit needs an overload for each type the frame value can hold. That is why the mesh
    // overloads exist too, and why a type added to the variant won't compile until it gets one
    // here.
    void operator()(const seq::ParticleBinFrame &frame) const { particleBinJson(frame, options, os); }
    void operator()(const seq::ParticleProxyFrame &frame) const { particleProxyJson(frame, options, os); }
    void operator()(const seq::ParticleCacheFrame &frame) const { particleCacheJson(frame, options, os); }
    // Mesh frames and surface files never get here: inspectMeshFile takes them first.
    void operator()(const mesh::MeshFrame &frame) const { writeMeshBinJson(frame, meshRequest(), os); }
    void operator()(const mesh::MdFrame &frame) const { writeMdJson(frame, meshRequest(), os); }
    MeshInspectRequest meshRequest() const { return {options.path, options.records, options.levelOfDetail}; }
};

}  // namespace

// Tries the handlers in a fixed order: SD paths, then mesh files, then the particle formats. Each
// of the first two ends the command when it takes the file, so the code below sees only what they
// passed over.
int inspectCommand(const InspectOptions &options, std::ostream &out, std::ostream &err) {
    if (isSdPath(options.path))
        return inspectSdCommand(options, out, err);
    // The test is whether a status came back, not its value, so a mesh file that succeeds with 0
    // also returns here.
    if (const auto status = inspectMeshFile({options.path, options.records, options.levelOfDetail}, out, err))
        return *status;
    const seq::FrameFormat &format = seq::frameFormatOfPath(options.path);
    // A format can be known by name and still have no read function. This has to be checked before
    // the call below.
    if (!format.read) {
        err << "kestrano-host inspect: " << options.path << ": " << format.name << " frames have no reader\n";
        return kExitFault;
    }
    const core::ReadResult<seq::FrameValue> frame = format.read(options.path, options.levelOfDetail);
    // The frame may be dereferenced only past this point; a failed read prints its reason to `err`
    // and leaves `out` untouched.
    if (!frame) {
        err << "kestrano-host inspect: " << options.path << ": " << describeWithOpenReason(frame.fault(), options.path)
            << "\n";
        return kExitFault;
    }
    std::visit(FrameJson{options, out}, *frame);
    // A failed write leaves its mark on the stream, so one check at the end covers the whole
    // output. A fault here can follow JSON that was partly written.
    return out.good() ? kExitSuccess : kExitFault;
}

}  // namespace kestrano::headless

// The frame formats kestrano-host can inspect. Each prints one JSON object
// with "path", "type", "header", "kept" and "records".
#include "headless/inspect_command.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "headless/json_text.h"
#include "sequence/particle_bin.h"

namespace kestrano::headless {

namespace {

namespace seq = kestrano::sequence;

struct InspectOptions {
    std::string path;
    std::int64_t records = 5;  // negative: all
    std::int32_t levelOfDetail = 100;
};

// True only when the whole text is a number that fits T; "5x", "+5" and empty text are refused.
template <typename T> bool parseWhole(std::string_view text, T &value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Accepts the options before or after the file. The first problem is written to `err` and ends the
// parsing with false; options already stored stay set, so the caller must not go on with them.
bool parseOptions(int argc, char **argv, InspectOptions &options, std::ostream &err)
{
    for (int i = 0; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--records" || arg == "--lod") {
            if (i + 1 >= argc) {
                err << "kestrano-host inspect: " << arg << " needs a value\n";
                return false;
            }
            // Steps past the value, so the loop does not take it for the path.
            std::string_view value = argv[++i];
            if (arg == "--records") {
                if (value == "all")
                    options.records = -1;
                else if (!parseWhole(value, options.records) || options.records < 0) {
                    err << "kestrano-host inspect: --records takes a count or \"all\", not \"" << value << "\"\n";
                    return false;
                }
            } else if (!parseWhole(value, options.levelOfDetail) || options.levelOfDetail < 0 ||
                       options.levelOfDetail > 100) {
                err << "kestrano-host inspect: --lod takes a percentage from 0 to 100, not \"" << value << "\"\n";
                return false;
            }
        } else if (options.path.empty() && !arg.starts_with("--")) {
            options.path = std::string(arg);
        } else {
            err << "kestrano-host inspect: unexpected argument \"" << arg << "\"\n";
            return false;
        }
    }
    if (options.path.empty()) {
        err << "usage: kestrano-host inspect FILE [--records N|all] [--lod PERCENT]\n";
        return false;
    }
    return true;
}

void floats(std::string &out, const float *values, int count)
{
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        appendJsonFloat(out, values[i]);
    }
    out += ']';
}

// `after` is written right behind the value, so the caller steers the layout: the default goes on
// to the next field on the same line, and other endings break the line or close the object.
void field(std::string &out, const char *name, const float *values, int count, const char *after = ", ")
{
    out += '"';
    out += name;
    out += "\": ";
    floats(out, values, count);
    out += after;
}

void field(std::string &out, const char *name, float value, const char *after = ", ")
{
    out += '"';
    out += name;
    out += "\": ";
    appendJsonFloat(out, value);
    out += after;
}

void intField(std::string &out, const char *name, std::int64_t value, const char *after = ", ")
{
    out += '"';
    out += name;
    out += "\": " + std::to_string(value) + after;
}

// Builds the whole object as one string. The punctuation between fields comes from their `after`
// texts, so moving or adding a field at the end of a group means moving its closing text too.
std::string particleBinJson(const seq::ParticleBinFrame &frame, const InspectOptions &options)
{
    const seq::ParticleBinHeader &h = frame.header;
    std::string out = "{\n  \"path\": ";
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
    // Last field of the header, so its ending closes that object.
    field(out, "emitterScale", h.emitterScale, 3, "\n  },\n  ");
    // The number of particles held in the frame after reading, which need not equal the header's
    // `count`. The ending also opens the records array.
    intField(out, "kept", static_cast<std::int64_t>(frame.particles.size()), ",\n  \"records\": [");

    std::size_t shown = frame.particles.size();
    // The sign is tested first, since a negative count cast to unsigned would be huge. With 3
    // particles the default of 5 shows 3; with 1000 it shows 5.
    if (options.records >= 0 && static_cast<std::uint64_t>(options.records) < shown)
        shown = static_cast<std::size_t>(options.records);
    for (std::size_t i = 0; i < shown; ++i) {
        const seq::ParticleRecord &r = frame.particles[i];
        // The comma goes before each record but the first, so none trails after the last.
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
        // Last field of the record; its ending closes the object in place of a comma.
        intField(out, "id", r.id, "}");
    }
    // With no records shown the array closes on the same line, as "records": [].
    out += shown ? "\n  ]\n}\n" : "]\n}\n";
    return out;
}

} // namespace

// Returns the exit code: 0 when the JSON was written, 1 for bad options, a file that does not open
// or one that cannot be read. Messages go to `err`, and `out` gets nothing until the file has been
// read in full, so a failed read leaves no partial JSON there.
int inspectCommand(int argc, char **argv, std::ostream &out, std::ostream &err)
{
    InspectOptions options;
    if (!parseOptions(argc, argv, options, err))
        return 1;
    std::unique_ptr<seq::ParticleBinFrame> frame = seq::openParticleBin(options.path, false);
    if (!frame) {
        err << "kestrano-host inspect: cannot open " << options.path << "\n";
        return 1;
    }
    if (!seq::readParticleBin(*frame, options.levelOfDetail)) {
        err << "kestrano-host inspect: " << options.path
            << " is not a readable particle .bin file (wrong identifier, version below "
            << seq::kParticleBinMinVersion << ", or out of memory)\n";
        return 1;
    }
    out << particleBinJson(*frame, options);
    // An output stream that went bad during the write also counts as a failure.
    return out.good() ? 0 : 1;
}

} // namespace kestrano::headless

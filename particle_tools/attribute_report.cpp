/*
 * Turns a filled set of attribute statistics into report text and, as a separate step, stores such
 * text on disk. Formatting builds one string in a fixed order, the three vectors, then neighbors,
 * then the scalars, and touches no file. Writing takes whatever text it is given and alters only
 * its line ends, on Windows.
 */
#include "particle_tools/attribute_report.h"

#include <cstdio>
#include <string>

#include "core/file_bytes.h"
#include "core/number_text.h"

namespace kestrano::particle_tools {
namespace {

// snprintf returns the length the whole text needs, so a result of 700 appends just the 599
// characters that fit before the terminator, and a negative result appends nothing.
void appendf(std::string &out, const char *format, auto... values) {
    char line[600];
    const int length = std::snprintf(line, sizeof line, format, values...);
    if (length > 0)
        out.append(line, static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1);
}

// "label: %f" lines, printed the same in every locale the host may have set.
void appendValue(std::string &out, const std::string &label, float value) {
    out += label;
    out += ": ";
    out += core::formatFixed(value);
    out += '\n';
}

void appendVector(std::string &out, const std::string &name, const VectorRange &r) {
    static const char *const axes[3] = {" x", " y", " z"};
    for (int axis = 0; axis < 3; ++axis) {
        appendValue(out, name + axes[axis] + " min", r.min[axis]);
        appendValue(out, name + axes[axis] + " max", r.max[axis]);
    }
    // Lines without an axis hold the extremes of the vector's length: "velocity min" is the
    // smallest speed, not the smallest of the x, y and z minima.
    appendValue(out, name + " min", r.lengthMin);
    appendValue(out, name + " max", r.lengthMax);
}

void appendScalar(std::string &out, const std::string &name, const ScalarRange<float> &r) {
    appendValue(out, name + " min", r.min);
    appendValue(out, name + " max", r.max);
}

}  // namespace

std::string formatAttributeReport(std::string_view sequenceName, std::int32_t startFrame, std::int32_t endFrame,
                                  const ParticleAttributeStats &s) {
    std::string out;
    // %s needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string name(sequenceName);
    appendf(out, "Minimum and maximum attribute values of %s in frame range %d - %d\n\n", name.c_str(), startFrame,
            endFrame);
    appendVector(out, "velocity", s.velocity);
    appendVector(out, "force", s.force);
    appendVector(out, "vorticity", s.vorticity);
    appendf(out, "neighbor min: %d\n", s.neighbors.min);
    appendf(out, "neighbor max: %d\n", s.neighbors.max);
    appendScalar(out, "age", s.age);
    appendScalar(out, "viscosity", s.viscosity);
    appendScalar(out, "density", s.density);
    appendScalar(out, "pressure", s.pressure);
    appendScalar(out, "mass", s.mass);
    appendScalar(out, "temperature", s.temperature);
    return out;
}

bool writeAttributeReport(const std::string &path, std::string_view text) {
#if defined(_WIN32)
    // A text file keeps the line ends a text stream gave it here.
    std::string lines;
    // One spare byte per 16 characters: 1600 characters reserve 1700, room for 100 line ends
    // before the string must grow.
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
#else
    const std::string_view lines = text;
#endif
    return core::writeWholeFile(path, {reinterpret_cast<const unsigned char *>(lines.data()), lines.size()});
}

}  // namespace kestrano::particle_tools

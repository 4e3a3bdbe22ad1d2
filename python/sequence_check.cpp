// sequence() and check(): the format library's sequence around a picked
// frame file, and its check as the dict of `kestrano-host check --json`'s
// keys and values.
#include <pybind11/stl.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "python/format_error.h"
#include "python/module_parts.h"
#include "python/path_argument.h"
#include "sequence/sequence_check.h"
#include "sequence/sequence_path.h"

namespace kestrano::python {

namespace py = pybind11;
namespace seq = kestrano::sequence;

namespace {

// What a refused pick raises: the OSError or FormatError of a file that does
// not open, else ValueError.
[[noreturn]] void raiseRefusal(const std::string &path, const seq::PickRefusal &refusal) {
    using Kind = seq::PickRefusal::Kind;
    // An unreadable pick goes through the same fault raising as read_sd, so both report such a
    // file with the same exception types.
    if (refusal.kind == Kind::Unreadable)
        raiseReadFault(path, refusal.openFault);
    // The path is put in front of the reason for this kind; the last case raises the reason as it
    // stands.
    if (refusal.kind == Kind::UnknownType)
        throw py::value_error(std::string(py::str(pathText(path))) + ": " + refusal.reason);
    throw py::value_error(refusal.reason);
}

py::dict span(const seq::FrameSpan &s) {
    py::dict d;
    d["first"] = s.first;
    d["last"] = s.last;
    return d;
}

// A header float as the report's text gives it back: its shortest decimal
// form read as a Python float ("0.04", not 0.03999999910593033), None where
// the text has null.
py::object reportFloat(float value) {
    // JSON has no number for infinity or NaN.
    if (!std::isfinite(value))
        return py::none();
    // to_chars without a precision writes the shortest text that reads back as the same float, far
    // below 64 characters. Parsing that text as a double gives 0.04, where widening the float
    // directly would keep its rounding error.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double back = 0;
    std::from_chars(text, written.ptr, back);
    return py::float_(back);
}

// The picked file's sequence, or the exception its refusal raises.
seq::PickedSequence pickedSequence(const std::string &path) {
    seq::SequencePick pick = seq::pickSequence(path);
    if (!pick.sequence)
        raiseRefusal(path, pick.refusal);
    // Moved out because `pick` ends with this call. raiseRefusal never returns, so the optional is
    // known to hold a value here.
    return std::move(*pick.sequence);
}

// Describes the sequence from its descriptor alone; the paths are composed from the pattern and
// the frame range.
py::dict sequenceOf(const py::object &pathArg) {
    const std::string path = pathArgument(pathArg);
    const seq::PickedSequence picked = pickedSequence(path);
    const seq::SequenceDescriptor &d = picked.descriptor;
    py::dict sequence;
    sequence["path"] = pathText(path);
    sequence["type"] = std::string(picked.format->name);
    sequence["folder"] = pathText(std::string(d.Dir.view()));
    sequence["name"] = pathText(std::string(d.Name.view()));
    sequence["padding"] = d.Padding;
    sequence["first"] = d.StartFrame;
    sequence["last"] = d.EndFrame;
    py::list paths;
    // Both ends of the range are included: frames 8 to 10 give three paths. The 64-bit counter can
    // step past an EndFrame equal to the largest 32-bit integer, so the loop still ends there.
    if (d.Padding <= 0)
        paths.append(pathText(path));  // every frame has this one name
    else
        for (std::int64_t k = d.StartFrame; k <= d.EndFrame; ++k)
            paths.append(pathText(seq::frameFileName(d, static_cast<std::int32_t>(k))));
    sequence["paths"] = paths;
    return sequence;
}

// A damaged frame carries only its number, path, status and reason. A read one has its counts as
// further top-level keys, so the set of keys depends on what was counted.
py::dict frameDict(const seq::CheckedFrame &f) {
    py::dict frame;
    frame["frame"] = f.frame;
    frame["path"] = pathText(f.path);
    if (!f.read) {
        frame["status"] = "damaged";
        frame["reason"] = f.reason;
        return frame;
    }
    frame["status"] = "read";
    for (const auto &[kind, count] : f.counts)
        frame[py::str(kind.data(), kind.size())] = count;
    // The tests ask whether a value is present, so a stored time or frame of 0 is still reported.
    // With neither present, the "header" key is left out altogether.
    if (f.time || f.headerFrame) {
        py::dict header;
        if (f.time)
            header["time"] = reportFloat(*f.time);
        if (f.headerFrame)
            header["frame"] = *f.headerFrame;
        frame["header"] = header;
    }
    return frame;
}

py::dict checkOf(const py::object &pathArg, int levelOfDetail) {
    // Checked before the path is converted or a file is touched, so a bad lod raises ValueError
    // even for a missing file.
    if (levelOfDetail < 0 || levelOfDetail > 100)
        throw py::value_error("lod is a percentage from 0 to 100");
    const std::string path = pathArgument(pathArg);
    seq::SequenceCheckOutcome outcome;
    {
        // Other Python threads can run while the files are read. No Python object may be touched
        // in this block: the path is already a std::string, and the lock is held again before the
        // refusal or the report is built.
        const py::gil_scoped_release unlocked;
        outcome = seq::checkSequence(path, levelOfDetail);
    }
    if (!outcome.check)
        raiseRefusal(path, outcome.refusal);
    const seq::SequenceCheck &c = *outcome.check;

    py::dict report;
    // The name and version `kestrano-host check --json` carries, so the two stay one report.
    report["schema"] = "kestrano.check/1";
    report["path"] = pathText(c.path);
    report["type"] = std::string(c.type);
    report["folder"] = pathText(c.folder);
    report["name"] = pathText(c.name);
    report["padding"] = c.padding;
    report["levelOfDetail"] = c.levelOfDetail;
    // Two separate ranges are reported, the check's own and the importer's; each is a dict with
    // "first" and "last".
    report["range"] = span(c.range);
    report["importerRange"] = span(c.importerRange);
    py::list gaps;
    for (const seq::FrameSpan &gap : c.missing)
        gaps.append(span(gap));
    report["missing"] = gaps;
    py::list frames;
    for (const seq::CheckedFrame &f : c.frames)
        frames.append(frameDict(f));
    report["frames"] = frames;
    // The checked frames leave out the missing ones, so the total adds them back. With 8 frames
    // checked, 1 of them damaged, and 2 missing, the summary says 10 frames, 7 read, 2 missing and
    // 1 damaged.
    const std::size_t missing = c.missingCount();
    const std::size_t damaged = c.damagedCount();
    py::dict summary;
    summary["frames"] = c.frames.size() + missing;
    summary["read"] = c.frames.size() - damaged;
    summary["missing"] = missing;
    summary["damaged"] = damaged;
    summary["complete"] = c.complete();
    report["summary"] = summary;
    return report;
}

constexpr const char *kSequenceDoc = R"(The sequence an importer picking this frame file would play: "type",
"folder" (with its separator), "name" (the base name), "padding" (frame
digits; 0 for a name without them), "first" and "last" (the unbroken run of
frame files around the picked one) and "paths" (their files, in order).
Raises FileNotFoundError for a missing file and ValueError for a file of no
known frame type.)";

constexpr const char *kCheckDoc = R"(The report of `kestrano-host check PATH --json --lod LOD`, as a dict of the
same keys and values: the sequence around the picked file, every frame file
of its range read at lod percent, the gaps, each damaged frame's reason and
a summary whose "complete" is true only when every frame is there and
reads. Raises FileNotFoundError for a missing file and ValueError for a
file of no known frame type.)";

}  // namespace

void registerSequenceCheck(py::module_ &module) {
    module.def("sequence", &sequenceOf, py::arg("path"), kSequenceDoc);
    // lod may be given by position or by name and defaults to 100 percent.
    module.def("check", &checkOf, py::arg("path"), py::arg("lod") = 100, kCheckDoc);
}

}  // namespace kestrano::python

// sequence() and check(): the sequence around a picked frame file, found with
// the importers' own naming code (digits, split, range scan, frame names),
// and the farm's pre-flight report of `kestrano-host check --json` as a dict
// of the same keys and values. The folder listing adds the frames beyond a
// gap, which the importers' scan stops at.
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "core/input_file.h"
#include "core/string_setting.h"
#include "python/format_error.h"
#include "python/module_parts.h"
#include "python/path_argument.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_format.h"
#include "sequence/frame_range.h"
#include "sequence/sequence_descriptor.h"
#include "sequence/sequence_path.h"

namespace kestrano::python {

namespace py = pybind11;
namespace seq = kestrano::sequence;

namespace {

// Frame numbers the importers' scan reaches stay below this.
constexpr std::int64_t kFrameLimit = 10'000'000;
// Frames read at once; each holds one decoded frame in memory.
constexpr std::size_t kReadingThreads = 4;

struct Span {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

struct CheckedFrame {
    std::int32_t frame = 0;
    std::string path;
    bool read = false;
    std::string reason;
    std::vector<std::pair<const char *, std::int64_t>> counts;
    std::optional<float> time;
    std::optional<std::int32_t> headerFrame;
};

struct FrameFacts {
    CheckedFrame &into;
    void operator()(const seq::ParticleBinFrame &f) const {
        into.counts = {{"particles", static_cast<std::int64_t>(f.particles.size())}};
        into.time = f.header.time;
        into.headerFrame = f.header.frame;
    }
    void operator()(const seq::ParticleProxyFrame &f) const { into.counts = {{"particles", f.keptCount()}}; }
    void operator()(const seq::ParticleCacheFrame &f) const { into.counts = {{"particles", f.keptCount}}; }
    void operator()(const mesh::MeshFrame &f) const { meshCounts(f.vertices.size(), f.faces.size()); }
    void operator()(const mesh::MdFrame &f) const { meshCounts(f.vertices.size(), f.faces.size()); }
    void meshCounts(std::size_t vertices, std::size_t faces) const {
        into.counts = {{"vertices", static_cast<std::int64_t>(vertices)}, {"faces", static_cast<std::int64_t>(faces)}};
    }
};

// The sequence a picked file belongs to, as an importer would set it up.
struct PickedSequence {
    const seq::FrameFormat *format = nullptr;
    seq::SequenceDescriptor d;
};

PickedSequence pickSequence(const std::string &path) {
    if (core::ReadResult<core::InputFile> given = core::InputFile::open(path); !given)
        raiseReadFault(path, given.fault());
    // Only a file whose extension a format has; a ".bin" goes to the format whose magic it carries.
    const auto formats = seq::frameFormats();
    if (std::none_of(formats.begin(), formats.end(),
                     [&](const seq::FrameFormat *f) { return !f->extensionOf(path).empty(); }))
        throw py::value_error(std::string(py::str(pathText(path))) + ": not a frame file of a known type");
    if (path.size() >= core::StringSetting::kCapacity)
        throw py::value_error("a path longer than the importers keep (511 characters)");
    PickedSequence picked;
    picked.format = &seq::frameFormatOfPath(path);
    if (!picked.format->read)
        throw py::value_error(std::string(picked.format->name) + " frames have no reader");
    picked.d.Type = picked.format->type;
    picked.d.File.assign(path);
    picked.d.Padding = seq::countFrameDigits(path);
    seq::splitSequencePath(picked.d);
    seq::scanFrameRange(picked.d);
    return picked;
}

// Frame numbers of the files in the folder named exactly as frameFileName
// names a frame of `d` (any kind of file: a FIFO or folder named like a
// frame is a frame that does not read).
std::vector<std::int32_t> listedFrames(const seq::SequenceDescriptor &d) {
    std::vector<std::int32_t> frames;
    const std::string folder(d.Dir.view());
    const std::string name(d.Name.view());
    const std::string extension = std::string(".") + seq::frameFileExtension(d.Type);
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
                                           error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= name.size() + extension.size() || !file.starts_with(name) || !file.ends_with(extension))
            continue;
        const std::string_view digits =
            std::string_view(file).substr(name.size(), file.size() - name.size() - extension.size());
        if (digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::int32_t frame = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), frame);
        if (frame < kFrameLimit && seq::frameFileName(d, frame) == folder + file)
            frames.push_back(frame);
    }
    return frames;
}

void readFrames(const seq::FrameFormat &format, std::int32_t levelOfDetail, std::vector<CheckedFrame> &frames) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < frames.size();) {
            CheckedFrame &checked = frames[i];
            const core::ReadResult<seq::FrameValue> value = format.read(checked.path, levelOfDetail);
            checked.read = value.ok();
            if (value.ok())
                std::visit(FrameFacts{checked}, *value);
            else
                checked.reason = value.fault().describe();
        }
    };
    const std::size_t wanted =
        std::min<std::size_t>({kReadingThreads, frames.size(), std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < wanted)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads than wanted: the ones there (and this one) read the rest.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
}

py::dict span(const Span &s) {
    py::dict d;
    d["first"] = s.first;
    d["last"] = s.last;
    return d;
}

// A header float as the report's text gives it back: its shortest decimal
// form read as a Python float ("0.04", not 0.03999999910593033), None where
// the text has null.
py::object reportFloat(float value) {
    if (!std::isfinite(value))
        return py::none();
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double back = 0;
    std::from_chars(text, written.ptr, back);
    return py::float_(back);
}

py::dict sequenceOf(const py::object &pathArg) {
    const std::string path = pathArgument(pathArg);
    const PickedSequence picked = pickSequence(path);
    const seq::SequenceDescriptor &d = picked.d;
    py::dict sequence;
    sequence["path"] = pathText(path);
    sequence["type"] = std::string(picked.format->name);
    sequence["folder"] = pathText(std::string(d.Dir.view()));
    sequence["name"] = pathText(std::string(d.Name.view()));
    sequence["padding"] = d.Padding;
    sequence["first"] = d.StartFrame;
    sequence["last"] = d.EndFrame;
    py::list paths;
    if (d.Padding <= 0)
        paths.append(pathText(path));  // every frame has this one name
    else
        for (std::int64_t k = d.StartFrame; k <= d.EndFrame; ++k)
            paths.append(pathText(seq::frameFileName(d, static_cast<std::int32_t>(k))));
    sequence["paths"] = paths;
    return sequence;
}

py::dict checkOf(const py::object &pathArg, int levelOfDetail) {
    if (levelOfDetail < 0 || levelOfDetail > 100)
        throw py::value_error("lod is a percentage from 0 to 100");
    const std::string path = pathArgument(pathArg);
    const PickedSequence picked = pickSequence(path);
    const seq::SequenceDescriptor &d = picked.d;

    std::vector<std::int32_t> numbers;
    if (d.Padding <= 0) {
        numbers.push_back(0);  // every frame has this one name: it is read once
    } else {
        numbers = listedFrames(d);
        for (std::int64_t k = d.StartFrame; k <= d.EndFrame; ++k)
            numbers.push_back(static_cast<std::int32_t>(k));
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    }
    std::vector<Span> missing;
    std::int64_t missingCount = 0;
    for (std::size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] > numbers[i - 1] + 1) {
            missing.push_back({numbers[i - 1] + 1, numbers[i] - 1});
            missingCount += std::int64_t{numbers[i]} - numbers[i - 1] - 1;
        }
    std::vector<CheckedFrame> frames(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        frames[i].frame = numbers[i];
        frames[i].path = d.Padding <= 0 ? path : seq::frameFileName(d, numbers[i]);
    }
    {
        const py::gil_scoped_release unlocked;
        readFrames(*picked.format, levelOfDetail, frames);
    }

    py::dict report;
    report["path"] = pathText(path);
    report["type"] = std::string(picked.format->name);
    report["folder"] = pathText(std::string(d.Dir.view()));
    report["name"] = pathText(std::string(d.Name.view()));
    report["padding"] = d.Padding;
    report["levelOfDetail"] = levelOfDetail;
    report["range"] = span({numbers.front(), numbers.back()});
    report["importerRange"] = span({d.StartFrame, d.EndFrame});
    py::list gaps;
    for (const Span &gap : missing)
        gaps.append(span(gap));
    report["missing"] = gaps;
    py::list list;
    std::int64_t damaged = 0;
    for (const CheckedFrame &f : frames) {
        py::dict frame;
        frame["frame"] = f.frame;
        frame["path"] = pathText(f.path);
        if (!f.read) {
            ++damaged;
            frame["status"] = "damaged";
            frame["reason"] = f.reason;
            list.append(frame);
            continue;
        }
        frame["status"] = "read";
        for (const auto &[kind, count] : f.counts)
            frame[kind] = count;
        if (f.time || f.headerFrame) {
            py::dict header;
            if (f.time)
                header["time"] = reportFloat(*f.time);
            if (f.headerFrame)
                header["frame"] = *f.headerFrame;
            frame["header"] = header;
        }
        list.append(frame);
    }
    report["frames"] = list;
    py::dict summary;
    summary["frames"] = static_cast<std::int64_t>(frames.size()) + missingCount;
    summary["read"] = static_cast<std::int64_t>(frames.size()) - damaged;
    summary["missing"] = missingCount;
    summary["damaged"] = damaged;
    summary["complete"] = missingCount == 0 && damaged == 0;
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
    module.def("check", &checkOf, py::arg("path"), py::arg("lod") = 100, kCheckDoc);
}

}  // namespace kestrano::python

// kestrano-host check. The sequence is found with the module's own naming
// code (digits, split, range scan, frame names); the folder listing only adds
// the frames beyond a gap, which the importers' scan stops at and a farm job
// would silently lose.
#include "headless/sequence_check.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "core/input_file.h"
#include "core/string_setting.h"
#include "headless/json_text.h"
#include "headless/terminal.h"
#include "headless/text_scan.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_format.h"
#include "sequence/frame_range.h"
#include "sequence/sequence_descriptor.h"
#include "sequence/sequence_path.h"

namespace kestrano::headless {

namespace {

namespace seq = kestrano::sequence;

// Sequences up to this many frames finish before a bar is worth drawing.
constexpr std::size_t kFramesWithoutProgress = 8;
// Frame numbers the importers' scan reaches stay below this.
constexpr std::int64_t kFrameLimit = 10'000'000;
// Frames read at once; each holds one decoded frame in memory.
constexpr std::size_t kReadingThreads = 4;

// What a frame of each type tells about itself; a mesh frame type is one more overload.
struct FrameFacts {
    // The frame's entry in the result, filled by whichever overload std::visit picks for the
    // decoded type. Each sets the counts; only the first also has a time and a frame number to
    // give.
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

// The format a picked file is read as: only a file whose extension a row
// has; a ".bin" goes to the row whose magic it carries.
const seq::FrameFormat *formatOfPick(const std::string &path) {
    // frameFormatOfPath returns a reference and so cannot say that no row fits; the extensions are
    // tried first, and null stands for an unknown type.
    const auto formats = seq::frameFormats();
    const bool known = std::any_of(formats.begin(), formats.end(),
                                   [&](const seq::FrameFormat *f) { return !f->extensionOf(path).empty(); });
    return known ? &seq::frameFormatOfPath(path) : nullptr;
}

// Frame numbers of the files in the sequence's folder that are named exactly
// as frameFileName names a frame of `d` (any kind of file: a FIFO or folder
// named like a frame is a frame that does not read).
std::vector<std::int32_t> listedFrames(const seq::SequenceDescriptor &d) {
    // Numbers come in the order the folder gives them, which is unspecified; the caller sorts.
    // Prefix, suffix and digits are tested first, and the comparison with the built name decides.
    std::vector<std::int32_t> frames;
    const std::string folder(d.Dir.view());
    const std::string name(d.Name.view());
    const std::string extension = std::string(".") + seq::frameFileExtension(d.Type);
    std::error_code error;
    // The error_code forms keep a folder that cannot be opened or read further from throwing: the
    // loop ends and the frames found so far are returned.
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
                                           error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string file;
        try {
            file = it->path().filename().string();
        } catch (const std::exception &) {
            continue;  // a name this platform cannot give as narrow text names no frame we build
        }
        // At least one character must remain between name and extension: with "fire" and ".bin",
        // "fire0012.bin" leaves "0012". Without the length test, prefix and suffix could share
        // characters.
        if (file.size() <= name.size() + extension.size() || !file.starts_with(name) || !file.ends_with(extension))
            continue;
        const std::string_view digits =
            std::string_view(file).substr(name.size(), file.size() - name.size() - extension.size());
        // Eight digits give at most 99,999,999, which fits the 32-bit frame, so from_chars below
        // cannot run out of range.
        if (digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::int32_t frame = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), frame);
        // Rebuilding the name drops other spellings of a number: where frames have four digits,
        // "fire012.bin" also reads as 12 but is not the name built for 12. Folder and file are
        // joined without a separator, so d.Dir must bring its own.
        if (frame < kFrameLimit && seq::frameFileName(d, frame) == folder + file)
            frames.push_back(frame);
    }
    return frames;
}

// Needs ascending numbers. Frames 1, 2, 5, 9 give the gaps 3-4 and 6-8; fewer than two frames give
// none.
std::vector<FrameSpan> gapsBetween(const std::vector<std::int32_t> &frames) {
    std::vector<FrameSpan> gaps;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i] > frames[i - 1] + 1)
            gaps.push_back({frames[i - 1] + 1, frames[i] - 1});
    return gaps;
}

std::string spanText(const FrameSpan &s) {
    return s.first == s.last ? std::to_string(s.first) : std::to_string(s.first) + "-" + std::to_string(s.last);
}

void appendSpanJson(std::string &out, const FrameSpan &s) {
    out += "{\"first\": " + std::to_string(s.first) + ", \"last\": " + std::to_string(s.last) + "}";
}

// Turns a fault into a damaged entry with its reason instead of stopping, so one bad frame does
// not hide the state of the others.
void readFrame(const seq::FrameFormat &format, std::int32_t levelOfDetail, CheckedFrame &checked) {
    const core::ReadResult<seq::FrameValue> value = format.read(checked.path, levelOfDetail);
    checked.read = value.ok();
    if (value.ok())
        std::visit(FrameFacts{checked}, *value);
    else
        checked.reason = value.fault().describe();
}

// Frames are read by a few threads at once: decoding, not the disk, bounds a
// check of a cached sequence, and each frame is held only while it is read.
void readFrames(const seq::FrameFormat &format, std::int32_t levelOfDetail, std::vector<CheckedFrame> &frames,
                const CheckProgress &progress) {
    // Hands each index to exactly one thread, so the entries are written without a lock; the
    // vector must not change size meanwhile. A thread stops at its first index past the end.
    std::atomic<std::size_t> next{0};
    // Guards the count and the progress call together, so the counts arrive in rising order, one
    // call at a time, though on different threads.
    std::mutex reported;
    std::size_t done = 0;
    const auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= frames.size())
                return;
            readFrame(format, levelOfDetail, frames[i]);
            const std::lock_guard<std::mutex> lock(reported);
            ++done;
            if (progress)
                progress(done, frames.size());
        }
    };
    // Counts the calling thread, which works too: 2 frames on 8 cores give 2, hence one helper.
    // hardware_concurrency may return 0, which the inner max turns into 1.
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
    // The helpers use local variables of this function, so they must all end before it returns;
    // after the joins the results can be read without a lock.
    for (std::thread &t : helpers)
        t.join();
}

}  // namespace

// Gaps include both ends, so 3-4 counts as 2. The subtraction is done in 64 bits so that a wide
// span cannot overflow.
std::size_t SequenceCheck::missingCount() const {
    std::size_t n = 0;
    for (const FrameSpan &gap : missing)
        n += static_cast<std::size_t>(static_cast<std::int64_t>(gap.last) - gap.first + 1);
    return n;
}

std::size_t SequenceCheck::damagedCount() const {
    return static_cast<std::size_t>(
        std::count_if(frames.begin(), frames.end(), [](const CheckedFrame &f) { return !f.read; }));
}

// The outcome holds either a check or a refusal. A refusal means the sequence was not examined at
// all; damaged and missing frames are findings inside the check, not refusals.
SequenceCheckOutcome checkSequence(const std::string &path, std::int32_t levelOfDetail, const CheckProgress &progress) {
    SequenceCheckOutcome outcome;
    const core::ReadResult<core::InputFile> given = core::InputFile::open(path);
    if (!given) {
        outcome.refusal = given.fault().describe();
        return outcome;
    }
    const seq::FrameFormat *format = formatOfPick(path);
    if (!format) {
        outcome.refusal = "not a frame file of a known type";
        return outcome;
    }
    // Tested before d.File.assign, so a path beyond the capacity does not reach the descriptor; a
    // length equal to kCapacity is refused too.
    if (path.size() >= core::StringSetting::kCapacity) {
        outcome.refusal = "a path longer than the importers keep (511 characters)";
        return outcome;
    }
    // readFrame calls the reader without testing it, so a format row that has none must stop here.
    if (!format->read) {
        outcome.refusal = std::string(format->name) + " frames have no reader";
        return outcome;
    }

    // Splitting and scanning are given nothing but the descriptor, so type, path and padding go in
    // first; folder, name, start and end are read from it afterwards.
    seq::SequenceDescriptor d;
    d.Type = format->type;
    d.File.assign(path);
    d.Padding = seq::countFrameDigits(path);
    seq::splitSequencePath(d);
    seq::scanFrameRange(d);

    SequenceCheck check;
    check.path = path;
    check.type = format->name;
    check.folder = d.Dir.view();
    check.name = d.Name.view();
    check.padding = d.Padding;
    check.levelOfDetail = levelOfDetail;
    // Kept apart from range, which also takes in files past a gap: with files 1-20 and 22-40 and a
    // scan that ended at 20, this is 1-20, range is 1-40 and 21 is missing.
    check.importerRange = {d.StartFrame, d.EndFrame};

    std::vector<std::int32_t> frames;
    if (d.Padding <= 0) {
        frames.push_back(0);  // every frame has this one name: it is read once
    } else {
        // Listing and scan are merged, so a folder that cannot be listed still leaves the scanned
        // frames. A frame found both ways is cut to one entry below, or it would be read and
        // counted twice.
        frames = listedFrames(d);
        // The counter has 64 bits so that stepping past EndFrame cannot overflow.
        for (std::int64_t k = d.StartFrame; k <= d.EndFrame; ++k)
            frames.push_back(static_cast<std::int32_t>(k));
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    }
    check.range = {frames.front(), frames.back()};
    check.missing = gapsBetween(frames);

    // Sized once, before the threads start, since they write into the entries in place.
    check.frames.resize(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        check.frames[i].frame = frames[i];
        check.frames[i].path = d.Padding <= 0 ? path : seq::frameFileName(d, frames[i]);
    }
    readFrames(*format, levelOfDetail, check.frames, progress);
    outcome.check = std::move(check);
    return outcome;
}

std::string sequenceCheckText(const SequenceCheck &c) {
    std::string out = "sequence " + c.folder + c.name + " (" + std::string(c.type) + ", " + std::to_string(c.padding) +
                      " frame digits): frames " + spanText(c.range) + ", the importer plays " +
                      spanText(c.importerRange) + "\n";
    for (const CheckedFrame &f : c.frames) {
        out += "frame " + std::to_string(f.frame) + " " + f.path + ": ";
        if (!f.read) {
            out += "damaged: " + f.reason + "\n";
            continue;
        }
        for (std::size_t i = 0; i < f.counts.size(); ++i)
            out += (i ? ", " : "") + std::to_string(f.counts[i].second) + " " + std::string(f.counts[i].first);
        if (f.time) {
            out += ", time ";
            appendJsonFloat(out, *f.time);
        }
        if (f.headerFrame)
            out += ", header frame " + std::to_string(*f.headerFrame);
        out += "\n";
    }
    if (!c.missing.empty()) {
        out += "missing:";
        for (std::size_t i = 0; i < c.missing.size(); ++i)
            out += (i ? ", " : " ") + spanText(c.missing[i]);
        out += "\n";
    }
    const std::size_t damaged = c.damagedCount();
    // Frames are counted over the whole range, gaps included: entries 1, 2, 3 and 5 with 5 damaged
    // give 5 frames, 3 read, 1 missing and 1 damaged.
    out += "summary: " + std::to_string(c.frames.size() + c.missingCount()) + " frames " + spanText(c.range) + ", " +
           std::to_string(c.frames.size() - damaged) + " read, " + std::to_string(c.missingCount()) + " missing, " +
           std::to_string(damaged) + " damaged: " + (c.complete() ? "complete" : "incomplete") + "\n";
    return out;
}

std::string sequenceCheckJson(const SequenceCheck &c) {
    std::string out = "{\n  \"path\": ";
    appendJsonString(out, c.path);
    out += ",\n  \"type\": ";
    appendJsonString(out, c.type);
    out += ",\n  \"folder\": ";
    appendJsonString(out, c.folder);
    out += ",\n  \"name\": ";
    appendJsonString(out, c.name);
    out += ",\n  \"padding\": " + std::to_string(c.padding);
    out += ",\n  \"levelOfDetail\": " + std::to_string(c.levelOfDetail);
    out += ",\n  \"range\": ";
    appendSpanJson(out, c.range);
    out += ",\n  \"importerRange\": ";
    appendSpanJson(out, c.importerRange);
    out += ",\n  \"missing\": [";
    for (std::size_t i = 0; i < c.missing.size(); ++i) {
        out += i ? ", " : "";
        appendSpanJson(out, c.missing[i]);
    }
    out += "],\n  \"frames\": [";
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const CheckedFrame &f = c.frames[i];
        out += i ? ",\n    {\"frame\": " : "\n    {\"frame\": ";
        out += std::to_string(f.frame) + ", \"path\": ";
        appendJsonString(out, f.path);
        if (!f.read) {
            out += ", \"status\": \"damaged\", \"reason\": ";
            appendJsonString(out, f.reason);
            out += "}";
            continue;
        }
        out += ", \"status\": \"read\"";
        // The kinds are fixed plain words from FrameFacts and become keys without escaping; paths
        // and reasons go through appendJsonString.
        for (const auto &[kind, count] : f.counts)
            out += ", \"" + std::string(kind) + "\": " + std::to_string(count);
        // The header object is left out when neither value is there and may hold just one of them,
        // so the comma before the frame depends on the time.
        if (f.time || f.headerFrame) {
            out += ", \"header\": {";
            if (f.time) {
                out += "\"time\": ";
                appendJsonFloat(out, *f.time);
            }
            if (f.headerFrame)
                out += std::string(f.time ? ", " : "") + "\"frame\": " + std::to_string(*f.headerFrame);
            out += "}";
        }
        out += "}";
    }
    out += c.frames.empty() ? "],\n" : "\n  ],\n";
    const std::size_t damaged = c.damagedCount();
    out += "  \"summary\": {\"frames\": " + std::to_string(c.frames.size() + c.missingCount()) +
           ", \"read\": " + std::to_string(c.frames.size() - damaged) +
           ", \"missing\": " + std::to_string(c.missingCount()) + ", \"damaged\": " + std::to_string(damaged) +
           ", \"complete\": " + (c.complete() ? "true" : "false") + "}\n}\n";
    return out;
}

std::string checkProgressLine(std::size_t done, std::size_t total, double seconds) {
    constexpr std::size_t kBarWidth = 30;
    // Multiplies before dividing, as done / total in whole numbers would stay 0 until the end: 12
    // of 40 give 360 / 40 = 9 marks and 21 dots. A total of 0 shows a full bar and avoids the
    // division.
    const std::size_t filled = total ? std::min(kBarWidth, done * kBarWidth / total) : kBarWidth;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                       std::to_string(done) + "/" + std::to_string(total) + " frames";
    // There is no rate before time has passed and a frame is done. 12 of 40 frames in 3 s make 4
    // frames/s and 28 / 4 = 7 s left; adding 0.5 rounds to the nearest whole number.
    if (seconds > 0 && done > 0) {
        const double perSecond = static_cast<double>(done) / seconds;
        const auto left = static_cast<long long>(static_cast<double>(total - std::min(done, total)) / perSecond + 0.5);
        line += ", " + std::to_string(static_cast<long long>(perSecond + 0.5)) + " frames/s, " + std::to_string(left) +
                " s left";
    }
    return line;
}

// Returns 0 for a complete sequence, 1 for an incomplete one and 2 for wrong arguments or a
// refused file, so a script can tell a bad sequence from a check that did not take place. The
// report goes to "out", the bar and messages to "err".
int checkCommand(int argc, char **argv, std::ostream &out, std::ostream &err) {
    std::string path;
    bool json = false;
    std::int32_t levelOfDetail = 100;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--lod") {
            // The bound is tested first, so --lod as the last argument is refused without reading
            // a value that is not there.
            if (i + 1 >= argc || !parseWhole(std::string_view(argv[i + 1]), levelOfDetail) || levelOfDetail < 0 ||
                levelOfDetail > 100) {
                err << "kestrano-host check: --lod takes a percentage from 0 to 100\n";
                return 2;
            }
            ++i;
        } else if (path.empty() && !arg.starts_with("--")) {
            path = std::string(arg);
        } else {
            err << "kestrano-host check: unexpected argument \"" << arg << "\"\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "usage: kestrano-host check FRAME-FILE [--json] [--lod P]\n";
        return 2;
    }

    // The bar is for a person watching; a farm's log or a pipe gets none.
    const bool showProgress = errorOutputIsTerminal();
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    double drawnAt = 0;
    // Runs on the reading threads but under the lock in readFrames, so the two drawing variables
    // need none of their own; the threads have ended before checkSequence returns and they are
    // read below.
    const CheckProgress progress = [&](std::size_t done, std::size_t total) {
        if (!showProgress || total <= kFramesWithoutProgress)
            return;
        // A few redraws a second are enough to watch; the last one always shows.
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (drawn && done < total && spent - drawnAt < 0.1)
            return;
        // The carriage return draws over the last line, and the blanks cover what a longer one
        // left, as when 10 s becomes 9 s.
        err << "\r" << checkProgressLine(done, total, spent) << "   " << std::flush;
        drawn = true;
        drawnAt = spent;
    };
    const SequenceCheckOutcome outcome = checkSequence(path, levelOfDetail, progress);
    // Leaves the bar's line before a message or the report follows.
    if (drawn)
        err << "\n";
    if (!outcome.check) {
        err << "kestrano-host check: " << path << ": " << outcome.refusal << "\n";
        return 2;
    }
    out << (json ? sequenceCheckJson(*outcome.check) : sequenceCheckText(*outcome.check));
    out.flush();
    return outcome.check->complete() ? 0 : 1;
}

}  // namespace kestrano::headless

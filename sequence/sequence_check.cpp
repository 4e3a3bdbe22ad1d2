// The sequence is found with the importers' own naming code (digits, split,
// range scan, frame names); the folder listing only adds the frames beyond a
// gap, which the importers' scan stops at and a farm job would silently lose.
#include "sequence/sequence_check.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "core/input_file.h"
#include "core/string_setting.h"
#include "sequence/frame_extent.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_range.h"
#include "sequence/sequence_path.h"

namespace kestrano::sequence {

namespace {

// Frame numbers the importers' scan reaches stay below this.
constexpr std::int64_t kFrameLimit = 10'000'000;

// What a frame of each type tells about itself; a mesh frame type is one more overload.
struct FrameFacts {
    CheckedFrame &into;
    void operator()(const ParticleBinFrame &f) const {
        into.counts = {{"particles", static_cast<std::int64_t>(f.particles.size())}};
        into.time = f.header.time;
        into.headerFrame = f.header.frame;
    }
    void operator()(const ParticleProxyFrame &f) const { into.counts = {{"particles", f.keptCount()}}; }
    void operator()(const ParticleCacheFrame &f) const { into.counts = {{"particles", f.keptCount}}; }
    void operator()(const mesh::MeshFrame &f) const { meshCounts(f.vertices.size(), f.faces.size()); }
    void operator()(const mesh::MdFrame &f) const { meshCounts(f.verticesHeld(), f.faces.size()); }
    void meshCounts(std::size_t vertices, std::size_t faces) const {
        into.counts = {{"vertices", static_cast<std::int64_t>(vertices)}, {"faces", static_cast<std::int64_t>(faces)}};
    }
};

// The format a picked file is read as: only a file whose extension a row
// has; a ".bin" goes to the row whose magic it carries.
const FrameFormat *formatOfPick(const std::string &path) {
    const auto formats = frameFormats();
    const bool known = std::any_of(formats.begin(), formats.end(),
                                   [&](const FrameFormat *f) { return !f->extensionOf(path).empty(); });
    return known ? &frameFormatOfPath(path) : nullptr;
}

SequencePick refused(PickRefusal::Kind kind, std::string reason, core::ReadFault openFault = {}) {
    SequencePick pick;
    pick.refusal = {kind, openFault, std::move(reason)};
    return pick;
}

// Frame numbers of the files in the sequence's folder that are named exactly
// as frameFileName names a frame of `d` (any kind of file: a FIFO or folder
// named like a frame is a frame that does not read).
std::vector<std::int32_t> listedFrames(const SequenceDescriptor &d) {
    std::vector<std::int32_t> frames;
    const std::string folder(d.Dir.view());
    const std::string name(d.Name.view());
    const std::string extension = std::string(".") + frameFileExtension(d.Type);
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
                                           error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string file;
        try {
            file = it->path().filename().string();
        } catch (const std::exception &) {
            continue;  // a name this platform cannot give as narrow text names no frame we build
        }
        if (file.size() <= name.size() + extension.size() || !file.starts_with(name) || !file.ends_with(extension))
            continue;
        const std::string_view digits =
            std::string_view(file).substr(name.size(), file.size() - name.size() - extension.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Leading zeros of any padding parse away; a number too wide for a
        // frame fails to parse and names none.
        std::int32_t frame = 0;
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
        if (parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size())
            continue;
        if (frame < kFrameLimit && frameFileName(d, frame) == folder + file)
            frames.push_back(frame);
    }
    return frames;
}

std::vector<FrameSpan> gapsBetween(const std::vector<std::int32_t> &frames) {
    std::vector<FrameSpan> gaps;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i] > frames[i - 1] + 1)
            gaps.push_back({frames[i - 1] + 1, frames[i] - 1});
    return gaps;
}

// A frame the importers would play is still damaged for a farm when its
// file is not the whole of what its header states (a half-written frame).
// A format with a check of its own answers without building the frame;
// otherwise, where the format can, the frame is read into the memory of the
// one read before (`spare`), which it then leaves there for the next.
void readFrame(const FrameFormat &format, std::int32_t levelOfDetail, CheckedFrame &checked, FrameValue &spare) {
    if (format.check) {
        core::ReadResult<FrameCheckFacts> facts = format.check(checked.path, levelOfDetail);
        checked.read = facts.ok();
        if (!checked.read) {
            checked.reason = facts.fault().describe();
            return;
        }
        checked.counts = std::move(facts->counts);
        checked.time = facts->time;
        checked.headerFrame = facts->headerFrame;
        return;
    }
    core::ReadResult<FrameValue> value = format.readReusing
                                             ? format.readReusing(checked.path, levelOfDetail, std::move(spare))
                                             : format.read(checked.path, levelOfDetail);
    core::ReadFault fault = value.fault();
    if (value.ok())
        fault = frameExtentFault(format, *value, checked.path);
    checked.read = fault.ok();
    if (checked.read)
        std::visit(FrameFacts{checked}, *value);
    else
        checked.reason = fault.describe();
    if (value.ok() && format.readReusing)
        spare = std::move(*value);
}

// Frames are read by a few threads at once: decoding, not the disk, bounds a
// check of a cached sequence, and each thread holds one frame at a time.
void readFrames(const FrameFormat &format, std::int32_t levelOfDetail, std::vector<CheckedFrame> &frames,
                const CheckProgress &progress) {
    std::atomic<std::size_t> next{0};
    std::mutex reported;
    std::size_t done = 0;
    const auto work = [&] {
        FrameValue spare;
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= frames.size())
                return;
            readFrame(format, levelOfDetail, frames[i], spare);
            const std::lock_guard<std::mutex> lock(reported);
            ++done;
            if (progress)
                progress(done, frames.size());
        }
    };
    const std::size_t wanted =
        std::min<std::size_t>({kCheckReadingThreads, frames.size(), std::max(1u, std::thread::hardware_concurrency())});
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

}  // namespace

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

SequencePick pickSequence(const std::string &path) {
    if (const core::ReadResult<core::InputFile> given = core::InputFile::open(path); !given)
        return refused(PickRefusal::Kind::Unreadable, given.fault().describe(), given.fault());
    const FrameFormat *format = formatOfPick(path);
    if (!format)
        return refused(PickRefusal::Kind::UnknownType, "not a frame file of a known type");
    if (path.size() >= core::StringSetting::kCapacity)
        return refused(PickRefusal::Kind::PathTooLong, "a path longer than the importers keep (511 characters)");
    if (!format->read)
        return refused(PickRefusal::Kind::NoReader, std::string(format->name) + " frames have no reader");

    PickedSequence picked;
    picked.format = format;
    SequenceDescriptor &d = picked.descriptor;
    d.Type = format->type;
    d.File.assign(path);
    d.Padding = countFrameDigits(path);
    splitSequencePath(d);
    scanFrameRange(d);
    SequencePick pick;
    pick.sequence = std::move(picked);
    return pick;
}

SequenceCheckOutcome checkSequence(const std::string &path, std::int32_t levelOfDetail, const CheckProgress &progress) {
    SequenceCheckOutcome outcome;
    SequencePick pick = pickSequence(path);
    if (!pick.sequence) {
        outcome.refusal = std::move(pick.refusal);
        return outcome;
    }
    const FrameFormat &format = *pick.sequence->format;
    const SequenceDescriptor &d = pick.sequence->descriptor;

    SequenceCheck check;
    check.path = path;
    check.type = format.name;
    check.folder = d.Dir.view();
    check.name = d.Name.view();
    check.padding = d.Padding;
    check.levelOfDetail = levelOfDetail;
    check.importerRange = {d.StartFrame, d.EndFrame};

    std::vector<std::int32_t> frames;
    if (d.Padding <= 0) {
        frames.push_back(0);  // every frame has this one name: it is read once
    } else {
        frames = listedFrames(d);
        for (std::int64_t k = d.StartFrame; k <= d.EndFrame; ++k)
            frames.push_back(static_cast<std::int32_t>(k));
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    }
    check.range = {frames.front(), frames.back()};
    check.missing = gapsBetween(frames);

    check.frames.resize(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        check.frames[i].frame = frames[i];
        check.frames[i].path = d.Padding <= 0 ? path : frameFileName(d, frames[i]);
    }
    readFrames(format, levelOfDetail, check.frames, progress);
    outcome.check = std::move(check);
    return outcome;
}

}  // namespace kestrano::sequence

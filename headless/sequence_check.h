// kestrano-host check: one picked frame file, the whole sequence around it
// found as the importers find it, every frame read through the format table.
#ifndef KESTRANO_HEADLESS_SEQUENCE_CHECK_H
#define KESTRANO_HEADLESS_SEQUENCE_CHECK_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrano::headless {

/// Frames `first` to `last`, both included.
struct FrameSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool operator==(const FrameSpan &) const = default;
};

/// What one frame file of the sequence held.
struct CheckedFrame {
    std::int32_t frame = 0;  ///< file frame number
    std::string path;
    bool read = false;   ///< false: damaged, `reason` says why
    std::string reason;  ///< the reader's fault, "cut short at byte 40 (particle count)"
    /// Elements per kind, in the frame type's order: ("particles", n), or
    /// ("vertices", n) and ("faces", n).
    std::vector<std::pair<std::string_view, std::int64_t>> counts;
    std::optional<float> time;                ///< the header's time, where the format has one
    std::optional<std::int32_t> headerFrame;  ///< the header's frame number, where the format has one
};

/// The sequence found around a picked file and what reading it gave.
struct SequenceCheck {
    std::string path;          ///< the file given
    std::string_view type;     ///< format name, "particle-bin"
    std::string folder;        ///< with its separator; "" for none
    std::string name;          ///< base name
    std::int32_t padding = 0;  ///< frame digits; 0: the name has no frame number
    std::int32_t levelOfDetail = 100;
    FrameSpan range;                   ///< first to last frame file found in the folder
    FrameSpan importerRange;           ///< the unbroken run an importer plays from the picked frame
    std::vector<FrameSpan> missing;    ///< gaps inside `range`
    std::vector<CheckedFrame> frames;  ///< every frame file of `range`, in frame order

    std::size_t missingCount() const;
    std::size_t damagedCount() const;
    /// True when every frame of the range is there and reads.
    bool complete() const { return missingCount() == 0 && damagedCount() == 0; }
};

/// Called after each frame read: frames done, frames to read. Frames are read
/// by several threads; the calls come one at a time, `done` counting up.
using CheckProgress = std::function<void(std::size_t done, std::size_t total)>;

/// The answer of `checkSequence`: the check, or why the given file cannot be used.
struct SequenceCheckOutcome {
    std::optional<SequenceCheck> check;
    std::string refusal;  ///< set when `check` is empty
};

/// Finds the sequence of the frame file at `path` (type by extension and
/// magic, digits, base name, the importers' range scan, then every file of
/// that naming in its folder) and reads each frame at `levelOfDetail`
/// percent. Refuses a file that is missing, not a regular file, of no known
/// type or of a type without a reader.
SequenceCheckOutcome checkSequence(const std::string &path, std::int32_t levelOfDetail,
                                   const CheckProgress &progress = {});

/// The check as plain text: one line per frame, the gaps, a summary line.
std::string sequenceCheckText(const SequenceCheck &check);
/// The check as one JSON object (the README gives its keys).
std::string sequenceCheckJson(const SequenceCheck &check);

/// One progress line: a bar, frames done of all, frames per second and the
/// time left, for `seconds` spent so far.
std::string checkProgressLine(std::size_t done, std::size_t total, double seconds);

/// kestrano-host check FRAME-FILE [--json] [--lod P], the arguments after
/// "check". Exit status 0 when every frame of the range reads, 1 when one is
/// damaged or missing, 2 when the arguments or the given file cannot be used.
int checkCommand(int argc, char **argv, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif

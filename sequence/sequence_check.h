#pragma once
// A farm's pre-flight check of a frame sequence: one picked frame file, the
// whole sequence around it found as the importers find it, every frame read
// through the format table. `kestrano-host check` prints it; scripts get it
// from Python.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/read_result.h"
#include "sequence/frame_format.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::sequence {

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

/// Why a picked file cannot be used.
struct PickRefusal {
    enum class Kind : std::uint8_t {
        Unreadable,   ///< missing, or not a regular file: `openFault` says which
        UnknownType,  ///< no format has its extension
        PathTooLong,  ///< longer than the importers keep
        NoReader,     ///< its format is known but has no reader
    };
    Kind kind = Kind::Unreadable;
    core::ReadFault openFault;  ///< with Unreadable: why the file did not open
    std::string reason;         ///< in words, without the path: "not a frame file of a known type"
};

/// The sequence of a picked frame file as an importer sets it up.
struct PickedSequence {
    const FrameFormat *format = nullptr;  ///< the table's row it is read by (static)
    /// Type, File, Padding, Dir, Name, and the importers' StartFrame and EndFrame.
    SequenceDescriptor descriptor;
};

/// The answer of `pickSequence`: the sequence, or why the file cannot be used.
struct SequencePick {
    std::optional<PickedSequence> sequence;
    PickRefusal refusal;  ///< set when `sequence` is empty
};

/// Finds the sequence of the frame file at `path`: type by extension and
/// magic, digits, base name, then the importers' range scan. Refuses a file
/// that is missing, not a regular file, of no known type, of a path longer
/// than the importers keep or of a type without a reader, in that order.
SequencePick pickSequence(const std::string &path);

/// Frames `checkSequence` reads at once (fewer on a machine of fewer cores).
inline constexpr std::size_t kCheckReadingThreads = 4;

/// Called after each frame read: frames done, frames to read. Frames are read
/// by several threads; the calls come one at a time, `done` counting up.
using CheckProgress = std::function<void(std::size_t done, std::size_t total)>;

/// The answer of `checkSequence`: the check, or why the given file cannot be used.
struct SequenceCheckOutcome {
    std::optional<SequenceCheck> check;
    PickRefusal refusal;  ///< set when `check` is empty
};

/// Picks the sequence of `path` as `pickSequence` does, adds every file of
/// that naming in its folder (the frames beyond a gap, which the importers'
/// scan stops at) and reads each frame at `levelOfDetail` percent.
SequenceCheckOutcome checkSequence(const std::string &path, std::int32_t levelOfDetail,
                                   const CheckProgress &progress = {});

}  // namespace kestrano::sequence

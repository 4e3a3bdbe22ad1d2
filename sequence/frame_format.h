#pragma once
// The frame formats as rows of one table. Each row is defined beside its
// format's reader; type detection, frame names, the frame handle, the caches
// and `inspect` all find a format here, so a new format is one row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/read_result.h"
#include "core/whole_file_commit.h"
#include "sequence/frame_value.h"
#include "sequence/particle_demand.h"

namespace kestrano::sequence {

/// Which importer a format belongs to.
enum class FrameFamily { Particle, Mesh };

/// Bytes of a file's start that a probe is handed (fewer for a shorter file).
inline constexpr std::size_t kFrameProbeBytes = 16;

/// What a farm's check reports of a frame that reads whole.
struct FrameCheckFacts {
    /// Elements per kind, in the frame type's order: ("particles", n).
    std::vector<std::pair<std::string_view, std::int64_t>> counts;
    std::optional<float> time;                ///< the header's time, where the format has one
    std::optional<std::int32_t> headerFrame;  ///< the header's frame number, where the format has one
};

/// One frame format.
struct FrameFormat {
    std::int32_t type;  ///< FrameFileType code, as saved in scenes
    FrameFamily family;
    std::string_view name;                       ///< as `inspect` names it ("particle-bin")
    std::array<std::string_view, 2> extensions;  ///< lower case, no dot; the first builds frame names; "" unused
    std::string_view label;                      ///< after a sequence's name in the importer's panel ("bin"); "" none
    /// True when `head` (the file's first bytes) is this format's; null when
    /// the extension alone decides. Missing bytes of a short file count as zero.
    bool (*probe)(std::span<const unsigned char> head);
    /// Reads the frame at a path keeping a level of detail in percent; null
    /// while the format has no reader.
    core::ReadResult<FrameValue> (*read)(const std::string &path, std::int32_t levelOfDetail);
    /// Writes a frame of this format into `file` and commits it; null for
    /// formats the module only reads. The caller makes the pending file, so
    /// that it can say why a name could not take one. Faults: WriteFailed
    /// (`file.status()` and errno say why), OutOfMemory.
    core::ReadFault (*write)(core::PendingFile &file, const FrameValue &frame);
    /// `read` into the memory of a frame that is no longer needed (moved
    /// from; any type); null where the format reads into fresh memory only.
    core::ReadResult<FrameValue> (*readReusing)(const std::string &path, std::int32_t levelOfDetail,
                                                FrameValue &&spare);
    /// What a read of the file at `path` would take, from its header alone;
    /// null where the file's size bounds what a read takes (nothing inflates).
    core::ReadResult<ParticleDemand> (*particleDemand)(const std::string &path) = nullptr;
    /// What a check reports of the frame at a path read at a level of
    /// detail, with every fault `read` gives and the whole-frame rule of
    /// frameExtentFault, without decoding the values; null where the check
    /// reads the frame whole.
    core::ReadResult<FrameCheckFacts> (*check)(const std::string &path, std::int32_t levelOfDetail) = nullptr;

    bool hasExtension(std::string_view lowerExtension) const;
    /// The extension of this format that ends `path` (letters A-Z compared
    /// without case), or "" when none does.
    std::string_view extensionOf(std::string_view path) const;
};

/// Every format, in type-code order.
std::span<const FrameFormat *const> frameFormats();

/// The row of `type`; null for a code no format has.
const FrameFormat *frameFormatOfType(std::int32_t type);

/// The first bytes of a file, as probes see them.
struct FrameFileHead {
    std::array<unsigned char, kFrameProbeBytes> bytes{};
    std::size_t size = 0;
    std::span<const unsigned char> view() const { return {bytes.data(), size}; }
};

/// The first bytes of the regular file at `path`; none when it does not open
/// or is not a regular file (never blocks).
FrameFileHead frameFileHead(const std::string &path);

/// True when `format` has a probe and the file at `path` passes it.
bool fileProbesAs(const FrameFormat &format, const std::string &path);

/// The format a file is read as when nothing else says: among the rows whose
/// extension ends `path` (letters A-Z compared without case), the first whose
/// probe passes or that has no probe, else the first of them; a path with no
/// known extension goes to the first row whose probe passes, else to the
/// first row.
const FrameFormat &frameFormatOfPath(const std::string &path);

/// A row's readReusing function over a reader that takes a spare frame of
/// its own type; a spare of another type gives it nothing to reuse.
template <typename Frame, core::ReadResult<Frame> (*Read)(const std::string &, std::int32_t, Frame &&)>
core::ReadResult<FrameValue> readReusingAsFrameValue(const std::string &path, std::int32_t levelOfDetail,
                                                     FrameValue &&spare) {
    Frame *own = std::get_if<Frame>(&spare);
    Frame none;
    core::ReadResult<Frame> frame = Read(path, levelOfDetail, std::move(own ? *own : none));
    if (!frame)
        return frame.fault();
    return FrameValue(std::in_place_type<Frame>, std::move(frame).value());
}

/// A row's read function over a reader that answers its own frame type.
template <typename Frame, core::ReadResult<Frame> (*Read)(const std::string &, std::int32_t)>
core::ReadResult<FrameValue> readAsFrameValue(const std::string &path, std::int32_t levelOfDetail) {
    core::ReadResult<Frame> frame = Read(path, levelOfDetail);
    if (!frame)
        return frame.fault();
    return FrameValue(std::in_place_type<Frame>, std::move(frame).value());
}

}  // namespace kestrano::sequence

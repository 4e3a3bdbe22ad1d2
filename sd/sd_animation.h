#pragma once
// The file side of one SD-animated object, without the host: the open file
// description and its object table, frame reads through the position cache,
// new time with sub-frame blending, per-point evaluation and the motion key
// values of the current frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_sink.h"
#include "sd/sd_anim_settings.h"
#include "sd/sd_key_angles.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_object_table.h"

namespace kestrano::sd {

/// The values one set of motion keys takes, for the current frame.
struct SdMotionKey {
    SdTriple position;
    SdKeyAngles rotation;  ///< degrees, unwrapped
    SdTriple scale;
    SdTriple pivot;
};

/// Messages go to the sink the caller hands each operation (borrowed).
class SdAnimation {
public:
    SdAnimSettings settings;

    /// Opens settings.File, reads its object table and finds the object named
    /// `itemName` (the last match wins; no match keeps the index). Sets
    /// StartFrame and EndFrame to the file's range and closes the stream.
    /// Reports "Could not open file to read" with the path when it does not
    /// open, and a damaged file in words of its own; either leaves the
    /// animation without a file. A file with fewer frames than it promises is
    /// kept, reported once, and EndFrame is its last whole frame.
    /// `onDisk` is where settings.File is found (a relative File resolved by the caller).
    bool openFile(std::string_view itemName, const std::string &onDisk, core::MessageSink &messages);
    bool openFile(std::string_view itemName, core::MessageSink &messages) {
        return openFile(itemName, std::string(settings.File.view()), messages);
    }
    /// Drops the file and everything read from it.
    void releaseFile();

    /// The scene moved to `frame` at `time` (seconds) with `framesPerSecond`.
    /// True when the whole frame changed (motion keys for it may be made now).
    /// A file that no longer opens is reported once until it opens again.
    bool newTime(std::int32_t frame, double time, double framesPerSecond, core::MessageSink &messages);
    /// Reads the frame mapped from the last scene frame again (after a setting changed).
    void rereadCurrentFrame(core::MessageSink &messages);

    /// Moves one point: `rest` is where the host has it, `out` where it goes.
    /// Points are told apart by call order: the counter wraps at the file
    /// object's vertex count. Leaves `out` alone when there is nothing to show.
    void evaluate(const double (&rest)[3], double (&out)[3]);

    /// The key values of the current frame, unwrapping its angles against the
    /// earlier keys of this animation; none without a file.
    std::optional<SdMotionKey> motionKeyForCurrentFrame();

    bool hasFile() const { return file_ != nullptr; }
    /// True while the file, once open, no longer opens for the frame reads.
    bool fileGone() const { return openFailureReported_; }
    const SdObjectTable *objectTable() const { return table_ ? &*table_ : nullptr; }
    std::size_t objectIndex() const { return objectIndex_; }
    bool outOfRange() const { return outOfRange_; }
    std::optional<std::int32_t> lastSceneFrame() const { return lastSceneFrame_; }
    double subFrame() const { return subFrame_; }
    double blend() const { return blend_; }
    std::uint32_t vertexCounter() const { return vertexCounter_; }
    /// The current frame's record (the file's own), and the next one's.
    const SdObjectFrame *currentRecord() const { return file_ ? &file_->objectFrame : nullptr; }
    const SdObjectFrame &nextRecord() const { return nextRecord_; }
    const std::vector<SdTriple> &currentPoints() const { return currentPoints_; }
    /// Byte positions found so far, one per file frame; -1 where not yet computed.
    const std::vector<std::int64_t> &positionCache() const { return positionCache_; }

private:
    enum class Slot { Current, Next };
    /// Reads file frame `number` (none: no frame) into the slot's record and
    /// points; true when a frame was read.
    bool readFrame(std::optional<std::int64_t> number, Slot slot, core::MessageSink &messages);
    const SdObjectInfo *object() const;
    void reportDamage(const core::ReadFault &fault, core::MessageSink &messages);

    std::unique_ptr<SdFile> file_;
    std::optional<SdObjectTable> table_;
    std::size_t objectIndex_ = 0;
    std::vector<std::int64_t> positionCache_;
    std::vector<SdTriple> currentPoints_;
    std::vector<SdTriple> nextPoints_;
    SdObjectFrame nextRecord_;
    std::optional<std::int64_t> nextIndex_;
    bool nextValid_ = false;
    std::optional<std::int32_t> lastSceneFrame_;
    bool outOfRange_ = true;
    std::uint32_t vertexCounter_ = 0;
    double subFrame_ = 0;
    double blend_ = 0;
    bool damageReported_ = false;
    bool openFailureReported_ = false;
    SdAngleUnwrapper unwrap_;
};

}  // namespace kestrano::sd

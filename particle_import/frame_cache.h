#pragma once
// The frames an importer holds in memory: the frame on show, a window of frames
// around it, or every frame of the range. Slots that name the same file share
// one frame, and the windows hold frames only up to a memory budget.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/read_result.h"
#include "particle_import/neighbour_index.h"
#include "particle_import/pairing_plan.h"
#include "sequence/frame_handle.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_import {

/// Cache modes as saved under "Cache".
inline constexpr std::int32_t kCacheCurrentFrame = 0;
inline constexpr std::int32_t kCacheCoreFrames = 1;
inline constexpr std::int32_t kCacheAllFrames = 2;

/// "Core Frames" holds 2 x Core + 1 frames; Core is taken in 0 ... this.
inline constexpr std::int32_t kMaxCacheCore = 1000;
/// "All Frames" holds at most this many frames, from the start of the range.
inline constexpr std::int64_t kMaxAllFramesSlots = 10000;

/// One held frame and, once asked for, its id index (dropped with the frame).
class CachedFrame {
public:
    CachedFrame(std::int32_t fileFrame, std::unique_ptr<sequence::FrameHandle> frame)
        : fileFrame_(fileFrame), frame_(std::move(frame)) {}

    /// The first file frame this frame was loaded for (slots naming the same
    /// file share it).
    std::int32_t fileFrame() const { return fileFrame_; }
    const sequence::FrameHandle *frame() const { return frame_.get(); }
    /// Built at the first call, for pairing other frames' particles with this one.
    const NeighbourIndex &index() const;
    /// The pairing of `frame`'s particles with this frame's, as last kept by
    /// keepPairing; null when none is kept for that frame.
    PairingPlan *pairing(const sequence::FrameHandle &frame) const;
    /// Keeps `plan` (made for `frame`) in place of any kept before.
    PairingPlan &keepPairing(const sequence::FrameHandle &frame, std::unique_ptr<PairingPlan> plan) const;

    /// Moves the frame out, for its memory to be read into again.
    std::unique_ptr<sequence::FrameHandle> takeFrame() { return std::move(frame_); }

private:
    std::int32_t fileFrame_;
    std::unique_ptr<sequence::FrameHandle> frame_;
    mutable std::unique_ptr<NeighbourIndex> index_;
    mutable std::unique_ptr<PairingPlan> pairing_;
    mutable std::uint64_t pairedSerial_ = 0;
};

/// A frame file that exists but did not read.
struct DamagedFrame {
    std::int32_t fileFrame = -1;
    std::string path;
    core::ReadFault fault;
};

using LoadedFrame = core::ReadResult<std::unique_ptr<sequence::FrameHandle>>;

/// Reads one file frame: the frame, DidNotOpen when it is missing, or why it
/// did not read.
using FrameLoader = std::function<LoadedFrame(const sequence::SequenceDescriptor &, std::int32_t fileFrame)>;
/// A FrameLoader that may read into the memory of `spare`, a frame the cache
/// no longer needs.
using ReusingFrameLoader = std::function<LoadedFrame(const sequence::SequenceDescriptor &, std::int32_t fileFrame,
                                                     sequence::FrameValue &spare)>;

/// The file one file frame names; "" when it names none. Slots whose paths
/// are equal (and not "") share one frame.
using FramePathOf = std::function<std::string(const sequence::SequenceDescriptor &, std::int32_t fileFrame)>;

/// The loader every importer uses: sequenceFramePath, read with Type and
/// LevelOfDetail. DidNotOpen while File is unset or empty.
LoadedFrame loadSequenceFrame(const sequence::SequenceDescriptor &d, std::int32_t fileFrame);
/// loadSequenceFrame reading into the memory of `spare` where the format can.
LoadedFrame loadSequenceFrameReusing(const sequence::SequenceDescriptor &d, std::int32_t fileFrame,
                                     sequence::FrameValue &spare);

/// frameFilePath (a content-relative File is read from the content folder);
/// "" while File is unset or empty.
std::string sequenceFramePath(const sequence::SequenceDescriptor &d, std::int32_t fileFrame);

/// The memory budget new caches take: a quarter of the physical memory (and
/// at most a quarter of the address space), unless set.
std::uint64_t frameCacheBudget();
/// Sets the budget of caches initialised from now on; 0 returns to the default.
void setFrameCacheBudget(std::uint64_t bytes);

/// Slots of frames by mode. A mode other than 0, 1, 2 (a damaged scene) works
/// as "Current Frame". Window arithmetic is 64-bit, so no Core, range or
/// Offset overflows; file frames below 0 or above INT32_MAX are never loaded.
///
/// "Core Frames" and "All Frames" load their slots in order while the frames
/// held stay within the budget; the frame that would pass it is dropped and
/// the slots from it on are read on demand, one frame at a time, as in
/// "Current Frame".
///
/// When a fetch moves on to other frames, the frames it lets go lend their
/// memory to the frames it reads (scrubbing takes no fresh allocation per
/// frame); what is not taken is freed before the fetch returns.
class FrameCache {
public:
    FrameCache() : FrameCache(ReusingFrameLoader(loadSequenceFrameReusing)) {}
    explicit FrameCache(FrameLoader loader, FramePathOf pathOf = sequenceFramePath);
    explicit FrameCache(ReusingFrameLoader loader, FramePathOf pathOf = sequenceFramePath)
        : loader_(std::move(loader)), pathOf_(std::move(pathOf)) {}

    std::int32_t mode() const { return mode_; }

    /// Makes the slots for `mode`; "All Frames" loads every frame of the range.
    void initialise(const sequence::SequenceDescriptor &d, std::int32_t mode);
    /// Frees every frame; slots stay, window -1/-1, last requested -1.
    void release();
    /// Releases, then drops the slots.
    void free();
    /// free, then initialise; the first reads after it take the memory of
    /// the frames held before.
    void rebuild(const sequence::SequenceDescriptor &d, std::int32_t mode);

    /// The frame for `fileFrame`, loading by the mode's rule; none for a
    /// negative frame, a frame outside an "All Frames" window, or a frame that
    /// did not load. Earlier results may be freed by this call.
    const CachedFrame *fetch(const sequence::SequenceDescriptor &d, std::int32_t fileFrame);

    /// Makes the next "Current Frame" (or on-demand) fetch load again.
    void forgetLastRequested() {
        lastRequested_ = -1;
        onDemandFrame_ = -1;
    }

    /// True when some slot holds `frame`.
    bool holds(const sequence::FrameHandle *frame) const;

    std::size_t slotCount() const { return slots_.size(); }
    const CachedFrame *slot(std::size_t i) const { return i < slots_.size() ? slots_[i].get() : nullptr; }
    std::int64_t windowFirst() const { return windowFirst_; }
    std::int64_t windowLast() const { return windowLast_; }
    std::int32_t lastRequested() const { return lastRequested_; }
    /// True when the last "All Frames" initialise had a range longer than
    /// kMaxAllFramesSlots and holds only its first frames.
    bool rangeCapped() const { return rangeCapped_; }
    /// Frames the loader was asked for since construction.
    std::uint64_t loadCount() const { return loads_; }

    /// The budget the next initialise takes; by default frameCacheBudget().
    void setMemoryBudget(std::uint64_t bytes) { budgetOverride_ = bytes; }
    std::uint64_t memoryBudget() const { return budget_; }
    /// Bytes of the frames the window holds (each shared frame once).
    std::uint64_t heldBytes() const { return heldBytes_; }
    /// True when the last window load stopped at the budget.
    bool overBudget() const { return overBudget_; }

    /// Called for every frame file that exists but does not read.
    std::function<void(const DamagedFrame &)> onDamaged;
    /// Called when a window load stops at the budget.
    std::function<void(std::uint64_t budget)> onBudgetReached;

private:
    std::shared_ptr<CachedFrame> read(const sequence::SequenceDescriptor &d, std::int64_t fileFrame,
                                      const std::string &path);
    void recycle(std::shared_ptr<CachedFrame> &frame);
    void recycleWindow();
    void loadWindow(const sequence::SequenceDescriptor &d, std::int64_t first, std::size_t count, bool budgeted);
    const CachedFrame *slotOrOnDemand(const sequence::SequenceDescriptor &d, std::int64_t fileFrame);
    bool inWindow(std::int64_t f) const { return hasWindow_ && f >= windowFirst_ && f <= windowLast_; }
    void setWindow(std::int64_t first, std::int64_t last);

    ReusingFrameLoader loader_;
    FramePathOf pathOf_;
    std::int32_t mode_ = kCacheCurrentFrame;
    std::vector<std::shared_ptr<CachedFrame>> slots_;
    std::size_t loadedSlots_ = 0;  // slots from here on are read on demand
    std::shared_ptr<CachedFrame> onDemand_;
    std::vector<sequence::FrameValue> spares_;  // only while a fetch reads
    std::int64_t onDemandFrame_ = -1;
    std::int64_t windowFirst_ = -1;
    std::int64_t windowLast_ = -1;
    bool hasWindow_ = false;  // a window of "All Frames" may start below 0
    std::int32_t lastRequested_ = -1;
    bool rangeCapped_ = false;
    std::uint64_t loads_ = 0;
    std::uint64_t budgetOverride_ = 0;
    std::uint64_t budget_ = 0;
    std::uint64_t heldBytes_ = 0;
    bool overBudget_ = false;
};

}  // namespace kestrano::particle_import

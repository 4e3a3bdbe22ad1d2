/*
 * Keeps particle frames in a vector of slots that covers a window of consecutive file frames,
 * filled through a replaceable loader. A fetch finds its frame in the window, moves the window and
 * reloads it, or reads a single on-demand frame for a slot past the memory budget. Frames being
 * let go pass their memory to a spare list, which the next reads draw on and which is emptied
 * before the fetch ends. initialise must come before fetch, since without slots a fetch gives
 * null.
 */
#include "particle_import/frame_cache.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "core/physical_memory.h"
#include "particle_import/sequence_on_disk.h"

namespace kestrano::particle_import {

namespace {

std::uint64_t budgetSet = 0;

std::uint64_t defaultBudget() {
    // A 32-bit host has far less address space than the machine has memory.
    const std::uint64_t addressQuarter = static_cast<std::uint64_t>(SIZE_MAX / 4);
    const std::uint64_t physical = core::physicalMemoryBytes();
    // A physical size of 0 counts as unknown and leaves the address-space quarter as the limit.
    return physical == 0 ? addressQuarter : std::min(physical / 4, addressQuarter);
}

}  // namespace

std::uint64_t frameCacheBudget() { return budgetSet != 0 ? budgetSet : defaultBudget(); }

void setFrameCacheBudget(std::uint64_t bytes) { budgetSet = bytes; }

const NeighbourIndex &CachedFrame::index() const {
    if (!index_)
        index_ = std::make_unique<NeighbourIndex>(frame_.get());
    return *index_;
}

PairingPlan *CachedFrame::pairing(const sequence::FrameHandle &frame) const {
    // Only the latest plan is kept, so a frame whose serial differs from the stored one gets null
    // and needs a new plan.
    return pairing_ && pairedSerial_ == frame.serial() ? pairing_.get() : nullptr;
}

// Replacing the plan destroys the former one, so a pointer that pairing returned earlier must not
// be used after this.
PairingPlan &CachedFrame::keepPairing(const sequence::FrameHandle &frame, std::unique_ptr<PairingPlan> plan) const {
    pairing_ = std::move(plan);
    pairedSerial_ = frame.serial();
    return *pairing_;
}

FrameCache::FrameCache(FrameLoader loader, FramePathOf pathOf)
    : loader_([plain = std::move(loader)](const sequence::SequenceDescriptor &d, std::int32_t fileFrame,
                                          sequence::FrameValue &) { return plain(d, fileFrame); }),
      pathOf_(std::move(pathOf)) {}

std::string sequenceFramePath(const sequence::SequenceDescriptor &d, std::int32_t fileFrame) {
    if (!d.File.nonEmpty())
        return {};
    return frameFilePath(d, fileFrame);
}

LoadedFrame loadSequenceFrame(const sequence::SequenceDescriptor &d, std::int32_t fileFrame) {
    const std::string path = sequenceFramePath(d, fileFrame);
    // An unset File is reported like a missing one, so read returns null without calling
    // onDamaged.
    if (path.empty())
        return core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
    return sequence::loadFrameHandle(d.Type, path, d.LevelOfDetail);
}

LoadedFrame loadSequenceFrameReusing(const sequence::SequenceDescriptor &d, std::int32_t fileFrame,
                                     sequence::FrameValue &spare) {
    const std::string path = sequenceFramePath(d, fileFrame);
    if (path.empty())
        return core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
    return sequence::loadFrameHandleReusing(d.Type, path, d.LevelOfDetail, spare);
}

void FrameCache::setWindow(std::int64_t first, std::int64_t last) {
    windowFirst_ = first;
    windowLast_ = last;
    hasWindow_ = true;
}

// Leaves spares_ alone, which lets rebuild hand the old frames' memory to the reads of an "All
// Frames" load.
void FrameCache::initialise(const sequence::SequenceDescriptor &d, std::int32_t mode) {
    mode_ = mode;
    rangeCapped_ = false;
    overBudget_ = false;
    budget_ = budgetOverride_ != 0 ? budgetOverride_ : frameCacheBudget();
    slots_.clear();
    loadedSlots_ = 0;
    heldBytes_ = 0;
    onDemand_.reset();
    onDemandFrame_ = -1;
    windowFirst_ = windowLast_ = -1;
    hasWindow_ = false;
    lastRequested_ = -1;
    switch (mode) {
    case kCacheCoreFrames: {
        const std::int64_t core = std::clamp<std::int64_t>(d.Core, 0, kMaxCacheCore);
        slots_.resize(static_cast<std::size_t>(2 * core + 1));
        break;
    }
    case kCacheAllFrames: {
        std::int64_t count = std::int64_t{d.EndFrame} - d.StartFrame + 1;
        // An empty range leaves no slots and no window, so each later fetch returns null.
        if (count <= 0)
            break;
        if (count > kMaxAllFramesSlots) {
            count = kMaxAllFramesSlots;
            rangeCapped_ = true;
        }
        slots_.resize(static_cast<std::size_t>(count));
        // The window counts file frames, with Offset taken off: StartFrame 10, EndFrame 14 and
        // Offset 3 give 5 slots for file frames 7 to 11.
        const std::int64_t first = std::int64_t{d.StartFrame} - d.Offset;
        setWindow(first, first + count - 1);
        loadWindow(d, first, slots_.size(), true);
        break;
    }
    default: slots_.resize(1); break;
    }
}

void FrameCache::release() {
    for (auto &slot : slots_)
        slot.reset();
    spares_.clear();
    loadedSlots_ = 0;
    heldBytes_ = 0;
    onDemand_.reset();
    onDemandFrame_ = -1;
    windowFirst_ = windowLast_ = -1;
    hasWindow_ = false;
    lastRequested_ = -1;
}

void FrameCache::free() {
    release();
    slots_.clear();
    slots_.shrink_to_fit();
}

void FrameCache::rebuild(const sequence::SequenceDescriptor &d, std::int32_t mode) {
    // The first reads after a change of settings take the old frames'
    // memory: fresh memory for millions of particles costs more than the read.
    recycleWindow();
    // free clears spares_ through release, so the list is moved aside and put back before
    // initialise reads.
    std::vector<sequence::FrameValue> lent = std::move(spares_);
    free();
    spares_ = std::move(lent);
    initialise(d, mode);
    if (mode_ == kCacheAllFrames)
        spares_.clear();  // every frame the cache will hold is read
}

void FrameCache::recycle(std::shared_ptr<CachedFrame> &frame) {
    // Only a frame no other slot shares can lend its memory; the last slot
    // that shares one sees it alone.
    if (frame && frame.use_count() == 1) {
        if (std::unique_ptr<sequence::FrameHandle> handle = frame->takeFrame())
            spares_.push_back(handle->takeFrame());
    }
    frame.reset();
}

void FrameCache::recycleWindow() {
    for (auto &slot : slots_)
        recycle(slot);
    recycle(onDemand_);
    std::vector<sequence::FrameValue> lent = std::move(spares_);
    release();
    spares_ = std::move(lent);
}

std::shared_ptr<CachedFrame> FrameCache::read(const sequence::SequenceDescriptor &d, std::int64_t fileFrame,
                                              const std::string &path) {
    // A frame below 0 is never asked for, and none past int32 can be named.
    if (fileFrame < 0 || fileFrame > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    const auto f = static_cast<std::int32_t>(fileFrame);
    ++loads_;
    sequence::FrameValue none;
    LoadedFrame loaded = loader_(d, f, spares_.empty() ? none : spares_.back());
    if (!spares_.empty())
        spares_.pop_back();  // taken, or of no use to this frame
    if (!loaded) {
        // A missing file stays silent while any other fault is reported; both give null.
        if (loaded.fault().status != core::ReadStatus::DidNotOpen && onDamaged)
            onDamaged(DamagedFrame{f, path, loaded.fault()});
        return nullptr;
    }
    return std::make_shared<CachedFrame>(f, std::move(loaded).value());
}

void FrameCache::loadWindow(const sequence::SequenceDescriptor &d, std::int64_t first, std::size_t count,
                            bool budgeted) {
    // Each file is read once per window: later slots naming it share its frame
    // (a sequence without frame digits names one file for every frame).
    std::unordered_map<std::string, std::shared_ptr<CachedFrame>> byPath;
    heldBytes_ = 0;
    overBudget_ = false;
    // Set to the full count up front and lowered only if the budget stops the loop. Slots before
    // it count as settled even when null, so a fetch inside the window does not retry them.
    loadedSlots_ = count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t f = first + static_cast<std::int64_t>(i);
        slots_[i].reset();
        if (f < 0 || f > std::numeric_limits<std::int32_t>::max())
            continue;
        const std::string path = pathOf_ ? pathOf_(d, static_cast<std::int32_t>(f)) : std::string();
        if (!path.empty()) {
            // A failed read is stored as null under its path too, so a damaged file is read and
            // reported once per window load.
            if (const auto known = byPath.find(path); known != byPath.end()) {
                slots_[i] = known->second;
                continue;
            }
        }
        std::shared_ptr<CachedFrame> frame = read(d, f, path);
        if (frame) {
            const std::uint64_t bytes = frame->frame()->memoryBytes();
            // A frame is read before its size is known, so memory can briefly pass the budget by
            // that frame. With a budget of 100 and frames of 40, two are held at 80; the third
            // would make 120, so loadedSlots_ becomes 2.
            if (budgeted && heldBytes_ + bytes > budget_) {
                overBudget_ = true;
                loadedSlots_ = i;
                if (onBudgetReached)
                    onBudgetReached(budget_);
                return;
            }
            heldBytes_ += bytes;
        }
        slots_[i] = frame;
        if (!path.empty())
            byPath.emplace(path, std::move(frame));
    }
}

// fileFrame must lie in the window. With windowFirst_ 20 and loadedSlots_ 2, frame 21 comes from
// slot 1 and frame 22 is read on demand.
const CachedFrame *FrameCache::slotOrOnDemand(const sequence::SequenceDescriptor &d, std::int64_t fileFrame) {
    const auto i = static_cast<std::size_t>(fileFrame - windowFirst_);
    if (i < loadedSlots_)
        return slots_[i].get();
    if (onDemandFrame_ != fileFrame) {
        recycle(onDemand_);
        // Recorded whether or not the read succeeds, so repeated fetches of a failing frame do not
        // read it again each time.
        onDemandFrame_ = fileFrame;
        const std::string path = pathOf_ ? pathOf_(d, static_cast<std::int32_t>(fileFrame)) : std::string();
        onDemand_ = read(d, fileFrame, path);
        spares_.clear();
    }
    return onDemand_.get();
}

const CachedFrame *FrameCache::fetch(const sequence::SequenceDescriptor &d, std::int32_t fileFrame) {
    if (fileFrame < 0)
        return nullptr;
    const CachedFrame *result = nullptr;
    if (mode_ == kCacheAllFrames) {
        if (inWindow(fileFrame))
            result = slotOrOnDemand(d, fileFrame);
    } else if (!slots_.empty()) {
        const bool core = mode_ == kCacheCoreFrames;
        // "Core Frames" reloads only on leaving the window, which runs forward from the frame
        // asked for: with 5 slots, fetching 20 loads 20 to 24, and 19 or 25 then reloads. "Current
        // Frame" compares with lastRequested_ instead, so forgetLastRequested forces a new read.
        const bool reload = core ? !inWindow(fileFrame) : fileFrame != lastRequested_;
        if (reload) {
            recycleWindow();
            const std::size_t width = core ? slots_.size() : 1;
            setWindow(fileFrame, std::int64_t{fileFrame} + static_cast<std::int64_t>(width) - 1);
            // The budget applies only to "Core Frames" here; a single current frame is held
            // whatever its size.
            loadWindow(d, fileFrame, width, core);
        }
        result = slotOrOnDemand(d, fileFrame);
        spares_.clear();
    }
    lastRequested_ = fileFrame;
    return result;
}

bool FrameCache::holds(const sequence::FrameHandle *frame) const {
    if (frame == nullptr)
        return false;
    // The pointer is compared and not read through, and the on-demand frame counts as held
    // although it sits outside slots_.
    if (onDemand_ && onDemand_->frame() == frame)
        return true;
    return std::any_of(slots_.begin(), slots_.end(),
                       [frame](const auto &slot) { return slot && slot->frame() == frame; });
}

}  // namespace kestrano::particle_import

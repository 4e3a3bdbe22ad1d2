#include "particle_import/frame_cache.h"

#include <algorithm>
#include <limits>

#include "particle_import/sequence_on_disk.h"

namespace kestrano::particle_import {

const NeighbourIndex &CachedFrame::index() const {
    if (!index_) index_ = std::make_unique<NeighbourIndex>(frame_.get());
    return *index_;
}

std::unique_ptr<sequence::FrameHandle> loadSequenceFrame(const sequence::SequenceDescriptor &d,
                                                         std::int32_t fileFrame) {
    if (!d.File.nonEmpty()) return nullptr;
    return sequence::loadFrameHandle(d.Type, frameFilePath(d, fileFrame), d.LevelOfDetail);
}

void FrameCache::setWindow(std::int64_t first, std::int64_t last) {
    windowFirst_ = first;
    windowLast_ = last;
    hasWindow_ = true;
}

void FrameCache::initialise(const sequence::SequenceDescriptor &d, std::int32_t mode) {
    mode_ = mode;
    rangeCapped_ = false;
    slots_.clear();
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
        if (count <= 0) break;
        if (count > kMaxAllFramesSlots) {
            count = kMaxAllFramesSlots;
            rangeCapped_ = true;
        }
        slots_.resize(static_cast<std::size_t>(count));
        const std::int64_t first = std::int64_t{d.StartFrame} - d.Offset;
        setWindow(first, first + count - 1);
        for (std::size_t i = 0; i < slots_.size(); ++i) load(d, i, first + static_cast<std::int64_t>(i));
        break;
    }
    default: slots_.resize(1); break;
    }
}

void FrameCache::release() {
    for (auto &slot : slots_) slot.reset();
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
    free();
    initialise(d, mode);
}

void FrameCache::load(const sequence::SequenceDescriptor &d, std::size_t slot, std::int64_t fileFrame) {
    slots_[slot].reset();
    // A frame below 0 is never asked for, and none past int32 can be named.
    if (fileFrame < 0 || fileFrame > std::numeric_limits<std::int32_t>::max()) return;
    const auto f = static_cast<std::int32_t>(fileFrame);
    ++loads_;
    std::unique_ptr<sequence::FrameHandle> frame = loader_(d, f);
    if (frame) slots_[slot] = std::make_unique<CachedFrame>(f, std::move(frame));
}

const CachedFrame *FrameCache::fetch(const sequence::SequenceDescriptor &d, std::int32_t fileFrame) {
    if (fileFrame < 0) return nullptr;
    const CachedFrame *result = nullptr;
    if (mode_ == kCacheAllFrames) {
        if (inWindow(fileFrame)) result = slots_[static_cast<std::size_t>(fileFrame - windowFirst_)].get();
    } else if (!slots_.empty()) {
        const bool core = mode_ == kCacheCoreFrames;
        const bool reload = core ? !inWindow(fileFrame) : fileFrame != lastRequested_;
        if (reload) {
            release();
            const std::size_t width = core ? slots_.size() : 1;
            setWindow(fileFrame, std::int64_t{fileFrame} + static_cast<std::int64_t>(width) - 1);
            for (std::size_t i = 0; i < width; ++i) load(d, i, std::int64_t{fileFrame} + static_cast<std::int64_t>(i));
        }
        result = slots_[static_cast<std::size_t>(fileFrame - windowFirst_)].get();
    }
    lastRequested_ = fileFrame;
    return result;
}

bool FrameCache::holds(const sequence::FrameHandle *frame) const {
    if (frame == nullptr) return false;
    return std::any_of(slots_.begin(), slots_.end(),
                       [frame](const auto &slot) { return slot && slot->frame() == frame; });
}

}  // namespace kestrano::particle_import

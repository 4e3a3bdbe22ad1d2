/*
 * Plays back one object of an SD file: it loads the record of a scene frame and moves points by
 * it. openFile reads the object table, picks the object and closes the stream; newTime maps the
 * scene frame to a file frame, and readFrame reopens the file just for that read. evaluate then
 * works from the records in memory, blending the current frame with the next between whole frames.
 * A current frame that is damaged or outside the file sets outOfRange_, which leaves points at
 * rest.
 */
#include "sd/sd_animation.h"

#include <exception>
#include <string>

#include "sd/sd_frame_mapping.h"
#include "sd_format/sd_name.h"

namespace kestrano::sd {

namespace {

constexpr const char *kCouldNotOpen = "Could not open file to read";

// The twelve floats are four groups of three: m[0..2], m[3..5] and m[6..8] are scaled by x, y and
// z, and m[9..11] is the offset. The point (1, 0, 0) lands on (m[0]+m[9], m[1]+m[10], m[2]+m[11]).
SdTriple transformed(const float (&m)[12], float x, float y, float z) {
    return {m[0] * x + m[3] * y + m[6] * z + m[9], m[1] * x + m[4] * y + m[7] * z + m[10],
            m[2] * x + m[5] * y + m[8] * z + m[11]};
}

void store(const SdTriple &t, double (&out)[3]) {
    out[0] = t.x;
    out[1] = t.y;
    out[2] = t.z;
}

// A blend of 0 gives from and 1 gives to: from 10 to 20 at 0.25 gives 12.5.
void blendInto(const SdTriple &from, const SdTriple &to, double blend, double (&out)[3]) {
    out[0] = from.x + blend * (double{to.x} - from.x);
    out[1] = from.y + blend * (double{to.y} - from.y);
    out[2] = from.z + blend * (double{to.z} - from.z);
}

}  // namespace

void SdAnimation::releaseFile() {
    file_.reset();
    table_.reset();
    positionCache_ = {};
    currentPoints_ = {};
    nextPoints_ = {};
    nextIndex_.reset();
    nextValid_ = false;
    outOfRange_ = true;
    damageReported_ = false;
    openFailureReported_ = false;
}

bool SdAnimation::openFile(std::string_view itemName, const std::string &onDisk, core::MessageSink &messages) {
    releaseFile();
    const std::string &path = onDisk;
    std::unique_ptr<SdFile> file = SdFile::open(path, false);
    if (!file) {
        messages.error(kCouldNotOpen, path);
        return false;
    }
    core::ReadResult<SdObjectTable> table = readSdObjectTable(*file);
    file->close();
    if (!table) {
        messages.error("Could not read SD file: " + table.fault().describe(), path);
        return false;
    }
    try {
        // One entry per frame the file holds: with at least one object every
        // frame record takes 100 bytes or more, so the cache stays smaller
        // than the file. Without objects nothing is ever read.
        if (!table->objects.empty())
            positionCache_.assign(static_cast<std::size_t>(table->framesInFile), -1);
    } catch (const std::exception &) {
        messages.error("Could not allocate memory");
        return false;
    }
    for (std::size_t i = 0; i < table->names.size(); ++i)
        if (!table->names[i].empty() && sdNameMatches(table->names[i], itemName))
            objectIndex_ = i;
    if (table->shortOfFrames())
        messages.warning("The SD file is shorter than its header promises: it holds " +
                             std::to_string(table->framesInFile) + " of " + std::to_string(table->header.frameCount()) +
                             " frames.",
                         path);
    settings.StartFrame = table->header.firstFrame;
    // A cut file ends where its frames do: a range it cannot back would only
    // show the object at rest, and keying it would step through every frame
    // the damaged header names.
    settings.EndFrame = table->shortOfFrames()
                            ? static_cast<std::int32_t>(table->header.firstFrame + table->framesInFile - 1)
                            : table->header.lastFrame;
    // Kept only once nothing more can fail: the returns above leave both empty, as releaseFile
    // made them.
    table_ = std::move(*table);
    file_ = std::move(file);
    return true;
}

const SdObjectInfo *SdAnimation::object() const {
    // openFile keeps the old index when no name matches, so it may lie past the end of this table;
    // that counts as no object.
    if (!table_ || objectIndex_ >= table_->objects.size())
        return nullptr;
    return &table_->objects[objectIndex_];
}

void SdAnimation::reportDamage(const core::ReadFault &fault, core::MessageSink &messages) {
    if (damageReported_)
        return;
    damageReported_ = true;
    messages.error("Could not read SD file: " + fault.describe(), std::string(settings.File.view()));
}

bool SdAnimation::readFrame(std::optional<std::int64_t> number, Slot slot, core::MessageSink &messages) {
    if (!file_ || settings.LockCurrent)
        return false;
    // Once this succeeds, each way out closes the stream again, so it does not stay open between
    // reads.
    if (!file_->reopen(SdFile::Buffering::WholeRecords)) {
        // Told once: every frame read until the file is back would say it again.
        if (!openFailureReported_)
            messages.error(kCouldNotOpen, std::string(settings.File.view()));
        openFailureReported_ = true;
        return false;
    }
    openFailureReported_ = false;
    const bool current = slot == Slot::Current;
    const SdObjectInfo *info = object();
    // Counts from the file's first frame: number 13 in a file starting at 10 is index 3. No number
    // gives -1, which the range test turns away.
    const std::int64_t k = number && table_ ? *number - table_->header.firstFrame : -1;
    if (!info || k < 0 || k >= static_cast<std::int64_t>(positionCache_.size())) {
        // Only a failed current frame puts the object at rest; a failed next one just ends the
        // blending.
        if (current)
            outOfRange_ = true;
        file_->close();
        return false;
    }
    vertexCounter_ = 0;
    std::int64_t &cached = positionCache_[static_cast<std::size_t>(k)];
    if (cached < 0) {
        // The table keeps only positions that lie in the file, so they fit.
        const std::optional<std::uint64_t> position = table_->recordPosition(objectIndex_, *number);
        cached = position ? static_cast<std::int64_t>(*position) : -1;
    }
    // The current record is the file's own, which evaluate and motionKeyForCurrentFrame read; the
    // next one is kept apart so that loading it does not overwrite the current one.
    SdObjectFrame &record = current ? file_->objectFrame : nextRecord_;
    std::vector<SdTriple> &points = current ? currentPoints_ : nextPoints_;
    core::ReadFault fault;
    if (cached < 0 || !file_->seek(static_cast<std::uint64_t>(cached)))
        fault = core::ReadFault{core::ReadStatus::CutShort, file_->fileSize(), "object frame record"};
    if (fault.ok())
        fault = file_->readObjectRecord(*info, record, points);
    file_->close();
    if (!fault.ok()) {
        // The file changed or is damaged here: the object stays at rest
        // rather than show a half-read frame.
        reportDamage(fault, messages);
        if (current)
            outOfRange_ = true;
        return false;
    }
    if (current)
        outOfRange_ = false;
    return true;
}

bool SdAnimation::newTime(std::int32_t frame, double time, double framesPerSecond, core::MessageSink &messages) {
    subFrame_ = 0;
    blend_ = 0;
    // Leaves lastSceneFrame_ as it was, so the first call after unlocking reads the frame if the
    // scene has moved meanwhile.
    if (settings.LockCurrent)
        return false;
    bool changed = false;
    if (frame != lastSceneFrame_) {
        readFrame(mapSdSceneFrame(settings, frame), Slot::Current, messages);
        lastSceneFrame_ = frame;
        changed = true;
    }
    if (framesPerSecond > 0) {
        // At 25 frames per second, frame 10 starts at 0.4 s; a time of 0.41 s leaves 0.01 s, a
        // blend of 0.25.
        subFrame_ = time - frame / framesPerSecond;
        if (subFrame_ > 0) {
            const std::optional<std::int64_t> next = mapSdSceneFrame(settings, std::int64_t{frame} + 1);
            blend_ = subFrame_ * framesPerSecond;
            // A failed read is remembered too, so further sub-frame times toward the same frame do
            // not try it again.
            if (next != nextIndex_) {
                nextValid_ = readFrame(next, Slot::Next, messages);
                nextIndex_ = next;
            }
        }
    }
    return changed;
}

void SdAnimation::rereadCurrentFrame(core::MessageSink &messages) {
    // A changed setting may map the next scene frame elsewhere, so the stored next record no
    // longer counts.
    nextIndex_.reset();
    nextValid_ = false;
    readFrame(lastSceneFrame_ ? mapSdSceneFrame(settings, *lastSceneFrame_) : std::nullopt, Slot::Current, messages);
}

void SdAnimation::evaluate(const double (&rest)[3], double (&out)[3]) {
    const SdObjectInfo *info = object();
    if (!file_ || outOfRange_ || !info)
        return;
    const auto count = static_cast<std::uint32_t>(info->vertexCount);
    // With 4 vertices the calls use points 0, 1, 2, 3 and then 0 again.
    if (vertexCounter_ >= count)
        vertexCounter_ = 0;
    const bool blending = subFrame_ > 0 && nextValid_;
    if (info->mode != static_cast<std::int32_t>(SdMode::Vertex)) {
        // Once keyed, the item gets this motion from its keys; moving the points as well would
        // apply it twice.
        if (!settings.KeyFrames) {
            const auto x = static_cast<float>(rest[0]), y = static_cast<float>(rest[1]),
                       z = static_cast<float>(rest[2]);
            const SdTriple c = transformed(file_->objectFrame.matrix, x, y, z);
            if (blending)
                blendInto(c, transformed(nextRecord_.matrix, x, y, z), blend_, out);
            else
                store(c, out);
        }
    } else if (vertexCounter_ < currentPoints_.size()) {
        const SdTriple &c = currentPoints_[vertexCounter_];
        // A next frame with fewer points leaves the extra ones unblended.
        if (blending && vertexCounter_ < nextPoints_.size())
            blendInto(c, nextPoints_[vertexCounter_], blend_, out);
        else
            store(c, out);
    }
    ++vertexCounter_;
}

std::optional<SdMotionKey> SdAnimation::motionKeyForCurrentFrame() {
    if (!file_)
        return std::nullopt;
    const SdObjectFrame &r = file_->objectFrame;
    SdMotionKey key;
    key.position = r.origin;
    // unwrap_ works against earlier keys, so the order in which frames are keyed affects the
    // angles.
    key.rotation = unwrap_.unwrap(sdKeyAngles(r.matrix, r.scale));
    key.scale = r.scale;
    key.pivot = r.pivot;
    return key;
}

}  // namespace kestrano::sd

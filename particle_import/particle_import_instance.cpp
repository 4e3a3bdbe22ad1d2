/*
 * Drives one item's host particle system from a sequence of frame files. A new scene time is
 * turned into a file frame, either from the scene frame or through the playback envelope, then
 * fetched from a cache and written into the particle system record. A second cache supplies the
 * following frame when particles are blended between two frames. The record only borrows the frame
 * it shows, so that pointer is checked after a primary fetch or a rebuild, which may release
 * frames. Load problems are noted once and can be noted again after the next rebuild.
 */
#include "particle_import/particle_import_instance.h"

#include <climits>
#include <cstdio>

#include "core/message_sink.h"
#include "host/content_path.h"
#include "host/envelopes.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/interface_info.h"
#include "host/item_info.h"
#include "host/ring.h"
#include "host/scene_info.h"
#include "hostapi/services.h"
#include "particle_import/frame_demand.h"
#include "particle_import/particle_evaluation.h"
#include "particle_import/particle_import_block.h"
#include "particle_import/particle_import_panel.h"
#include "particle_import/pending_import.h"
#include "particle_import/sequence_on_disk.h"
#include "particle_system/particle_system_registry.h"
#include "particle_tools/particle_display_server.h"
#include "sequence/frame_mapping.h"
#include "sequence/sequence_path.h"
#include "sequence/sequence_type.h"

namespace kestrano::particle_import {
namespace {

constexpr const char *kRingTopic = "psystem_ring";
constexpr const char *kDisplayServer = particle_tools::ParticleDisplayServer::kName;

}  // namespace

double sceneFramesPerSecond() { return host::framesPerSecond(); }

ParticleImportInstance::ParticleImportInstance(KhItemId item) : item_(item) {
    // A count that no memory could hold is refused before anything inflates.
    const ReusingFrameLoader withinBudget = [this](const sequence::SequenceDescriptor &d, std::int32_t fileFrame,
                                                   sequence::FrameValue &spare) -> LoadedFrame {
        // Uses the bytes per particle the record reports at the moment of the load. The lambda
        // keeps `this`, which stays valid because the instance owns both caches and can be neither
        // copied nor moved.
        const core::ReadFault over = frameDemandFault(d, fileFrame, record_.bytesPerParticle(), frameCacheBudget());
        if (!over.ok())
            return over;
        return loadSequenceFrameReusing(d, fileFrame, spare);
    };
    primary_ = FrameCache(withinBudget);
    neighbour_ = FrameCache(withinBudget);
    // A damaged frame is skipped without stopping anything: no box to close
    // while scrubbing, only the panel and description; a render node writes
    // the note to its output (host::logMessage).
    primary_.onDamaged = [this](const DamagedFrame &damaged) { noteDamaged(damaged); };
    neighbour_.onDamaged = [this](const DamagedFrame &damaged) { noteDamaged(damaged); };
    // Only the primary cache reports its budget: the neighbour cache is rebuilt in current-frame
    // mode whatever cache mode is set.
    primary_.onBudgetReached = [this](std::uint64_t budget) { noteBudgetReached(budget); };
    sequence::SequenceDescriptor &d = settings_.sequence;
    d.Type = 0;
    d.Padding = 1;
    d.StartFrame = 0;
    d.EndFrame = 60;
    // Without a preview range from the host, 0 to 60 stands.
    if (int start = 0, end = 60; host::previewRange(start, end)) {
        d.StartFrame = start;
        d.EndFrame = end;
    }
    d.Core = 5;
    d.Offset = 0;
    d.LevelOfDetail = 100;
    d.InvertSeq = d.LockCurrent = d.LockLast = 0;
}

// The order matters: the channel group must exist before the envelope placed in it, and the record
// is built before it is registered. The ring gets a pointer to the record, whose address holds
// because the instance stays on the heap until the destructor detaches it.
std::unique_ptr<ParticleImportInstance> ParticleImportInstance::create(KhItemId item) {
    std::unique_ptr<ParticleImportInstance> self(new ParticleImportInstance(item));
    KhChannelGroup *parent = host::itemChannelGroup(item);
    self->channelGroup_ = host::createChannelGroup(parent, "Voluxa");
    self->playbackEnvelope_ = host::createEnvelope(self->channelGroup_, "Playback", KH_ENVELOPE_PERCENT);
    self->record_.build(item);
    self->registryNumber_ = particle_system::registerParticleSystem(self->record_);
    self->rebuildCaches(true, true);
    // Without the interface service nothing can be selected, and the display
    // would go on whatever item happens to be selected.
    if (host::hasInterfaceInfo() &&
        host::serverIndexOnItem(item, KH_CLASS_CUSTOM_OBJECT_HANDLER, kDisplayServer) == 0) {
        const KhItemId items[] = {item};
        host::selectItems(items);
        host::issueCommand("ApplyServer %s %s", KH_CLASS_CUSTOM_OBJECT_HANDLER, kDisplayServer);
    }
    self->takePendingPath();
    host::ringAttach(kRingTopic, &self->record_, particle_system::ParticleSystemRecord::ringListener);
    return self;
}

void ParticleImportInstance::takePendingPath() {
    const std::optional<std::string> path = takePendingImportPath();
    if (!path)
        return;
    if (path->size() > core::StringSetting::kMaxLength) {
        // A cut path would name another file.
        host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        return;
    }
    sequence::SequenceDescriptor &d = settings_.sequence;
    d.File.assign(*path);
    // The digit count has to be set before the split, which depends on it; the range scan then
    // works on the finished descriptor.
    d.Padding = sequence::countFrameDigits(d.File.view());
    sequence::splitSequencePath(d);
    // The tab that set the path has shown what its pick found: once is enough.
    core::RecordingMessageSink told;
    sequence::detectParticleSequenceType(host::resolveContentPath(*path), d, told);
    scanSequenceRange(d);
}

// Teardown runs from the users to what they use. The panel refers back to this instance, so it
// goes first; the ring is detached before the record's system is destroyed, so no event reaches a
// dead system; the caches are freed after the record, which may still point at one of their
// frames; the envelope goes before the group that holds it.
ParticleImportInstance::~ParticleImportInstance() {
    panel_.reset();
    host::ringDetach(kRingTopic, &record_);
    record_.destroySystem();
    particle_system::unregisterParticleSystem(registryNumber_);
    primary_.free();
    neighbour_.free();
    host::destroyEnvelope(playbackEnvelope_);
    host::destroyChannelGroup(channelGroup_);
}

void ParticleImportInstance::setPanel(std::unique_ptr<ParticleImportPanel> panel) {
    panel_.reset();  // the old panel goes first: one panel per instance
    panel_ = std::move(panel);
}

// Settings are copied field by field, so a field added to the settings has to be added here too.
// Copying from itself returns early and leaves the caches as they are.
void ParticleImportInstance::copyFrom(const ParticleImportInstance &from) {
    if (&from == this)
        return;
    sequence::copySequenceDescriptor(settings_.sequence, from.settings_.sequence);
    settings_.attributes = from.settings_.attributes;
    settings_.cacheMode = from.settings_.cacheMode;
    settings_.motionBlurType = from.settings_.motionBlurType;
    settings_.interpolation = from.settings_.interpolation;
    settings_.playback = from.settings_.playback;
    if (from.settings_.playback != 0)
        host::copyEnvelope(playbackEnvelope_, from.playbackEnvelope_);
    rebuildCaches(true, true);
}

void ParticleImportInstance::load(const KhLoadState &state) {
    loadParticleImportBlock(settings_, state, [&] { host::loadEnvelope(playbackEnvelope_, state); });
    rebuildCaches(true, true);
    lastTime_.reset();  // the first new time after a load shows the loaded sequence
}

void ParticleImportInstance::save(const KhSaveState &state) const {
    saveParticleImportBlock(settings_, state, [&] { host::saveEnvelope(playbackEnvelope_, state); });
}

// The returned text belongs to `description_` and is valid only until the next call or the end of
// the instance.
const char *ParticleImportInstance::describe() {
    if (record_.system == nullptr) {
        description_ = "VX Particle Importer";
    } else {
        description_ = "VX Particle Importer (Particles: " + std::to_string(record_.particleCount()) + ")";
    }
    if (lastDamaged_)
        description_ += " Damaged frame: " + lastDamagedText();
    return description_.c_str();
}

std::string ParticleImportInstance::lastDamagedText() const {
    if (!lastDamaged_)
        return {};
    return core::damagedFrameText(lastDamaged_->path, lastDamaged_->fault);
}

// Both caches call this for a frame that exists but does not read. The latest one replaces the one
// shown, while the log takes a path only the first time it enters the set, so scrubbing over the
// same file does not repeat the warning.
void ParticleImportInstance::noteDamaged(const DamagedFrame &damaged) {
    lastDamaged_ = damaged;
    if (damagedFilesLogged_.insert(damaged.path).second)
        host::logMessage(core::MessageKind::Warning, "VX Particle Importer: frame file \"" + damaged.path +
                                                         "\" is damaged (" + damaged.fault.describe() +
                                                         "); the frame is skipped.");
    if (panel_)
        panel_->showDamagedFrame();
}

// The shift by 20 turns bytes into whole MiB, rounding down: 1073741824 bytes are shown as 1024
// MiB.
void ParticleImportInstance::noteBudgetReached(std::uint64_t budget) {
    if (budgetLogged_)
        return;
    budgetLogged_ = true;
    host::logMessage(core::MessageKind::Warning,
                     "VX Particle Importer: the frames do not all fit in the frame cache's memory budget of " +
                         std::to_string(budget >> 20) +
                         " MiB; the frames past it are read when shown, as in \"Current Frame\".");
}

// The notes are cleared before the caches are rebuilt, so damage reported during the rebuild is
// kept. They are cleared even when only one cache is rebuilt.
void ParticleImportInstance::rebuildCaches(bool primary, bool neighbour) {
    // What was damaged is told again once the caches read the files anew.
    lastDamaged_.reset();
    damagedFilesLogged_.clear();
    budgetLogged_ = false;
    hostFullLogged_ = false;
    if (panel_)
        panel_->showDamagedFrame();
    if (primary) {
        primary_.rebuild(settings_.sequence, settings_.cacheMode);
        if (primary_.rangeCapped())
            host::hostMessages().warning("The frame range is too long to hold every frame.",
                                         "Only the first 10000 frames of the range are cached.");
    }
    if (neighbour)
        neighbour_.rebuild(settings_.sequence, kCacheCurrentFrame);
    dropCurrentFrameIfGone();
}

// Compares addresses only. A frame that neither cache holds any more has been released, and the
// record must not go on pointing at it.
void ParticleImportInstance::dropCurrentFrameIfGone() {
    const sequence::FrameHandle *current = record_.currentFrame;
    if (current != nullptr && !primary_.holds(current) && !neighbour_.holds(current))
        record_.currentFrame = nullptr;
}

// The time is recorded after the update, so an update that throws is tried again at the same time.
// While locked nothing is recorded either.
void ParticleImportInstance::newTime(std::int32_t sceneFrame, double time) {
    if (settings_.sequence.LockCurrent != 0)
        return;
    if (lastTime_ && *lastTime_ == time)
        return;
    update(sceneFrame, time);
    lastTime_ = time;
}

// Before the first update the stored frame is -1 and the time falls back to 0.0.
void ParticleImportInstance::refresh() {
    if (settings_.sequence.LockCurrent != 0)
        return;
    record_.clearParticles();
    primary_.forgetLastRequested();
    update(currentSceneFrame_, lastTime_.value_or(0.0));
}

// `x` means different things by mode: for Deform it is the fraction of the way to the neighbour
// frame, for Velocity the seconds passed since the frame. With None it stays 0 and the frame is
// shown as it was read.
void ParticleImportInstance::update(std::int32_t s, double t) {
    const sequence::SequenceDescriptor &d = settings_.sequence;
    const double fps = sceneFramesPerSecond();
    const CachedFrame *frame = nullptr;
    const CachedFrame *neighbour = nullptr;
    double x = 0.0;
    if (settings_.playback != 0) {
        const double p = host::evaluateEnvelope(playbackEnvelope_, t);
        const sequence::PlaybackFrame c = sequence::mapPlaybackValue(d, p);
        frame = primary_.fetch(d, c.frame);
        dropCurrentFrameIfGone();
        const bool rendering = host::rendering();
        // With the envelope, in-between motion is worked out when rendering, and in the viewport
        // only if interpolation is switched on. The scene-time path below has no such condition.
        if (frame && settings_.motionBlurType != kMotionNone && (rendering || settings_.interpolation != 0)) {
            if (settings_.motionBlurType == kMotionDeform) {
                x = c.fraction;
                // Tested as a float because that is what `apply` receives: a fraction too small
                // for a float would blend by nothing, so no second file is read. The neighbour has
                // its own cache, so fetching it cannot release `frame`.
                if (static_cast<float>(x) != 0.0f)
                    neighbour = neighbour_.fetch(d, c.neighbour);
            } else if (settings_.motionBlurType == kMotionVelocity && fps > 0.0) {
                x = c.fraction / fps;
            }
        }
        apply(frame, neighbour, static_cast<float>(x));
        return;
    }
    frame = primary_.fetch(d, sequence::mapSceneFrameBounded(d, s));
    dropCurrentFrameIfGone();
    if (settings_.motionBlurType == kMotionDeform && fps > 0.0) {
        // At 30 frames per second, time 0.35 and scene frame 10 give 10.5 - 10 = 0.5, halfway to
        // frame 11.
        x = t * fps - s;
        // The upper bound keeps `s + 1` from overflowing.
        if (static_cast<float>(x) != 0.0f && s < INT32_MAX)
            neighbour = neighbour_.fetch(d, sequence::mapSceneFrameBounded(d, s + 1));
    } else if (settings_.motionBlurType == kMotionVelocity && fps > 0.0) {
        // With the same numbers, 0.35 - 10 / 30 is about 0.0167 seconds of travel.
        x = t - s / fps;
    }
    apply(frame, neighbour, static_cast<float>(x));
    currentSceneFrame_ = s;
}

// A null frame, such as one that could not be read, empties the system rather than leaving the
// previous particles on show.
void ParticleImportInstance::apply(const CachedFrame *frame, const CachedFrame *neighbour, float x) {
    if (frame == nullptr) {
        record_.clearParticles();
        record_.currentFrame = nullptr;
        record_.setDescription(nullptr);
        return;
    }
    const particle_system::ItemMatrix matrix = record_.takeItemTransform(item_);
    const bool whole = applyFrame(frame->frame(), neighbour, x, settings_.attributes, matrix, record_);
    record_.markChanged();
    // Without a system a false result does not mean the host ran short, so the frame is still
    // recorded as the current one.
    if (!whole && record_.system != nullptr) {
        // The host took only part of the frame: the system was emptied.
        record_.currentFrame = nullptr;
        record_.setDescription(nullptr);
        noteHostFull(sequence::keptParticleCount(frame->frame()));
        return;
    }
    record_.currentFrame = frame->frame();
    record_.setDescription(frame->frame());
}

// The same frame could fail at every time change, so one warning is given until `rebuildCaches`
// clears the flag.
void ParticleImportInstance::noteHostFull(std::int32_t particles) {
    if (hostFullLogged_)
        return;
    hostFullLogged_ = true;
    host::logMessage(core::MessageKind::Warning,
                     "VX Particle Importer: the host's particle system could not take the " +
                         std::to_string(particles) + " particles of a frame; the frame is skipped.");
}

}  // namespace kestrano::particle_import

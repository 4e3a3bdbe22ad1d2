#pragma once
// One VX_ParticleImport instance: a sequence on an item, followed frame by
// frame into the item's host particle system.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "hostapi/envelopes.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "particle_import/frame_cache.h"
#include "particle_import/particle_import_settings.h"
#include "particle_system/particle_system_record.h"

namespace kestrano::particle_import {

class ParticleImportPanel;

/// Owned by the host from create to destroy (destroying the object is the
/// destroy callback). Its record is in the registry for its whole life.
class ParticleImportInstance {
public:
    /// Builds the instance for `item` with every default, its envelope, its
    /// particle system and registry entry; takes the pending import path.
    /// Throws std::bad_alloc when memory runs out.
    static std::unique_ptr<ParticleImportInstance> create(KhItemId item);
    ~ParticleImportInstance();
    ParticleImportInstance(const ParticleImportInstance &) = delete;
    ParticleImportInstance &operator=(const ParticleImportInstance &) = delete;

    /// Takes the settings of `from` (and its envelope keys when it plays by
    /// envelope), then rebuilds both caches.
    void copyFrom(const ParticleImportInstance &from);
    void load(const KhLoadState &state);
    void save(const KhSaveState &state) const;
    /// "VX Particle Importer (Particles: N)", or without the count when there is no system.
    const char *describe();

    /// Updates unless locked or at the time of the last update.
    void newTime(std::int32_t sceneFrame, double time);
    /// Clears the particles and updates again for the last frame and time (nothing when locked).
    void refresh();
    /// Frees and initialises the primary cache, the neighbour cache, or both.
    void rebuildCaches(bool primary, bool neighbour);

    ParticleImportSettings &settings() { return settings_; }
    const ParticleImportSettings &settings() const { return settings_; }
    particle_system::ParticleSystemRecord &record() { return record_; }
    const particle_system::ParticleSystemRecord &record() const { return record_; }
    KhItemId item() const { return item_; }
    KhChannelGroup *channelGroup() const { return channelGroup_; }
    KhEnvelope *playbackEnvelope() const { return playbackEnvelope_; }
    const FrameCache &primaryCache() const { return primary_; }
    const FrameCache &neighbourCache() const { return neighbour_; }
    std::int32_t currentSceneFrame() const { return currentSceneFrame_; }
    std::optional<double> lastTime() const { return lastTime_; }

    /// The last frame file that exists but did not read since the caches were
    /// last rebuilt, and why; none when every frame read.
    const std::optional<DamagedFrame> &lastDamagedFrame() const { return lastDamaged_; }
    /// "fluid0012.bin: cut short at byte 40 (particle count)"; "" when none.
    std::string lastDamagedText() const;

    /// The panel the interface made for this instance, kept until the next
    /// one or the instance's end.
    void setPanel(std::unique_ptr<ParticleImportPanel> panel);
    ParticleImportPanel *panel() const { return panel_.get(); }

private:
    explicit ParticleImportInstance(KhItemId item);
    void takePendingPath();
    void update(std::int32_t sceneFrame, double time);
    void apply(const CachedFrame *frame, const CachedFrame *neighbour, float x);
    void dropCurrentFrameIfGone();
    void noteDamaged(const DamagedFrame &damaged);
    void noteBudgetReached(std::uint64_t budget);
    void noteHostFull(std::int32_t particles);

    KhItemId item_;
    particle_system::ParticleSystemRecord record_;
    int registryNumber_ = -1;
    std::int32_t currentSceneFrame_ = -1;
    FrameCache primary_;
    ParticleImportSettings settings_;
    KhChannelGroup *channelGroup_ = nullptr;
    KhEnvelope *playbackEnvelope_ = nullptr;
    FrameCache neighbour_;
    std::optional<double> lastTime_;
    std::string description_;
    std::unique_ptr<ParticleImportPanel> panel_;
    std::optional<DamagedFrame> lastDamaged_;
    std::set<std::string> damagedFilesLogged_;  // each damaged file is noted once
    bool budgetLogged_ = false;
    bool hostFullLogged_ = false;
};

/// Frames per second of the scene; 0 when the host cannot tell (no movement
/// between frames then).
double sceneFramesPerSecond();

}  // namespace kestrano::particle_import

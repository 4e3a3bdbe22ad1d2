#pragma once
// One VX_ParticleDisplay instance: the settings of the display on one item.

#include <memory>

#include "hostapi/custom_draw.h"
#include "hostapi/scene.h"
#include "particle_tools/particle_display_settings.h"

namespace kestrano::particle_tools {

class ParticleDisplayPanel;

/// Owned by the host from create to destroy.
class ParticleDisplayInstance {
public:
    explicit ParticleDisplayInstance(KhItemId item);
    ~ParticleDisplayInstance();
    ParticleDisplayInstance(const ParticleDisplayInstance &) = delete;
    ParticleDisplayInstance &operator=(const ParticleDisplayInstance &) = delete;

    /// Draws every particle system attached to the item, in the host's order.
    void draw(const KhCustomObjectAccess &access) const;

    KhItemId item() const { return item_; }
    ParticleDisplaySettings &settings() { return settings_; }
    const ParticleDisplaySettings &settings() const { return settings_; }

    /// The panel the interface made, kept until the next one or the instance's end.
    void setPanel(std::unique_ptr<ParticleDisplayPanel> panel);

private:
    KhItemId item_;
    ParticleDisplaySettings settings_;
    std::unique_ptr<ParticleDisplayPanel> panel_;
};

}  // namespace kestrano::particle_tools

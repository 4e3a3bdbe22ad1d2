#pragma once
// The display's panel: mode, radius, colouring and the two gradient colours.

#include <memory>

#include "host/form_panel.h"

namespace kestrano::particle_tools {

class ParticleDisplayInstance;

/// One panel for one instance; the instance owns it and outlives it.
class ParticleDisplayPanel final : public host::FormPanelListener {
public:
    /// The panel filled with the instance's values; none when the host gives no panel.
    static std::unique_ptr<ParticleDisplayPanel> create(ParticleDisplayInstance &instance);

    /// The host's panel, for the interface record to hand over.
    KhPanel *handle() const { return panel_ ? panel_->handle() : nullptr; }

    int changed(unsigned int controlId, int event) override;

private:
    explicit ParticleDisplayPanel(ParticleDisplayInstance &instance) : instance_(instance) {}

    ParticleDisplayInstance &instance_;
    std::unique_ptr<host::FormPanel> panel_;
};

}  // namespace kestrano::particle_tools

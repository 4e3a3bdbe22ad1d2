#pragma once
// The info node's panel: its one setting, "Epsilon".

#include <memory>

#include "host/form_panel.h"

namespace kestrano::particle_tools {

class ParticleNodeInstance;

/// One panel for one node; the node's instance owns it and outlives it.
class ParticleNodePanel final : public host::FormPanelListener {
public:
    /// The panel showing the instance's epsilon; none when the host gives no panel.
    static std::unique_ptr<ParticleNodePanel> create(ParticleNodeInstance &instance);

    KhPanel *handle() const { return panel_ ? panel_->handle() : nullptr; }

    int changed(unsigned int controlId, int event) override;

private:
    explicit ParticleNodePanel(ParticleNodeInstance &instance) : instance_(instance) {}

    ParticleNodeInstance &instance_;
    std::unique_ptr<host::FormPanel> panel_;
};

}  // namespace kestrano::particle_tools

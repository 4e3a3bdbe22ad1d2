/*
 * Shows the node's epsilon in a one-control host form and passes each edit on to the instance.
 */
#include "particle_tools/particle_node_panel.h"

#include "particle_tools/particle_node_instance.h"

namespace kestrano::particle_tools {
namespace {

enum Control : unsigned int { Epsilon = 1 };

}  // namespace

std::unique_ptr<ParticleNodePanel> ParticleNodePanel::create(ParticleNodeInstance &instance) {
    static constexpr host::FormControlDesc kControls[] = {{Epsilon, "Epsilon", "float"}};
    std::unique_ptr<ParticleNodePanel> self(new ParticleNodePanel(instance));
    self->panel_ = host::FormPanel::create("Voluxa Particle Node", kControls);
    if (!self->panel_)
        return nullptr;
    self->panel_->setFloat(Epsilon, instance.epsilon());
    // Listening starts once the value is in, so the initial fill does not come back as an edit.
    self->panel_->listen(*self);
    return self;
}

int ParticleNodePanel::changed(unsigned int id, int event) {
    if (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT)
        return KH_PANEL_REDRAW_NONE;
    // Goes through setEpsilon() because the square and the spot index must follow the new value.
    if (id == Epsilon)
        instance_.setEpsilon(static_cast<float>(panel_->getFloat(Epsilon)));
    return KH_PANEL_REDRAW_NONE;
}

}  // namespace kestrano::particle_tools

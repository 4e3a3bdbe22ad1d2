/*
 * Supplies the functions through which the host's server glue handles the display: refusing a
 * second one on an item, making an instance, and passing load, save and draw on to it. The
 * functions keep no state of their own; what lasts between calls lives in the instance. The
 * instantiations at the end bind this server to the two host classes it serves.
 */
#include "particle_tools/particle_display_server.h"

#include "host/host_commands.h"
#include "host/server_activation.h"
#include "particle_tools/particle_display_block.h"
#include "particle_tools/particle_display_instance.h"
#include "particle_tools/particle_display_panel.h"

namespace kestrano::particle_tools {

const char *ParticleDisplayServer::refusal(KhItemId item) {
    // The host lists an instance on its item only after create returns: any
    // display found now is another one.
    if (host::serverIndexOnItem(item, KH_CLASS_CUSTOM_OBJECT_HANDLER, kName) != 0)
        return "VX Particle Display plug-in already added!";
    // Null means there is no objection to the new display.
    return nullptr;
}

std::unique_ptr<ParticleDisplayInstance> ParticleDisplayServer::create(KhItemId item) {
    return std::make_unique<ParticleDisplayInstance>(item);
}

// No copy: the destination keeps its own settings.

void ParticleDisplayServer::load(Instance &instance, const KhLoadState &state) {
    loadParticleDisplayBlock(instance.settings(), state);
}

void ParticleDisplayServer::save(const Instance &instance, const KhSaveState &state) {
    saveParticleDisplayBlock(instance.settings(), state);
}

void ParticleDisplayServer::draw(const Instance &instance, const KhCustomObjectAccess &access) {
    instance.draw(access);
}

}  // namespace kestrano::particle_tools

// An explicit instantiation defines the template's members here even though nothing else in the
// file uses them.
template struct kestrano::host::ServerActivation<kestrano::host::CustomObjectHandlerClass,
                                                 kestrano::particle_tools::ParticleDisplayServer>;
template struct kestrano::host::ServerActivation<kestrano::host::CustomObjectInterfaceClass,
                                                 kestrano::particle_tools::ParticleDisplayServer>;

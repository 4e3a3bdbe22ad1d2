/*
 * Passes each host callback for the importer on to the instance it concerns, adding no state or
 * logic of its own. Activation touches the particle system registry first, because instances
 * register themselves there and must find it alive until the last one is destroyed.
 */
#include "particle_import/particle_import_server.h"

#include "host/server_activation.h"
#include "particle_import/particle_import_instance.h"
#include "particle_import/particle_import_panel.h"
#include "particle_system/particle_system_registry.h"

namespace kestrano::particle_import {

// The registry exists before the first instance, so it outlives them all.
void ParticleImportServer::activated() { particle_system::particleSystemRegistry(); }

std::unique_ptr<ParticleImportInstance> ParticleImportServer::create(KhItemId item) {
    return ParticleImportInstance::create(item);
}

void ParticleImportServer::copy(Instance &to, const Instance &from) { to.copyFrom(from); }
void ParticleImportServer::load(Instance &instance, const KhLoadState &state) { instance.load(state); }
void ParticleImportServer::save(const Instance &instance, const KhSaveState &state) { instance.save(state); }
const char *ParticleImportServer::describe(Instance &instance) { return instance.describe(); }

void ParticleImportServer::newTime(Instance &instance, int frame, double time) { instance.newTime(frame, time); }

}  // namespace kestrano::particle_import

// These explicit instantiations are the single definitions that the extern declarations in the
// header rely on; without them, users of the header would fail to link.
template struct kestrano::host::ServerActivation<kestrano::host::DisplacementHandlerClass,
                                                 kestrano::particle_import::ParticleImportServer>;
template struct kestrano::host::ServerActivation<kestrano::host::DisplacementInterfaceClass,
                                                 kestrano::particle_import::ParticleImportServer>;

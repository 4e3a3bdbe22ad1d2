/*
 * Connects the host's calls for this server to SdAnimInstance: activation creates the registry,
 * create returns a new instance, and the other functions pass their arguments on to the instance
 * they are given.
 */
#include "sd/sd_anim_server.h"

#include "host/server_activation.h"
#include "sd/sd_anim_instance.h"
#include "sd/sd_anim_panel.h"
#include "sd/sd_anim_registry.h"

namespace kestrano::sd {

// The registry exists before the first instance, so it outlives them all.
void SdAnimServer::activated() { sdAnimRegistry(); }

std::unique_ptr<SdAnimInstance> SdAnimServer::create(KhItemId item) { return SdAnimInstance::create(item); }

void SdAnimServer::load(Instance &instance, const KhLoadState &state) { instance.load(state); }
void SdAnimServer::save(const Instance &instance, const KhSaveState &state) { instance.save(state); }
const char *SdAnimServer::describe(Instance &instance) { return instance.describe(); }
void SdAnimServer::newTime(Instance &instance, int frame, double time) { instance.newTime(frame, time); }
void SdAnimServer::displace(Instance &instance, KhDisplacementAccess &access) { instance.displace(access); }

}  // namespace kestrano::sd

// These define the two activations the header declares extern, so their code is made once, here,
// where SdAnimInstance and SdAnimPanel are complete types.
template struct kestrano::host::ServerActivation<kestrano::host::DisplacementHandlerClass, kestrano::sd::SdAnimServer>;
template struct kestrano::host::ServerActivation<kestrano::host::DisplacementInterfaceClass,
                                                 kestrano::sd::SdAnimServer>;

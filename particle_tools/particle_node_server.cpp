/*
 * Forwards the host's node calls to ParticleNodeInstance and moves its epsilon to and from the
 * saved block. It keeps no state of its own.
 */
#include "particle_tools/particle_node_server.h"

#include "host/server_activation.h"
#include "particle_tools/particle_node_block.h"
#include "particle_tools/particle_node_instance.h"
#include "particle_tools/particle_node_panel.h"

namespace kestrano::particle_tools {

std::unique_ptr<ParticleNodeInstance> ParticleNodeServer::create(KhNode *node) {
    return ParticleNodeInstance::create(node);
}

// No copy: the destination keeps its own settings.

void ParticleNodeServer::load(Instance &instance, const KhLoadState &state) {
    // Starts from the present value, so a block that is absent or unparsable leaves the epsilon
    // unchanged.
    float epsilon = instance.epsilon();
    loadParticleNodeBlock(epsilon, state);
    instance.setEpsilon(epsilon);
}

void ParticleNodeServer::save(const Instance &instance, const KhSaveState &state) {
    saveParticleNodeBlock(instance.epsilon(), state);
}

void ParticleNodeServer::newTime(Instance &instance, int, double) { instance.newTime(); }

bool ParticleNodeServer::evaluate(const Instance &instance, const KhNodalAccess &access, KhNodeOutput *output,
                                  void *value) {
    return instance.evaluate(access, output, value);
}

}  // namespace kestrano::particle_tools

// The header declares both activations extern, which keeps other sources from instantiating them
// implicitly. These definitions supply them, here where the instance and panel types are complete.
template struct kestrano::host::ServerActivation<kestrano::host::NodeHandlerClass,
                                                 kestrano::particle_tools::ParticleNodeServer>;
template struct kestrano::host::ServerActivation<kestrano::host::NodeInterfaceClass,
                                                 kestrano::particle_tools::ParticleNodeServer>;

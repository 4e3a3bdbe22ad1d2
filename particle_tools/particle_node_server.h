#pragma once
// VX_ParticleNode: the shading node that gives a spot the attributes of the
// particle at it, and its interface.

#include <memory>

#include "host/server_classes.h"
#include "hostapi/nodes.h"

namespace kestrano::particle_tools {

class ParticleNodeInstance;
class ParticleNodePanel;

struct ParticleNodeServer {
    using Instance = ParticleNodeInstance;
    using Panel = ParticleNodePanel;
    static constexpr const char *kName = "VX_ParticleNode";
    static constexpr const char *kUserName = "VX ParticleInfo";
    static constexpr const char *kDescription = "VX ParticleInfo";
    static constexpr const char *kOutOfMemory = "Couldn't allocate memory for instance.";

    static std::unique_ptr<Instance> create(KhNode *node);
    static void load(Instance &instance, const KhLoadState &state);
    static void save(const Instance &instance, const KhSaveState &state);
    static void newTime(Instance &instance, int frame, double time);
    /// Read-only: the host may shade on several threads at once.
    static bool evaluate(const Instance &instance, const KhNodalAccess &access, KhNodeOutput *output, void *value);
};

}  // namespace kestrano::particle_tools

extern template struct kestrano::host::ServerActivation<kestrano::host::NodeHandlerClass,
                                                        kestrano::particle_tools::ParticleNodeServer>;
extern template struct kestrano::host::ServerActivation<kestrano::host::NodeInterfaceClass,
                                                        kestrano::particle_tools::ParticleNodeServer>;

#pragma once
// VX_ParticleNode: the shading node that gives a spot the attributes of the
// particle at it, and its interface.

#include "hostapi/module.h"

namespace kestrano::particle_tools {

inline constexpr const char *kParticleNodeServerName = "VX_ParticleNode";
inline constexpr int kParticleNodeHandlerVersion = 3;
inline constexpr int kParticleNodeInterfaceVersion = 4;

/// The "NodeHandler" activation: fills the KhNodeHandler `local`.
int activateParticleNodeHandler(int version, KhGlobalFunc global, void *local, void *serverData);
/// The "NodeInterface" activation: hands the node's new panel to the host.
int activateParticleNodeInterface(int version, KhGlobalFunc global, void *local, void *serverData);

}  // namespace kestrano::particle_tools

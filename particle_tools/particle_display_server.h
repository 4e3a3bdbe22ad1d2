#pragma once
// VX_ParticleDisplay: the custom object that draws an item's particles in the
// viewports, and its interface.

#include "hostapi/module.h"

namespace kestrano::particle_tools {

inline constexpr const char *kParticleDisplayServerName = "VX_ParticleDisplay";
inline constexpr int kParticleDisplayHandlerVersion = 5;
inline constexpr int kParticleDisplayInterfaceVersion = 4;

/// The "CustomObjHandler" activation: fills the KhCustomObjectHandler `local`.
int activateParticleDisplayHandler(int version, KhGlobalFunc global, void *local, void *serverData);
/// The "CustomObjInterface" activation: hands the instance's new panel to the host.
int activateParticleDisplayInterface(int version, KhGlobalFunc global, void *local, void *serverData);

}  // namespace kestrano::particle_tools

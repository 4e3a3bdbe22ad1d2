#pragma once
// VX_ParticleImport: the displacement handler that fills a particle system
// from a frame-file sequence, and its interface.

#include "hostapi/module.h"

namespace kestrano::particle_import {

inline constexpr const char *kParticleImportServerName = "VX_ParticleImport";
inline constexpr int kParticleImportHandlerVersion = 5;
inline constexpr int kParticleImportInterfaceVersion = 4;

/// The "DisplacementHandler" activation: fills the KhDisplacementHandler `local`.
int activateParticleImportHandler(int version, KhGlobalFunc global, void *local, void *serverData);
/// The "DisplacementInterface" activation: makes the instance's panel and opens it.
int activateParticleImportInterface(int version, KhGlobalFunc global, void *local, void *serverData);

}  // namespace kestrano::particle_import

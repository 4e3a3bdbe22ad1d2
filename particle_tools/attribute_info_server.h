#pragma once
// VX_ParticleAttr: a layout command whose panel shows the extremes of every
// particle attribute over a range of frames and writes them to a text report.

#include "hostapi/module.h"

namespace kestrano::particle_tools {

inline constexpr const char *kAttributeInfoServerName = "VX_ParticleAttr";
inline constexpr int kAttributeInfoVersion = 5;

/// The "LayoutGeneric" activation: opens a new tool panel each time it runs.
int activateAttributeInfo(int version, KhGlobalFunc global, void *local, void *serverData);

}  // namespace kestrano::particle_tools

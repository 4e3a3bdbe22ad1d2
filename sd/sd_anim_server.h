#pragma once
// VX_SDAnim: the displacement handler that moves an object as the same-named
// object of an SD file moves, and its interface.

#include "hostapi/module.h"

namespace kestrano::sd {

inline constexpr const char *kSdAnimServerName = "VX_SDAnim";
inline constexpr int kSdAnimHandlerVersion = 5;
inline constexpr int kSdAnimInterfaceVersion = 4;

/// The "DisplacementHandler" activation: fills the KhDisplacementHandler `local`.
int activateSdAnimHandler(int version, KhGlobalFunc global, void *local, void *serverData);
/// The "DisplacementInterface" activation: makes the instance's panel for the host to open.
int activateSdAnimInterface(int version, KhGlobalFunc global, void *local, void *serverData);

}  // namespace kestrano::sd

#pragma once
// Bones through the host's "LW Bone Info 5".

#include "hostapi/scene.h"

namespace kestrano::host {

/// Whether the host lent the bone service.
bool hasBoneInfo();

/// The bone's KH_BONE_ flags; 0 without the service.
unsigned int boneFlags(KhItemId bone);

}  // namespace kestrano::host

/*
 * Reads bone flags through the host's bone service, testing both the service record and its
 * function pointer before the call.
 */
#include "host/bone_info.h"

#include "host/host_services.h"

namespace kestrano::host {

bool hasBoneInfo() {
    const KhBoneService *bones = hostServices().bones;
    return bones && bones->flags;
}

unsigned int boneFlags(KhItemId bone) {
    const KhBoneService *bones = hostServices().bones;
    return bones && bones->flags ? bones->flags(bone) : 0u;
}

}  // namespace kestrano::host

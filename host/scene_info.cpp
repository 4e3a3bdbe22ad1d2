/*
 * Reads the host's scene record afresh on every call and keeps no copy.
 */
#include "host/scene_info.h"

#include "host/host_services.h"

namespace kestrano::host {

double framesPerSecond() {
    const KhSceneInfo *scene = hostServices().scene;
    const double fps = scene ? scene->framesPerSecond : 0.0;
    return fps > 0.0 ? fps : 0.0;  // also drops NaN
}

bool rendering() {
    const KhSceneInfo *scene = hostServices().scene;
    return scene && scene->renderMode != KH_RENDERING_NONE;
}

const char *sceneName() {
    const KhSceneInfo *scene = hostServices().scene;
    // The pointer is the host's own; copy the text if it must outlast later changes to the scene.
    return scene ? scene->name : nullptr;
}

}  // namespace kestrano::host

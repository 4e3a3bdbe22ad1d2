/*
 * Forwards a field-of-view query to the host's camera service, testing the service record and its
 * function pointer before anything is written.
 */
#include "host/camera_info.h"

#include "host/host_services.h"

namespace kestrano::host {

bool cameraFovAngles(KhItemId camera, double time, double &horizontal, double &vertical) {
    const KhCameraService *cameras = hostServices().cameras;
    if (!cameras || !cameras->fovAngles)
        return false;
    cameras->fovAngles(camera, time, &horizontal, &vertical);
    return true;
}

}  // namespace kestrano::host

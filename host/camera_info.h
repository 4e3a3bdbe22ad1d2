#pragma once
// Cameras through the host's "LW Camera Info 7".

#include "hostapi/scene.h"

namespace kestrano::host {

/// Sets the camera's horizontal and vertical field-of-view angles in radians
/// at a time in seconds; false (both untouched) without the service.
bool cameraFovAngles(KhItemId camera, double time, double &horizontal, double &vertical);

}  // namespace kestrano::host

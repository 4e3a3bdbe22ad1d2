#pragma once
// The scene's settings through the host's "LW Scene Info 9" record, which the
// host keeps current: every call reads the value as it is now.

namespace kestrano::host {

/// The scene's frames per second; 0 without the service or for a value that
/// is not a positive number.
double framesPerSecond();

/// Whether a render is under way; false without the service.
bool rendering();

/// The scene's name, owned by the host; null without the service or a name.
const char *sceneName();

}  // namespace kestrano::host

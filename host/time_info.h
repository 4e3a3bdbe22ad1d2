#pragma once
// The scene's current time through the host's "LW Time Info" record, which
// the host keeps current.

namespace kestrano::host {

/// Whether the host lent the time service.
bool hasTimeInfo();

/// The current time in seconds; 0 without the service.
double currentTime();

/// The current frame; 0 without the service.
int currentFrame();

}  // namespace kestrano::host

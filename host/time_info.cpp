/*
 * Reads the host's time record afresh on each call; hasTimeInfo tells a true zero from a missing
 * record.
 */
#include "host/time_info.h"

#include "host/host_services.h"

namespace kestrano::host {

bool hasTimeInfo() { return hostServices().time != nullptr; }

double currentTime() {
    const KhTimeInfo *time = hostServices().time;
    return time ? time->time : 0.0;
}

int currentFrame() {
    const KhTimeInfo *time = hostServices().time;
    return time ? time->frame : 0;
}

}  // namespace kestrano::host

#pragma once
// The activation protocol shared by every server.

#include "host/callback_guard.h"
#include "host/host_services.h"
#include "hostapi/module.h"

namespace kestrano::host {

/// Checks the offered version, acquires the host services, then lets `fill`
/// fill the host's callback record. `fill` returns nothing; a server whose work
/// happens at activation (a layout command) does it there. A fault in `fill` is
/// recorded under `serverName`.
template <typename Fill>
int activateServer(int offered, int accepted, KhGlobalFunc global, Fill &&fill,
                   const char *serverName = "module") noexcept {
    if (offered != accepted) return KH_ACTIVATE_BAD_VERSION;
    return guarded({serverName, "activate"}, KH_ACTIVATE_BAD_GLOBAL, [&] {
        if (!acquireHostServices(global)) return KH_ACTIVATE_BAD_GLOBAL;
        fill();
        return KH_ACTIVATE_OK;
    });
}

}  // namespace kestrano::host

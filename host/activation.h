#pragma once
// The activation protocol shared by every server.

#include <type_traits>

#include "host/callback_guard.h"
#include "host/host_services.h"
#include "hostapi/module.h"

namespace kestrano::host {

/// Checks the offered version, acquires the host services, then lets `fill`
/// fill the host's callback record. A server whose work happens at activation
/// (a layout command) does it there. `fill` returns nothing, or whether it
/// could give the host what the class needs; when it could not, the
/// activation fails as a missing service does. A fault in `fill` is recorded
/// under `serverName`.
template <typename Fill>
int activateServer(int offered, int accepted, KhGlobalFunc global, Fill &&fill,
                   const char *serverName = "module") noexcept {
    if (offered != accepted)
        return KH_ACTIVATE_BAD_VERSION;
    return guarded({serverName, "activate"}, KH_ACTIVATE_BAD_GLOBAL, [&] {
        if (!acquireHostServices(global))
            return KH_ACTIVATE_BAD_GLOBAL;
        if constexpr (std::is_void_v<std::invoke_result_t<Fill &>>) {
            fill();
        } else if (!fill()) {
            return KH_ACTIVATE_BAD_GLOBAL;
        }
        return KH_ACTIVATE_OK;
    });
}

}  // namespace kestrano::host

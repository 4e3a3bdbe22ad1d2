#pragma once
// What the callback guards caught: nothing may cross the host boundary as an
// exception, yet a swallowed fault should still say where it happened.

#include <cstdint>
#include <optional>

namespace kestrano::host {

/// Where a callback runs: the server (or the module part) and the callback's name.
struct CallbackSite {
    const char *server;
    const char *callback;
};

/// The last fault a guard caught. The texts of `site` are static; `what` is a
/// copy of the exception's text, cut to fit.
struct CallbackFault {
    CallbackSite site{};
    bool outOfMemory = false;
    char what[160] = {};
};

/// Keeps `fault` as the last one and counts it. Never throws, never allocates.
void recordCallbackFault(CallbackSite site, bool outOfMemory, const char *what) noexcept;

/// The last fault since the module was loaded (or forgotten), if any.
std::optional<CallbackFault> lastCallbackFault() noexcept;
/// How many faults the guards caught.
std::uint32_t callbackFaultCount() noexcept;
/// For tests.
void forgetCallbackFaults() noexcept;

}  // namespace kestrano::host

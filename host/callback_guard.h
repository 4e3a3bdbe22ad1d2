#pragma once
// Nothing may cross the host boundary as an exception: every callback body runs
// inside one of these guards.

#include <exception>
#include <new>
#include <utility>

#include "host/callback_fault.h"
#include "host/host_messages.h"

namespace kestrano::host {

inline constexpr const char *kOutOfMemory = "Could not allocate memory";

/// Runs `body`; on any exception records it under `site` and returns
/// `failure`. A failed allocation is reported to the artist with
/// `outOfMemoryText` first; a null text reports nothing (for callbacks whose
/// host shows an error text of its own).
template <typename Result, typename Body>
Result guarded(CallbackSite site, Result failure, Body &&body, const char *outOfMemoryText = kOutOfMemory) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc &fault) {
        recordCallbackFault(site, true, fault.what());
        if (outOfMemoryText != nullptr) {
            try {
                hostMessages().error(outOfMemoryText);
            } catch (...) {
            }
        }
    } catch (const std::exception &fault) {
        recordCallbackFault(site, false, fault.what());
    } catch (...) {
        recordCallbackFault(site, false, "unknown exception");
    }
    return failure;
}

/// The same for callbacks that return nothing.
template <typename Body>
void guardedVoid(CallbackSite site, Body &&body, const char *outOfMemoryText = kOutOfMemory) noexcept {
    guarded(
        site, 0,
        [&] {
            std::forward<Body>(body)();
            return 0;
        },
        outOfMemoryText);
}

}  // namespace kestrano::host

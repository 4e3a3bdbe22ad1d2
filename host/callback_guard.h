#pragma once
// Nothing may cross the host boundary as an exception: every callback body runs
// inside one of these guards.

#include <new>
#include <utility>

#include "host/host_messages.h"

namespace kestrano::host {

inline constexpr const char *kOutOfMemory = "Could not allocate memory";

/// Runs `body`; on any exception returns `failure`. A failed allocation is
/// reported to the artist with `outOfMemoryText` first.
template <typename Result, typename Body>
Result guarded(Result failure, Body &&body, const char *outOfMemoryText = kOutOfMemory) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc &) {
        try {
            hostMessages().error(outOfMemoryText);
        } catch (...) {
        }
    } catch (...) {
    }
    return failure;
}

/// The same for callbacks that return nothing.
template <typename Body>
void guardedVoid(Body &&body, const char *outOfMemoryText = kOutOfMemory) noexcept {
    guarded(0, [&] {
        std::forward<Body>(body)();
        return 0;
    }, outOfMemoryText);
}

}  // namespace kestrano::host

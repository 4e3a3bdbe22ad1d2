#include "host/callback_fault.h"

#include <atomic>
#include <cstring>

namespace kestrano::host {
namespace {

CallbackFault last;
// 32 bits: lock-free on every build, and plenty for a count of faults.
std::atomic<std::uint32_t> count{0};
// Shading callbacks may run on several threads: a fault met while another is
// being written is counted, never waited for.
std::atomic_flag writing = ATOMIC_FLAG_INIT;

}  // namespace

void recordCallbackFault(CallbackSite site, bool outOfMemory, const char *what) noexcept {
    if (!writing.test_and_set(std::memory_order_acquire)) {
        last.site = site;
        last.outOfMemory = outOfMemory;
        const char *text = what != nullptr ? what : "";
        std::size_t n = std::strlen(text);
        if (n >= sizeof last.what)
            n = sizeof last.what - 1;
        std::memcpy(last.what, text, n);
        last.what[n] = '\0';
        writing.clear(std::memory_order_release);
    }
    count.fetch_add(1, std::memory_order_relaxed);
}

std::optional<CallbackFault> lastCallbackFault() noexcept {
    if (count.load(std::memory_order_relaxed) == 0)
        return std::nullopt;
    return last;
}

std::uint32_t callbackFaultCount() noexcept { return count.load(std::memory_order_relaxed); }

void forgetCallbackFaults() noexcept {
    last = CallbackFault{};
    count.store(0, std::memory_order_relaxed);
}

}  // namespace kestrano::host

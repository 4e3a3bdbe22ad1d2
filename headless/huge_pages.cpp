/*
 * Rounds an array's range inward to 2 MiB bounds and passes the rest to madvise, ignoring the
 * result.
 */
#include "headless/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrano::headless {

void askForHugePages(void *data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (data == nullptr || bytes < kHugePage || begin > UINTPTR_MAX - bytes)
        return;
    // For 4 MiB starting at address 3 MiB, first is 4 MiB and last 6 MiB: one page.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace kestrano::headless

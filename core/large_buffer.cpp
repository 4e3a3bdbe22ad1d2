#include "core/large_buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kestrano::core {

void adviseLargeBuffer(void *data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (data == nullptr || bytes < kHugePage || begin > UINTPTR_MAX - bytes)
        return;
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void prepareLargeOutput(void *data, std::size_t bytes) {
    adviseLargeBuffer(data, bytes);
#if defined(__linux__)
    // Older kernels refuse the request, which leaves the buffer as it was.
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, absent from older headers
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (data == nullptr || pageSize == 0 || begin > UINTPTR_MAX - bytes)
        return;
    // Only pages wholly inside the buffer: the memory around it is not ours to touch.
    const std::uintptr_t first = (begin + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = (begin + bytes) & ~(pageSize - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, kPopulateWrite);
#endif
}

}  // namespace kestrano::core

// The most memory the process has held, for checks that a cache stays bounded.
#ifndef KESTRANO_HEADLESS_PEAK_MEMORY_H
#define KESTRANO_HEADLESS_PEAK_MEMORY_H

#include <cstdint>

namespace kestrano::headless {

/// Peak resident memory of this process in bytes; 0 where the system does not say.
std::uint64_t peakMemoryBytes();

}  // namespace kestrano::headless

#endif

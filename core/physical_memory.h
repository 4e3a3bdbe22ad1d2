#pragma once
// How much memory the machine has, so that caches can leave the host room.

#include <cstdint>

namespace kestrano::core {

/// Bytes of physical memory; 0 when the system does not say.
std::uint64_t physicalMemoryBytes();

}  // namespace kestrano::core

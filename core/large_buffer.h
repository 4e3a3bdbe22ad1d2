#pragma once
// Large frame buffers are read in random order when particles are paired with
// a neighbour frame; on Linux, huge pages spare most of the address
// translation misses that such reads cost.

#include <cstddef>

namespace kestrano::core {

/// Asks the system to back the whole 2 MiB pages inside [data, data + bytes)
/// with huge pages. Call it before the buffer is first written. Only a hint:
/// nothing changes where the system does not offer it.
void adviseLargeBuffer(void *data, std::size_t bytes);

/// Hints [data, data + bytes) for huge pages as adviseLargeBuffer does, then
/// has the system back all of its whole pages at once: one call in place of
/// a fault per page when the buffer is then filled. For fresh memory that is
/// about to be written in full; only a hint, like the other.
void prepareLargeOutput(void *data, std::size_t bytes);

}  // namespace kestrano::core

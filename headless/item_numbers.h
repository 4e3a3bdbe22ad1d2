// The headless host's item identifiers are numbers behind the opaque pointer
// the interface hands out: the item type plus one in the top four bits, a
// count from 1 below, as scene files write them.
#ifndef KESTRANO_HEADLESS_ITEM_NUMBERS_H
#define KESTRANO_HEADLESS_ITEM_NUMBERS_H

#include <cstdint>

#include "hostapi/item_id.h"

namespace kestrano::headless {

/// The number behind an identifier; 0 (no item) for a pointer this host could
/// not have made.
inline std::uint32_t itemNumber(KhItemId id) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(id);
    return value <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(value) : 0u;
}

inline KhItemId itemWithNumber(std::uint32_t number) {
    return reinterpret_cast<KhItemId>(static_cast<std::uintptr_t>(number));
}

}  // namespace kestrano::headless

#endif

#pragma once
// Item identifiers as numbers: saved blocks and commands write them in
// hexadecimal. The host's identifiers are opaque pointers, so the number is
// the pointer's value, as wide as a pointer.

#include <charconv>
#include <cstdint>
#include <string>

#include "hostapi/item_id.h"

namespace kestrano::host {

inline std::uintptr_t itemNumber(KhItemId item) { return reinterpret_cast<std::uintptr_t>(item); }
inline KhItemId itemFromNumber(std::uintptr_t number) { return reinterpret_cast<KhItemId>(number); }

/// The identifier's number in lower-case hexadecimal digits, without a prefix.
inline std::string itemHex(KhItemId item) {
    char digits[2 * sizeof(std::uintptr_t)];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, itemNumber(item), 16);
    return error == std::errc() ? std::string(digits, end) : std::string("0");
}

}  // namespace kestrano::host

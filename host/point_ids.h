#pragma once
// Point identifiers of displacement: the host names the displaced point by an
// opaque identifier, while the mesh access reads point values by their place
// among the object's points. Until the mesh access takes identifiers, the
// identifier is read as the place plus one, as the headless host gives it.

#include <cstdint>

namespace kestrano::host {

/// The place of the point `id` names; -1 for no point.
inline int pointPlace(const void *id) {
    const auto value = reinterpret_cast<std::uintptr_t>(id);
    return value == 0 || value > 0x7FFFFFFFu ? -1 : static_cast<int>(value - 1);
}

}  // namespace kestrano::host

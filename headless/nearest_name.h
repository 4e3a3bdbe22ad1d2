// The known name closest to a mistyped one, so that a typo is answered with
// what was probably meant.
#ifndef KESTRANO_HEADLESS_NEAREST_NAME_H
#define KESTRANO_HEADLESS_NEAREST_NAME_H

#include <span>
#include <string_view>

namespace kestrano::headless {

/// Edits (insert, delete, replace one character) from `a` to `b`.
std::size_t editDistance(std::string_view a, std::string_view b);

/// The candidate fewest edits away from `name` (the first of equals), or ""
/// when there are no candidates.
std::string_view nearestName(std::string_view name, std::span<const std::string_view> candidates);

}  // namespace kestrano::headless

#endif

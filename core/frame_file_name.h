#pragma once
// The name of an exported frame file: folder, '/', base name, the frame
// number with at least `padding` digits, ".bin".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrano::core {

/// The longest path a frame file name may be: what a path setting holds.
inline constexpr std::size_t kMaxFramePath = 511;

/// `folder/NAME%0{padding}d.bin` for `frame`; the separator is always '/'.
/// A padding below 1 counts as 1. None when the name would be longer than
/// kMaxFramePath (the name is never built then, whatever the padding).
std::optional<std::string> frameFileName(std::string_view folder, std::string_view name, std::int32_t padding,
                                         std::int32_t frame);

}  // namespace kestrano::core

/*
 * Formats with std::to_chars, which ignores the locale, after answering NaN and infinity itself.
 */
#include "core/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kestrano::core {

std::string formatFixed(double value) {
    // A NaN compares false with everything, so only signbit can show its sign.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Large enough for the widest double with six decimals.
    std::array<char, 320> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    if (error != std::errc())
        return "0.000000";
    return std::string(buffer.data(), end);
}

}  // namespace kestrano::core

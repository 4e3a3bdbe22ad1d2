#include "core/frame_file_name.h"

#include <cstdio>

namespace kestrano::core {

std::optional<std::string> frameFileName(std::string_view folder, std::string_view name, std::int32_t padding,
                                         std::int32_t frame) {
    constexpr std::string_view kExtension = ".bin";
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", frame);
    if (length <= 0)
        return std::nullopt;
    const std::size_t width = static_cast<std::size_t>(length);
    const std::size_t numberWidth =
        padding > 0 && static_cast<std::size_t>(padding) > width ? static_cast<std::size_t>(padding) : width;
    const std::size_t fixed = folder.size() + 1 + name.size() + kExtension.size();
    if (fixed > kMaxFramePath || numberWidth > kMaxFramePath - fixed)
        return std::nullopt;
    std::string path;
    path.reserve(fixed + numberWidth);
    path.append(folder).append(1, '/').append(name);
    // As printf pads: zeros after the sign of a negative number.
    const bool negative = digits[0] == '-';
    if (negative)
        path.append(1, '-');
    path.append(numberWidth - width, '0');
    path.append(digits + (negative ? 1 : 0));
    path.append(kExtension);
    return path;
}

}  // namespace kestrano::core

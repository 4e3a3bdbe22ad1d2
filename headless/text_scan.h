// Small helpers for reading command, script and scene text.
#ifndef KESTRANO_HEADLESS_TEXT_SCAN_H
#define KESTRANO_HEADLESS_TEXT_SCAN_H

#include <charconv>
#include <string_view>
#include <system_error>

namespace kestrano::headless {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// `text` without blanks at either end.
inline std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Reads all of `text` as one number into `value`; false, with `value`
/// unspecified, when anything else is there or it does not fit.
template <typename T>
bool parseWhole(std::string_view text, T &value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace kestrano::headless

#endif

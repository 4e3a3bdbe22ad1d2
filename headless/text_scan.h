// Small helpers for reading command, script and scene text.
#ifndef KESTRANO_HEADLESS_TEXT_SCAN_H
#define KESTRANO_HEADLESS_TEXT_SCAN_H

#include <string_view>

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

}  // namespace kestrano::headless

#endif

// Small pieces of JSON output for kestrano-host's inspect reports.
#ifndef KESTRANO_HEADLESS_JSON_TEXT_H
#define KESTRANO_HEADLESS_JSON_TEXT_H

#include <string>
#include <string_view>

namespace kestrano::headless {

/// Appends `text` as a JSON string with its quotes. Quotes, backslashes and
/// control characters are escaped; valid UTF-8 passes through; any byte that
/// is not part of valid UTF-8 is written as \u00XX (read as Latin-1).
void appendJsonString(std::string &out, std::string_view text);

/// Appends the shortest decimal that reads back to the same double; NaN and
/// infinities are written as null.
void appendJsonDouble(std::string &out, double value);

/// Appends the shortest decimal that reads back to the same 32-bit value;
/// NaN and infinities, which JSON cannot hold, are written as null.
void appendJsonFloat(std::string &out, float value);

}  // namespace kestrano::headless

#endif

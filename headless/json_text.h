// Small pieces of JSON output for kestrano-host's inspect reports.
#ifndef KESTRANO_HEADLESS_JSON_TEXT_H
#define KESTRANO_HEADLESS_JSON_TEXT_H

#include <cstddef>
#include <iosfwd>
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

/// How much text a report gathers before it goes to its stream.
inline constexpr std::size_t kJsonPieceBytes = std::size_t{1} << 16;

/// Writes `text` to `out` and empties it once it holds at least `atLeast`
/// bytes (0: whatever it holds). Reports pass their text on in pieces as it
/// is made: with every record shown, a large frame would otherwise wait in
/// memory as one text several times the frame's size.
void passJsonOn(std::string &text, std::ostream &out, std::size_t atLeast = kJsonPieceBytes);

}  // namespace kestrano::headless

#endif

// Reading the arguments of a script line: words, quoted names, numbers.
#ifndef KESTRANO_HEADLESS_SCRIPT_WORDS_H
#define KESTRANO_HEADLESS_SCRIPT_WORDS_H

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "headless/host_error.h"
#include "headless/text_scan.h"

namespace kestrano::headless {

/// `text` trimmed, without one pair of enclosing double quotes.
std::string_view unquote(std::string_view text);

/// Splits off the first blank-separated word of `text` (quotes are not special).
std::string_view nextWord(std::string_view &text);

/// Splits off the first word of `text`, or a "quoted" one without its quotes;
/// throws HostError for an unclosed quote.
std::string nextWordOrQuoted(std::string_view &text);

/// nextWordOrQuoted, throwing HostError("missing WHAT") when there is none.
std::string requiredWord(std::string_view &text, const char *what);

/// An item name: a "quoted" name, or the first word; throws HostError for an
/// unclosed quote.
std::string_view itemWord(std::string_view &text);

/// `NAME X Y Z`: the last three words are the numbers (into `vector`), the
/// rest is the name (unquoted). Throws HostError naming `what`.
std::string_view nameAndVector(std::string_view rest, std::array<double, 3> &vector, const char *what);

/// `"LABEL" VALUE...` or `LABEL = VALUE`; throws HostError for neither.
void splitAssignment(std::string_view rest, std::string_view &label, std::string_view &value);

/// Throws HostError("missing WHAT") for an empty text.
void requireText(std::string_view text, const char *what);

/// Throws HostError for anything left over.
void noMore(std::string_view rest);

/// The whole trimmed text as one number ('+' allowed); throws HostError
/// naming `what` otherwise.
template <typename T>
T number(std::string_view text, const char *what) {
    T value{};
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw HostError(std::string(what) + " must be a number, not \"" + std::string(text) + "\"");
    return value;
}

}  // namespace kestrano::headless

#endif

/*
 * Cuts a script line's arguments apart, from the left word by word or, for a vector, from the
 * right. The splitters that take "text" by reference trim it and leave the unread rest there, so
 * they are called in argument order and an empty rest means the line is used up. Results that are
 * views point into the caller's characters and live only as long as those do. Malformed input ends
 * in a HostError.
 */
#include "headless/script_words.h"

namespace kestrano::headless {

std::string_view unquote(std::string_view text) {
    text = trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::string_view nextWord(std::string_view &text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    std::string_view word = text.substr(0, end);
    text = trim(text.substr(end));
    return word;
}

std::string nextWordOrQuoted(std::string_view &text) {
    text = trim(text);
    if (!text.empty() && text.front() == '"') {
        std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos)
            throw HostError("unclosed quote");
        std::string word(text.substr(1, close - 1));
        text = trim(text.substr(close + 1));
        return word;
    }
    return std::string(nextWord(text));
}

// An explicit "" counts as missing too, since the quotes are gone before the test.
std::string requiredWord(std::string_view &text, const char *what) {
    std::string word = nextWordOrQuoted(text);
    if (word.empty())
        throw HostError(std::string("missing ") + what);
    return word;
}

std::string_view itemWord(std::string_view &text) {
    text = trim(text);
    if (!text.empty() && text.front() == '"') {
        std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos)
            throw HostError("unclosed quote in the item name");
        std::string_view name = text.substr(1, close - 1);
        text = trim(text.substr(close + 1));
        return name;
    }
    return nextWord(text);
}

// Works from the right so that an unquoted name may hold blanks: Big Box 1 2 3 stores 3, 2, 1 into
// slots 2, 1, 0 and leaves Big Box. A bare 1 2 3 throws at the last step, when no blank is left
// before the 1; slots filled by then keep their values.
std::string_view nameAndVector(std::string_view rest, std::array<double, 3> &vector, const char *what) {
    rest = trim(rest);
    for (int i = 2; i >= 0; --i) {
        std::size_t blank = rest.find_last_of(" \t");
        if (blank == std::string_view::npos)
            throw HostError(std::string("expected NAME and three numbers for the ") + what);
        vector[static_cast<std::size_t>(i)] = number<double>(rest.substr(blank + 1), what);
        rest = trim(rest.substr(0, blank));
    }
    return unquote(rest);
}

void splitAssignment(std::string_view rest, std::string_view &label, std::string_view &value) {
    rest = trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            throw HostError("unclosed quote in the control label");
        label = rest.substr(1, close - 1);
        value = unquote(rest.substr(close + 1));
        return;
    }
    // The first equals sign splits, so a = b = c gives the label a and the value b = c.
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos)
        throw HostError("expected LABEL = VALUE or \"LABEL\" VALUE");
    label = trim(rest.substr(0, equals));
    value = unquote(rest.substr(equals + 1));
}

void requireText(std::string_view text, const char *what) {
    if (text.empty())
        throw HostError(std::string("missing ") + what);
}

void noMore(std::string_view rest) {
    if (!trim(rest).empty())
        throw HostError("unexpected \"" + std::string(trim(rest)) + "\"");
}

}  // namespace kestrano::headless

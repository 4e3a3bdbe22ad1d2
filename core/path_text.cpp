/*
 * Pure text work on views and copies: nothing here touches the file system, keeps state or depends
 * on the locale, so the functions can be called in any order.
 */
#include "core/path_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace kestrano::core {

std::string joinDirectory(std::string_view dir) {
    std::string joined(dir);
    // The empty test comes first because back() on an empty string is undefined.
    if (joined.empty() || (joined.back() != '/' && joined.back() != '\\'))
        joined.push_back('/');
    return joined;
}

char fileSafeCharacter(char c) { return c == ':' || c == '/' || c == '\\' ? '_' : c; }

std::string fileSafeName(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), fileSafeCharacter);
    return out;
}

int copyNumberOfName(std::string_view name) {
    if (name.empty() || name.back() != ')')
        return 0;
    // In "Box (2)" the last " (" is at 3, so the text inside starts at 5 and is 7 - 1 - 5 = 1
    // character long. For "Box ()" the length is 0, never below.
    const std::size_t open = name.rfind(" (");
    if (open == std::string_view::npos)
        return 0;
    // Read like "%d": leading blanks, an optional sign, then digits; the
    // number ends at the first other character.
    std::string_view inside = name.substr(open + 2, name.size() - 1 - (open + 2));
    while (!inside.empty() && (inside.front() == ' ' || inside.front() == '\t'))
        inside.remove_prefix(1);
    // from_chars takes a minus sign itself but rejects a plus, so the plus is dropped here.
    if (!inside.empty() && inside.front() == '+')
        inside.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), number);
    (void)end;
    return error == std::errc{} ? number : 0;
}

bool endsWithIgnoreCase(std::string_view text, std::string_view lowerSuffix) {
    // Without this test the subtraction below would wrap around.
    if (text.size() < lowerSuffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - lowerSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerSuffix[i])
            return false;
    }
    return true;
}

}  // namespace kestrano::core

/*
 * Maps stored object names to their scene and safe forms, and compares a stored name with an item
 * name under either form one character at a time, without building a string.
 */
#include "sd_format/sd_name.h"

#include <algorithm>

#include "core/path_text.h"

namespace kestrano::sd {

namespace {

char safeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    return u < 0x20 || u == 0x7F || c == '"' ? '_' : core::fileSafeCharacter(c);
}

template <typename Rule>
bool matchesBy(std::string_view storedName, std::string_view itemName, Rule rule) {
    // The size test must come first: std::equal gets no end for itemName and would read past a
    // shorter one.
    return storedName.size() == itemName.size() &&
           std::equal(storedName.begin(), storedName.end(), itemName.begin(),
                      [&](char stored, char item) { return rule(stored) == item; });
}

}  // namespace

std::string sdSceneObjectName(std::string_view storedName) { return core::fileSafeName(storedName); }

std::string sdSafeObjectName(std::string_view storedName) {
    std::string out(storedName);
    std::transform(out.begin(), out.end(), out.begin(), safeCharacter);
    return out;
}

bool sdNameMatches(std::string_view storedName, std::string_view itemName) {
    // One rule must fit the whole name: stored "a" with its quotes matches "a" or _a_, but not
    // "a_.
    return matchesBy(storedName, itemName, core::fileSafeCharacter) || matchesBy(storedName, itemName, safeCharacter);
}

}  // namespace kestrano::sd

/*
 * Rewrites stored object names one character at a time, so their length never changes, and
 * compares them with item names under either the scene rule or the stricter safe rule.
 */
#include "sd/sd_name.h"

#include <algorithm>

namespace kestrano::sd {

namespace {

char sceneCharacter(char c) { return c == ':' || c == '/' || c == '\\' ? '_' : c; }

char safeCharacter(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '"' ? '_' : sceneCharacter(c);
}

template <typename Rule>
bool matchesBy(std::string_view storedName, std::string_view itemName, Rule rule) {
    // Sizes are compared first because std::equal would otherwise read past a shorter item name.
    return storedName.size() == itemName.size() &&
           std::equal(storedName.begin(), storedName.end(), itemName.begin(),
                      [&](char stored, char item) { return rule(stored) == item; });
}

}  // namespace

std::string sdSceneObjectName(std::string_view storedName) {
    std::string out(storedName);
    std::transform(out.begin(), out.end(), out.begin(), sceneCharacter);
    return out;
}

std::string sdSafeObjectName(std::string_view storedName) {
    std::string out(storedName);
    std::transform(out.begin(), out.end(), out.begin(), safeCharacter);
    return out;
}

bool sdNameMatches(std::string_view storedName, std::string_view itemName) {
    return matchesBy(storedName, itemName, sceneCharacter) || matchesBy(storedName, itemName, safeCharacter);
}

}  // namespace kestrano::sd

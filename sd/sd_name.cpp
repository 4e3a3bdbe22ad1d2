#include "sd/sd_name.h"

#include <algorithm>

namespace kestrano::sd {

namespace {

char sceneCharacter(char c) { return c == ':' || c == '/' || c == '\\' ? '_' : c; }

}  // namespace

std::string sdSceneObjectName(std::string_view storedName) {
    std::string out(storedName);
    std::transform(out.begin(), out.end(), out.begin(), sceneCharacter);
    return out;
}

bool sdNameMatches(std::string_view storedName, std::string_view itemName) {
    return storedName.size() == itemName.size() &&
           std::equal(storedName.begin(), storedName.end(), itemName.begin(),
                      [](char stored, char item) { return sceneCharacter(stored) == item; });
}

}  // namespace kestrano::sd

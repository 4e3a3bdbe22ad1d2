#pragma once
// Matching an object name stored in an SD file with a scene item's name.

#include <string>
#include <string_view>

namespace kestrano::sd {

/// The stored name as the scene names the object: every ':', '/' and '\'
/// becomes '_'.
std::string sdSceneObjectName(std::string_view storedName);

/// True when `storedName`, made a scene name, equals `itemName` exactly (case-sensitive).
bool sdNameMatches(std::string_view storedName, std::string_view itemName);

}  // namespace kestrano::sd

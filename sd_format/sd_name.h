#pragma once
// Matching an object name stored in an SD file with a scene item's name, and
// the form of a stored name that may go into a host command or a file name.

#include <string>
#include <string_view>

namespace kestrano::sd {

/// The stored name as the scene names the object: every ':', '/' and '\'
/// becomes '_'.
std::string sdSceneObjectName(std::string_view storedName);

/// The scene name with every character that could end a command, break its
/// quoting or leave a folder made '_' as well: control characters and '"'.
/// What the import names the objects, files and cameras it makes.
std::string sdSafeObjectName(std::string_view storedName);

/// True when `storedName`, made a scene name (or the safe name the import
/// gives what it makes), equals `itemName` exactly (case-sensitive).
bool sdNameMatches(std::string_view storedName, std::string_view itemName);

}  // namespace kestrano::sd

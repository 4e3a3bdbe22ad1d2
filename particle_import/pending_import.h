#pragma once
// The sequence the manager hands to the next importer it applies.

#include <optional>
#include <string>
#include <string_view>

namespace kestrano::particle_import {

/// Sets the path the next importer created takes over (replacing any earlier one).
void setPendingImportPath(std::string_view path);
/// The pending path, cleared by this call; none when there is none.
std::optional<std::string> takePendingImportPath();
bool hasPendingImportPath();

}  // namespace kestrano::particle_import

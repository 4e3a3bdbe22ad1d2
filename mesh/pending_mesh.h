#pragma once
// The mesh file and object folder the manager hands to the next mesh importer.

#include <optional>
#include <string>
#include <string_view>

namespace kestrano::mesh {

void setPendingMeshFile(std::string_view path);
void setPendingObjectFolder(std::string_view folder);
/// The pending value, cleared by the call; none when none is set.
std::optional<std::string> takePendingMeshFile();
std::optional<std::string> takePendingObjectFolder();

}  // namespace kestrano::mesh

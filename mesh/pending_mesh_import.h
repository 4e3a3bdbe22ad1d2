#pragma once
// The mesh sequence and object folder the manager hands to the next mesh
// importer it applies.

#include <optional>
#include <string>
#include <string_view>

namespace kestrano::mesh {

/// Sets what the next mesh importer created takes over; an empty value
/// leaves the pending one as it was.
void setPendingMeshFile(std::string_view path);
void setPendingObjectFolder(std::string_view folder);
/// The pending values, cleared by these calls; none when there is none.
std::optional<std::string> takePendingMeshFile();
std::optional<std::string> takePendingObjectFolder();

}  // namespace kestrano::mesh

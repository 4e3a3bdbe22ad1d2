/*
 * Passes a mesh file and an object folder on to whoever takes them next, each in its own
 * function-local static. Setting twice keeps the later non-empty value.
 */
#include "mesh/pending_mesh_import.h"

#include <utility>

namespace kestrano::mesh {

namespace {
std::optional<std::string> &pendingFile() {
    static std::optional<std::string> value;
    return value;
}
std::optional<std::string> &pendingFolder() {
    static std::optional<std::string> value;
    return value;
}
}  // namespace

void setPendingMeshFile(std::string_view path) {
    if (!path.empty()) pendingFile() = std::string(path);
}
void setPendingObjectFolder(std::string_view folder) {
    if (!folder.empty()) pendingFolder() = std::string(folder);
}
// The exchange reads and empties in one step, so a second take gives none.
std::optional<std::string> takePendingMeshFile() { return std::exchange(pendingFile(), std::nullopt); }
std::optional<std::string> takePendingObjectFolder() { return std::exchange(pendingFolder(), std::nullopt); }

}  // namespace kestrano::mesh

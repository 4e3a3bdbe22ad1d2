/*
 * Holds two independent optional strings between a setter and the next take. An empty string
 * counts as set here.
 */
#include "mesh/pending_mesh.h"

namespace kestrano::mesh {
namespace {

struct Pending {
    std::optional<std::string> meshFile;
    std::optional<std::string> objectFolder;
};

Pending &pending() {
    static Pending values;
    return values;
}

// Moving from an optional leaves it engaged with a moved-from string, so without the reset a
// second take would return a value instead of none.
std::optional<std::string> take(std::optional<std::string> &value) {
    std::optional<std::string> taken = std::move(value);
    value.reset();
    return taken;
}

}  // namespace

void setPendingMeshFile(std::string_view path) { pending().meshFile = std::string(path); }
void setPendingObjectFolder(std::string_view folder) { pending().objectFolder = std::string(folder); }
std::optional<std::string> takePendingMeshFile() { return take(pending().meshFile); }
std::optional<std::string> takePendingObjectFolder() { return take(pending().objectFolder); }

}  // namespace kestrano::mesh

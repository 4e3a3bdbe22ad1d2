#include "mesh/surface_save.h"

#include <string_view>
#include <vector>

#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/objects.h"
#include "host/surfaces.h"
#include "hostapi/commands.h"

namespace kestrano::mesh {
namespace {

bool hasControl(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

}  // namespace

bool saveObjectSurface(KhItemId object, const std::string &surfaceFile) {
    const char *objectFile = host::objectFileName(object);
    if (objectFile == nullptr)
        return false;
    const std::vector<KhSurface *> surfaces = host::surfacesOfObject(objectFile);
    if (surfaces.empty())
        return false;
    const char *name = host::surfaceName(surfaces.front());
    const std::string_view surfaceName = name ? name : "";
    const std::string_view file = objectFile;
    // The name is the command's own word and the paths sit inside quotes:
    // anything that would end either early could make the host act on another
    // surface or file.
    if (surfaceName.empty() || surfaceName.find_first_of(" \t\"") != std::string_view::npos ||
        file.find('"') != std::string_view::npos || surfaceFile.find('"') != std::string::npos ||
        hasControl(surfaceName) || hasControl(file) || hasControl(surfaceFile)) {
        host::hostMessages().error("Could not save the surface of " + std::string(file) + ".",
                                   "Its name or file name cannot be passed to the host safely.");
        return false;
    }
    if (host::issueCommand("Surf_SetSurf %s \"%s\"", name, objectFile) != KH_COMMAND_OK)
        return false;
    return host::issueCommand("Surf_Save \"%s\"", surfaceFile.c_str()) == KH_COMMAND_OK;
}

}  // namespace kestrano::mesh

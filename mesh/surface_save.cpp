/*
 * Turns an object's first surface into a choose-then-save pair of host commands, and tests a
 * picked folder against the same save template before it is used.
 */
#include "mesh/surface_save.h"

#include <vector>

#include "core/path_text.h"
#include "host/command_text.h"
#include "host/host_commands.h"
#include "host/objects.h"
#include "host/picked_path.h"
#include "host/surfaces.h"
#include "hostapi/commands.h"

namespace kestrano::mesh {

bool saveObjectSurface(KhItemId object, const std::string &surfaceFile, host::FrameCommands &commands) {
    const char *objectFile = host::objectFileName(object);
    if (objectFile == nullptr)
        return false;
    const std::vector<KhSurface *> surfaces = host::surfacesOfObject(objectFile);
    if (surfaces.empty())
        return false;
    // The empty test above must stay ahead of this, as front() on an empty vector is undefined.
    const char *name = host::surfaceName(surfaces.front());
    if (name == nullptr || *name == '\0')
        return false;
    // Quoted, as the host reads a surface name with blanks ("Fluid Surface").
    const host::CommandText choose = host::formCommand("Surf_SetSurf \"%s\" \"%s\"", name, objectFile);
    const host::CommandText save = host::formCommand("Surf_Save \"%s\"", surfaceFile.c_str());
    // Both or neither: a surface chosen and not saved would only move the host's choice.
    for (const host::CommandText *command : {&choose, &save})
        if (!command->ok()) {
            commands.tellUnsent(*command);
            return false;
        }
    // "Surf_Save" names only a file, so it depends on the choice made here; sent after a failed
    // choice, it could write some other surface under this object's path.
    if (host::sendFormedCommand(choose) != KH_COMMAND_OK)
        return false;
    return host::sendFormedCommand(save) == KH_COMMAND_OK;
}

bool pickedFolderFitsSurfaceSave(const std::string &folder, std::string_view surfaceFile) {
    // The whole path is tested, not the folder alone, since the surface name and ".srf" also add
    // length and characters to the command.
    return host::pickedPathFitsCommand("Surf_Save \"%s\"",
                                       core::joinDirectory(folder) + std::string(surfaceFile) + ".srf");
}

}  // namespace kestrano::mesh

#pragma once
// Saving an object's surface to a surface file through host commands, so
// that the next frame loaded for the object can take it over.

#include <string>
#include <string_view>

#include "host/frame_commands.h"
#include "hostapi/scene.h"

namespace kestrano::mesh {

/// Sends "Surf_SetSurf \"NAME\" \"OBJECT FILE\"" for the object's first
/// surface and "Surf_Save \"PATH\"", through `commands` (borrowed), as this
/// runs while scrubbing and rendering. Nothing is sent for an object without
/// surfaces, nor when either command cannot be formed (a quote in a name, a
/// control character, too long), which `commands` tells once. True when both
/// were sent and done.
bool saveObjectSurface(KhItemId object, const std::string &surfaceFile, host::FrameCommands &commands);

/// For a picked object folder: true when the sequence's own surface file in
/// it ("FOLDER/SURFACE.srf") can be named in "Surf_Save"; otherwise the
/// artist is told why and false is returned.
bool pickedFolderFitsSurfaceSave(const std::string &folder, std::string_view surfaceFile);

}  // namespace kestrano::mesh

#pragma once
// Saving an object's surface to a surface file through host commands, so
// that the next frame loaded for the object can take it over.

#include <string>

#include "hostapi/scene.h"

namespace kestrano::mesh {

/// Sends "Surf_SetSurf NAME \"OBJECT FILE\"" for the object's first surface
/// and "Surf_Save \"PATH\"". Nothing is sent for an object without surfaces.
/// A name or path that cannot be sent safely (a blank or quote in the
/// surface name, a quote in a quoted path, a control character anywhere) is
/// refused with a message and nothing is sent. True when both were sent.
bool saveObjectSurface(KhItemId object, const std::string &surfaceFile);

}  // namespace kestrano::mesh

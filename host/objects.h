#pragma once
// Object items ("LW Object Info 9") and the vertex maps over the scene's
// objects ("Scene Objects 7"). Each answers safely when the host lacks the
// service or the item is unknown.

#include <string>
#include <vector>

#include "hostapi/item_id.h"

namespace kestrano::host {

/// The object's file name; null when it has none (or the host cannot say).
/// The text is the host's, valid until the object changes.
const char *objectFileName(KhItemId object);

/// The object's point and polygon counts now; 0 for a null or an unknown item.
int objectPointCount(KhItemId object);
int objectPolygonCount(KhItemId object);

/// The names of the scene's vertex maps of a KH_VMAP_ type, in the host's order.
std::vector<std::string> sceneVertexMapNames(unsigned int type);

}  // namespace kestrano::host

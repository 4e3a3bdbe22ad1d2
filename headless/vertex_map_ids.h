// The identifiers the host hands out for vertex maps: one per type and name
// for the life of the process, so that a texture layer can keep the one a
// mesh access gave and any later mesh access reads it.
#ifndef KESTRANO_HEADLESS_VERTEX_MAP_IDS_H
#define KESTRANO_HEADLESS_VERTEX_MAP_IDS_H

#include <string>

#include "hostapi/mesh_access.h"

namespace kestrano::headless {

struct VertexMapKey {
    std::string type;  ///< four characters, "TXUV"
    std::string name;
};

/// The identifier of the vertex map of that type and name (whether or not an
/// object has such a map).
KhVertexMap *vertexMapId(const std::string &type, const std::string &name);
/// What the identifier stands for; nullptr for one this did not give.
const VertexMapKey *vertexMapKey(const KhVertexMap *id);

}  // namespace kestrano::headless

#endif

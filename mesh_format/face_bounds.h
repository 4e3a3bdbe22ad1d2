#pragma once
// A face is handed to the host only when every corner names a vertex.

#include <cstddef>

#include "mesh_format/mesh_frame.h"

namespace kestrano::mesh {

inline bool cornerInside(std::int32_t corner, std::size_t vertexCount) {
    return corner >= 0 && static_cast<std::size_t>(corner) < vertexCount;
}

inline bool cornersInside(const MeshFace &face, std::size_t vertexCount) {
    for (const std::int32_t c : face.corner)
        if (c < 0 || static_cast<std::size_t>(c) >= vertexCount)
            return false;
    return true;
}

}  // namespace kestrano::mesh

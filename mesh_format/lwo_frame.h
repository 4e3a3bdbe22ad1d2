#pragma once
// An LWO2 object file read as a mesh frame: its points, its polygons as
// triangles, and two vertex maps of the simulator's own naming.

#include <span>
#include <string>

#include "core/read_result.h"
#include "mesh_format/mesh_frame.h"

namespace kestrano::mesh {

/// Reads the object file at `path` as a mesh frame. See parseLwoFrame.
core::ReadResult<MeshFrame> readLwoFrame(const std::string &path);

/// Decodes an object file from its bytes; `path` is only kept in the frame.
/// The frame gets the mesh .bin header values and fluid count 1. Read: "PNTS"
/// (a later one replaces the points before it); "POLS" of type "FACE" (a later
/// one replaces the faces), each polygon fanned into corner count - 2
/// triangles from its first corner, polygons of fewer than three corners
/// dropped; "VMAP" "TXUV" named "VX UV Mapping..." as texture (u, v, 0) and
/// "VMAP" "MORF" named "Speed..." times 25 as velocity, entries read while
/// they lie inside the chunk, entries naming no point ignored. Everything
/// else is passed over, odd-sized chunks with their pad byte. Fails when the
/// file is not a "FORM" of type "LWO2", on a "POLS" of another type, and on a
/// chunk or polygon that runs past the end of the file or its chunk.
/// Triangles with a corner outside the points read before them, or outside
/// points read after them, are not held (`droppedFaces` counts them).
core::ReadResult<MeshFrame> parseLwoFrame(std::span<const unsigned char> bytes, std::string path = {});

}  // namespace kestrano::mesh

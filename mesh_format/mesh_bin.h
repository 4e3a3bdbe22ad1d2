#pragma once
// The simulator's mesh frame file (.bin): vertices, triangles, and optional
// sections of per-fluid weights with texture coordinates, and of velocities.
// The mesh exporter writes the same format.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/read_result.h"
#include "core/whole_file_commit.h"
#include "core/write_status.h"
#include "mesh_format/mesh_frame.h"

namespace kestrano::mesh {

/// True when `bytes` start with the mesh .bin identifier.
bool isMeshBinBytes(std::span<const unsigned char> bytes);

/// Reads the mesh .bin frame at `path`, holding `levelOfDetail` percent of its
/// faces (100 holds all). See parseMeshBin for what fails.
core::ReadResult<MeshFrame> readMeshBin(const std::string &path, std::int32_t levelOfDetail);

/// Decodes a mesh .bin frame from its bytes; `path` is only kept in the frame.
/// Fails on a wrong identifier, on a negative vertex, face or fluid count, and
/// on a file that ends before the last section it announces (the end marker
/// alone may be missing). Faces with a corner outside the vertices are not
/// held; `droppedFaces` counts them.
core::ReadResult<MeshFrame> parseMeshBin(std::span<const unsigned char> bytes, std::int32_t levelOfDetail,
                                         std::string path = {});

/// The file bytes of `frame`: its identifier, version and reserved word as
/// they stand, then `vertices.size()` vertices and `faces.size()` faces; the
/// texture section when the texture marker announces it, with `fluidCount`
/// and each vertex's first fluidCount - 1 weights (`weightsOf`; missing ones
/// written as 0); the velocity section when announced; the end marker.
std::vector<unsigned char> meshBinBytes(const MeshFrame &frame);

/// Writes meshBinBytes(frame) to `path` through a pending file, so that a
/// failure keeps what `path` held; false, with the reason in `why`, when the
/// file cannot be created or any byte fails to reach it.
bool writeMeshBin(const MeshFrame &frame, const std::string &path, core::WriteStatus *why = nullptr);

/// Writes meshBinBytes(frame) into `file` as it encodes, then commits it;
/// false when a byte did not reach it or the commit failed (file.status()
/// says why). Throws std::bad_alloc when its block cannot be had.
bool writeMeshBin(const MeshFrame &frame, core::PendingFile &file);

}  // namespace kestrano::mesh

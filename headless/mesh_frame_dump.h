// `kestrano-host inspect` for mesh frames (the mesh rows of the frame format
// table) and surface files (.srf).
#ifndef KESTRANO_HEADLESS_MESH_FRAME_DUMP_H
#define KESTRANO_HEADLESS_MESH_FRAME_DUMP_H

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "mesh_format/md_frame.h"
#include "mesh_format/mesh_frame.h"

namespace kestrano::headless {

/// What inspect was asked for: the file, how many vertices and faces to list
/// (negative: all), and the percentage of faces to read.
struct MeshInspectRequest {
    std::string path;
    std::int64_t records = 5;
    std::int32_t levelOfDetail = 100;
};

/// Prints the file as one JSON object to `out` when the frame format table
/// takes it for a mesh frame, or it is a surface file by its extension;
/// problems go to `err`. The exit status (0, or 1 when it cannot be read), or none when
/// the file is not of a mesh type.
std::optional<int> inspectMeshFile(const MeshInspectRequest &request, std::ostream &out, std::ostream &err);

/// Writes the JSON of a mesh .bin frame ("type": "mesh-bin") or of a .md
/// frame to `out` as it is made.
void writeMeshBinJson(const mesh::MeshFrame &frame, const MeshInspectRequest &request, std::ostream &out);
void writeMdJson(const mesh::MdFrame &frame, const MeshInspectRequest &request, std::ostream &out);

}  // namespace kestrano::headless

#endif

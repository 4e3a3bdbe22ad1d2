#pragma once
// An object rebuilt from the rest geometry an SD file stores after the
// object's header, and written as an object file for the host to load.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/read_result.h"
#include "core/write_status.h"
#include "mesh_format/mesh_frame.h"
#include "sd_format/sd_file.h"

namespace kestrano::sd {

struct SdStoredObject {
    std::vector<float> points;  ///< x, y, z per vertex, in the object's own coordinates
    std::vector<mesh::MeshFace> triangles;
    /// u, v per vertex, when gathered: each vertex keeps the UV of the last
    /// corner that names it (0, 0 for a vertex no corner names).
    std::vector<float> uv;
    bool hasUv() const { return !uv.empty(); }
};

/// Reads the vertices and faces that follow the object header just read.
/// `invertNormals` reverses each triangle's corners; `gatherUv` keeps the
/// corners' u and v per vertex (an object without vertices gathers none).
/// A corner naming no vertex of the object is damage, reported as such.
core::ReadResult<SdStoredObject> readSdStoredObject(SdFile &file, bool invertNormals, bool gatherUv);

/// Writes the object as an LWO2 file: layer, points, the UV map named
/// `uvName` when UVs were gathered, triangles. False when the file cannot be
/// created or filled, or the object is too large for the format, with the
/// reason in `why`. A failed write keeps the file that was at `path`.
bool writeSdStoredObject(const std::string &path, const SdStoredObject &object, std::string_view uvName,
                         core::WriteStatus *why = nullptr);

}  // namespace kestrano::sd

#pragma once
// Mesh .bin frame sequences for the mesh import tests: a small triangle
// strip whose points and velocities tell each frame apart.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mesh_format/mesh_bin.h"
#include "tests/support/temp_folder.h"

namespace kestrano::testing {

/// Frame `frame`: 4 vertices at (frame + i, i % 2, 0), velocity (3, i, 0),
/// texture (0.5 i, 0.25, 0), 2 triangles, `fluids` fluids.
inline mesh::MeshFrame meshSequenceFrame(int frame, int fluids = 1) {
    mesh::MeshFrame f;
    for (int i = 0; i < 4; ++i) {
        mesh::MeshVertex v;
        v.position[0] = static_cast<float>(frame + i);
        v.position[1] = static_cast<float>(i % 2);
        v.velocity[0] = 3.0f;
        v.velocity[1] = static_cast<float>(i);
        v.texture[0] = 0.5f * static_cast<float>(i);
        v.texture[1] = 0.25f;
        f.vertices.push_back(v);
    }
    f.faces = {mesh::MeshFace{{0, 1, 2}}, mesh::MeshFace{{2, 1, 3}}};
    f.textureMarker = mesh::kTextureMarker;
    f.velocityMarker = mesh::kVelocityMarker;
    f.fluidCount = fluids;
    f.weightsPerVertex = fluids;
    f.weights.assign(4 * static_cast<std::size_t>(fluids), fluids > 0 ? 1.0f / static_cast<float>(fluids) : 0.0f);
    return f;
}

/// "NAME%04d.EXT" in `folder`.
inline std::string meshFramePath(const TempFolder &folder, const std::string &name, int frame,
                                 const char *extension = "bin") {
    char leaf[256];
    std::snprintf(leaf, sizeof leaf, "%s%04d.%s", name.c_str(), frame, extension);
    return folder.file(leaf);
}

/// Writes mesh .bin frames `frames` of the sequence NAME; returns their paths.
inline std::vector<std::string> writeMeshSequence(const TempFolder &folder, const std::string &name,
                                                  const std::vector<int> &frames) {
    std::vector<std::string> paths;
    for (int frame : frames) {
        paths.push_back(meshFramePath(folder, name, frame));
        mesh::writeMeshBin(meshSequenceFrame(frame), paths.back());
    }
    return paths;
}

/// What the reader says of the two damaged frames of writeDamagedMeshSequence.
inline constexpr const char *kZeroedIdentifierReason = "wrong identifier at byte 0 (identifier)";
inline constexpr const char *kCutAt40Reason = "cut short at byte 16 (vertex positions)";

/// Frames 1 to 4 of the sequence NAME, frame 2 with its identifier zeroed and
/// frame 3 cut at byte 40; returns their paths.
inline std::vector<std::string> writeDamagedMeshSequence(const TempFolder &folder, const std::string &name) {
    const std::vector<std::string> paths = writeMeshSequence(folder, name, {1, 2, 3, 4});
    {
        std::fstream zeroed(paths[1], std::ios::binary | std::ios::in | std::ios::out);
        zeroed.write("\0\0\0\0", 4);
    }
    std::filesystem::resize_file(paths[2], 40);
    return paths;
}

}  // namespace kestrano::testing

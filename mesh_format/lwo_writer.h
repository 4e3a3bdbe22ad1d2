#pragma once
// Small LWO2 object files: one layer, points, an optional UV map, triangles.
// No surface, tag or polygon-tag chunk is written, so the triangles carry no
// surface.
//
// Chunks, in this order (V points, T triangles, a UV map name of L characters):
//   "FORM" U4 size  "LWO2"                  size: everything after the size field
//   "LAYR" 22       U2 0, U2 0, 3 x F4 0, S0 "l0", U2 0xFFFF (no parent)
//   "PNTS" 12 V     V x 3 F4
//   "VMAP" size     "TXUV", U2 2, S0 name, V x (VX i, 2 x F4 u v)   (only with UVs)
//   "POLS" size     "FACE", T x (U2 3, 3 x VX)
// Every chunk size is even, so no pad byte is ever written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_writer.h"
#include "core/write_status.h"
#include "mesh_format/mesh_frame.h"

namespace kestrano::mesh {

inline constexpr std::uint32_t kLayerChunkSize = 22;

/// "VMAP" size for `pointCount` entries with indices 0 ... pointCount - 1.
std::uint64_t uvMapChunkSize(std::uint64_t nameLength, std::uint64_t pointCount);
/// "POLS" size for `triangles`, each corner in its own VX form.
std::uint64_t faceChunkSize(std::span<const MeshFace> triangles);
/// "FORM" size of a whole object; `uvNameLength` none when no UV map is written.
std::uint64_t formSize(std::uint64_t pointCount, std::optional<std::uint64_t> uvNameLength,
                       std::span<const MeshFace> triangles);

/// "FORM", `size`, "LWO2".
template <typename Out>
void writeFormHeader(Out &out, std::uint32_t size);
/// The layer chunk above.
template <typename Out>
void writeLayerChunk(Out &out);
/// "PNTS" with `points` (x, y, z each).
template <typename Out>
void writePointsChunk(Out &out, std::span<const float> points);
/// "VMAP" "TXUV" named `name` with one (u, v) pair of `uv` per point, indices 0 ...
template <typename Out>
void writeUvMapChunk(Out &out, std::string_view name, std::span<const float> uv);
/// "POLS" "FACE" with `triangles`; corners are taken as unsigned 24-bit indices.
template <typename Out>
void writeFaceChunk(Out &out, std::span<const MeshFace> triangles);

/// A whole object file. `points` holds 3 floats a point; `uv`, when given,
/// 2 floats a point under the map name `uvName`. None when the object is too
/// large for the format's 32-bit sizes.
std::optional<std::vector<unsigned char>> objectFileBytes(std::span<const float> points,
                                                          std::optional<std::string_view> uvName,
                                                          std::span<const float> uv,
                                                          std::span<const MeshFace> triangles);

/// Writes objectFileBytes(...) to `path` through a pending file, so that a
/// failure keeps what `path` held; false, with the reason in `why`, when the
/// object is too large or the file cannot be created or filled.
bool writeObjectFile(const std::string &path, std::span<const float> points, std::optional<std::string_view> uvName,
                     std::span<const float> uv, std::span<const MeshFace> triangles, core::WriteStatus *why = nullptr);

}  // namespace kestrano::mesh

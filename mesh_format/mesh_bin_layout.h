#pragma once
// Byte layout of the mesh .bin frame, shared by its reader and writer.
//
// Little-endian, no gaps (V vertices, F faces, N fluids):
//   off          size              type           field
//     0          4                 u32            identifier 0xDADADADA
//     4          4                 u32            version (4 written, not examined)
//     8          4                 u32            reserved 0xCCCCCCCC (not examined)
//    12          4                 i32            vertex count V
//    16          12 V              V x 3 f32      positions x, y, z
//     .          4                 i32            face count F
//     .          12 F              F x 3 i32      faces, last corner first (c, b, a)
//     .          4                 u32            texture marker (0xCCCCCC00: section follows)
//     .          4                 i32            fluid count N                   } texture
//     .          V (4 (N-1) + 12)  per vertex     N-1 weights, texture k0, k2, k1 } section
//     .          4                 u32            velocity marker (0xCCCCCC11: section follows)
//     .          12 V              V x 3 f32      velocities                      } velocity section
//     .          4                 u32            end marker 0xDEDEDEDE (may be missing)
//
// The N-th weight is not stored: it is 1 minus the sum of the others. With N
// of 0 or 1 no weight is stored; N = 0 leaves the vertex without weights.

#include <cstddef>

namespace kestrano::mesh::mesh_bin_layout {

inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kVertexCountOffset = kHeaderSize;
inline constexpr std::size_t kPositionsOffset = kVertexCountOffset + 4;
inline constexpr std::size_t kPositionSize = 12;
inline constexpr std::size_t kFaceSize = 12;
inline constexpr std::size_t kTextureSize = 12;
inline constexpr std::size_t kWeightSize = 4;
inline constexpr std::size_t kVelocitySize = 12;
inline constexpr std::size_t kMarkerSize = 4;

/// File size of a frame of `v` vertices and `f` faces, without either section.
constexpr std::size_t plainFileSize(std::size_t v, std::size_t f) {
    return kPositionsOffset + kPositionSize * v + 4 + kFaceSize * f + kMarkerSize + kMarkerSize + kMarkerSize;
}
static_assert(plainFileSize(3, 1) == 80);

}  // namespace kestrano::mesh::mesh_bin_layout

#pragma once
// Byte layout of an SD file, shared by its reader, its writer and the size
// arithmetic. Little-endian, no padding. v: the header's version, a real.
//
// File: header | per object: object header, vertices, faces | camera header
//       (hasCamera) | one frame record per frame, firstFrame .. lastFrame.
//
// Header (83 bytes from v 5; 75 from v 2; 74 before):
//   off size type      field
//     0   30 bytes     scene name, zero padded
//    30    4 f32       version
//    34    4 i32       dataOffset        (v >= 5)
//    38    4 i32       frameSize         (v >= 5)
//    42    1 u8        hasCamera         (v >= 2)
//    43    4 i32       layoutCode: 1 or 6 store object frame triples z, y, x
//    47   24 bytes     reserved
//    71    4 i32       objectCount
//    75    4 i32       firstFrame
//    79    4 i32       lastFrame
//   (offsets of a v >= 5 file; fields missing from a version close the gap)
//
// Object header (29 + L + T from v 3; 25 + L before):
//   u8 mode (1 Vertex) | 3 x f32 colour | i32 L | L bytes name |
//   i32 T | T bytes texture (v >= 3) | i32 vertex count V | i32 face count N
// Vertices: V x 3 f32, x first. Faces (64 bytes from v 3; 28 before):
//   3 x i32 corners | 9 x f32 uvw per corner (v >= 3) | 3 x i32 corner flags | i32 face flag
//
// Camera header (24 bytes from v 6; 12 before):
//   f32 vertical field of view | f32 value 1 | f32 value 2 | 3 x f32 up vector (v >= 6)
//
// Frame record: i32 frame number | object records in object order | camera record
// Object frame record (172 + L from v 5; 168 for v 4; 96 before; + 12 V for Vertex objects):
//   i32 L | L bytes name (v >= 5) | 12 x f32 matrix | 3 x f32 origin, rotation,
//   scale, pivot | 9 x f64 reserved triples (v >= 4) | V x 3 f32 points (Vertex)
//   The triples from origin to the reserved ones follow the layout code; the
//   matrix and the points are always x first.
// Camera frame record (104 bytes from v 6; 100 before), always x first:
//   16 x f32 matrix, row-major | 3 x f32 eye, target, up | f32 bank (v >= 6)

#include <cstddef>

#include "sd_format/sd_records.h"

namespace kestrano::sd::sd_layout {

inline constexpr std::size_t kSceneNameSize = 30;
inline constexpr std::size_t kVersionOffset = kSceneNameSize;
inline constexpr std::size_t kHasCameraOffset = kVersionOffset + 4 + 8;
inline constexpr std::size_t kReservedSize = 24;
inline constexpr std::size_t kObjectCountOffset = kHasCameraOffset + 1 + 4 + kReservedSize;
inline constexpr std::size_t kHeaderSize = kObjectCountOffset + 3 * 4;
static_assert(kHasCameraOffset == 42 && kObjectCountOffset == 71 && kHeaderSize == 83);
static_assert(sizeof(SdHeader::sceneName) == kSceneNameSize && sizeof(SdHeader::reserved) == kReservedSize);

/// Mode, colour, name length, vertex and face counts.
inline constexpr std::size_t kObjectHeaderFixed = 1 + 12 + 4 + 4 + 4;
static_assert(kObjectHeaderFixed + 4 == 29);
inline constexpr std::size_t kVertexSize = 12;
inline constexpr std::size_t kFaceSize = 12 + 36 + 12 + 4;
static_assert(kFaceSize == 64);
inline constexpr std::size_t kCameraHeaderSize = 3 * 4 + 12;
static_assert(kCameraHeaderSize == 24);

inline constexpr std::size_t kFrameNumberSize = 4;
/// Matrix and the four float triples, present in every version.
inline constexpr std::size_t kObjectFrameFixed = 48 + 4 * 12;
inline constexpr std::size_t kReservedTriplesSize = 9 * 8;
static_assert(kObjectFrameFixed == 96 && kObjectFrameFixed + kReservedTriplesSize == 168);
static_assert(kObjectFrameFixed + kReservedTriplesSize + 4 == 172);
inline constexpr std::size_t kCameraFrameSize = 64 + 3 * 12 + 4;
static_assert(kCameraFrameSize == 104);

}  // namespace kestrano::sd::sd_layout

#pragma once
// Byte layout of the particle .bin frame, shared by its reader and writer.
//
// Header (little-endian; 356 bytes for every version read, 320 up to version 6):
//   off size type      field
//     0    4 u32       identifier 0x00FABADA
//     4  250 bytes     fluid name, zero-terminated
//   254    2 i16       version (read from 9 up)
//   256    4 f32       scene scale
//   260    4 i32       fluid type
//   264    4 f32       elapsed time
//   268    4 i32       frame number
//   272    4 i32       frames per second
//   276    4 i32       particle count
//   280    4 f32       radius
//   284   36 9 x f32   pressure, speed, temperature triples (min, max, average)
//   320   36 9 x f32   emitter position, rotation, scale (version > 6)
//
// Particle record (version 9 on; vorticity is absent before version 9):
//   off size type      field
//     0   60 15 x f32  position, velocity, force, vorticity, normal
//    60    4 i32       neighbour count
//    64   12 3 x f32   texture
//    76    2 u16       info
//    78   28 7 x f32   age, isolation, viscosity, density, pressure, mass, temperature
//   106  4/8 i32/i64   id: 4 bytes before version 12, 8 bytes from version 12
//
// Trailer (written, never read): version > 5: i32 extra-channel count 0 and a
// zero byte; version > 10: one more zero byte.

#include <cstddef>

#include "sequence/particle_bin.h"

namespace kestrano::sequence::particle_bin_layout {

inline constexpr std::size_t kNameOffset = 4;
inline constexpr std::size_t kNameSize = 250;
inline constexpr std::size_t kVersionOffset = kNameOffset + kNameSize;
inline constexpr std::size_t kCountOffset = 276;
inline constexpr std::size_t kTriplesOffset = 284;
inline constexpr std::size_t kEmitterOffset = kTriplesOffset + 9 * 4;
inline constexpr std::size_t kHeaderSize = kEmitterOffset + 9 * 4;
static_assert(kVersionOffset == 254);
static_assert(kVersionOffset + 2 + 7 * 4 == kTriplesOffset);
static_assert(kVersionOffset + 2 + 5 * 4 == kCountOffset);
static_assert(kHeaderSize == kParticleBinHeaderSize);
static_assert(sizeof(ParticleBinHeader::fluidName) == kNameSize);

inline constexpr std::size_t kPosition = 0;
inline constexpr std::size_t kVelocity = 12;
inline constexpr std::size_t kForce = 24;
inline constexpr std::size_t kVorticity = 36;
inline constexpr std::size_t kNormal = 48;
inline constexpr std::size_t kNeighbors = 60;
inline constexpr std::size_t kTexture = 64;
inline constexpr std::size_t kInfo = 76;
inline constexpr std::size_t kAge = 78;  // then isolation ... temperature, 4 bytes each
inline constexpr std::size_t kId = kAge + 7 * 4;
static_assert(kId == 106);
static_assert(kId + 4 == particleBinRecordSize(11));
static_assert(kId + 8 == particleBinRecordSize(12));
inline constexpr std::size_t kLargestRecord = kId + 8;

}  // namespace kestrano::sequence::particle_bin_layout

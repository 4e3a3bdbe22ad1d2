#pragma once
// The per-element arrays of each frame type, one row per array: its Python
// name, where it sits in the element record and its numpy type. Reading
// makes views with these rows; writing fills records with the same rows.

#include <array>
#include <cstddef>
#include <cstdint>

#include "mesh_format/md_channel_table.h"
#include "mesh_format/md_frame.h"
#include "mesh_format/mesh_frame.h"
#include "sequence/particle_proxy.h"
#include "sequence/particle_record.h"

namespace kestrano::python {

/// One array over a record type: `components` values of `dtype` (a numpy
/// type text, little-endian) from byte `offset` of each record.
struct RecordField {
    const char *name;
    std::size_t offset;
    const char *dtype;
    int components;  ///< 1 gives a one-dimensional array
};

inline constexpr std::array<RecordField, 16> kParticleBinFields = {{
    {"positions", offsetof(sequence::ParticleRecord, position), "<f4", 3},
    {"velocities", offsetof(sequence::ParticleRecord, velocity), "<f4", 3},
    {"forces", offsetof(sequence::ParticleRecord, force), "<f4", 3},
    {"vorticities", offsetof(sequence::ParticleRecord, vorticity), "<f4", 3},
    {"normals", offsetof(sequence::ParticleRecord, normal), "<f4", 3},
    {"neighbors", offsetof(sequence::ParticleRecord, neighbors), "<i4", 1},
    {"textures", offsetof(sequence::ParticleRecord, texture), "<f4", 3},
    {"info", offsetof(sequence::ParticleRecord, info), "<u2", 1},
    {"ages", offsetof(sequence::ParticleRecord, age), "<f4", 1},
    {"isolations", offsetof(sequence::ParticleRecord, isolation), "<f4", 1},
    {"viscosities", offsetof(sequence::ParticleRecord, viscosity), "<f4", 1},
    {"densities", offsetof(sequence::ParticleRecord, density), "<f4", 1},
    {"pressures", offsetof(sequence::ParticleRecord, pressure), "<f4", 1},
    {"masses", offsetof(sequence::ParticleRecord, mass), "<f4", 1},
    {"temperatures", offsetof(sequence::ParticleRecord, temperature), "<f4", 1},
    {"ids", offsetof(sequence::ParticleRecord, id), "<i8", 1},
}};

inline constexpr std::array<RecordField, 3> kParticleProxyFields = {{
    {"ids", offsetof(sequence::ProxyParticle, id), "<i8", 1},
    {"positions", offsetof(sequence::ProxyParticle, position), "<f4", 3},
    {"velocities", offsetof(sequence::ProxyParticle, velocity), "<f4", 3},
}};

/// Mesh vertex arrays; textures only with the texture section, velocities
/// only with the velocity section.
inline constexpr RecordField kMeshPositions = {"positions", offsetof(mesh::MeshVertex, position), "<f4", 3};
inline constexpr RecordField kMeshTextures = {"textures", offsetof(mesh::MeshVertex, texture), "<f4", 3};
inline constexpr RecordField kMeshVelocities = {"velocities", offsetof(mesh::MeshVertex, velocity), "<f4", 3};

/// A .md vertex array and the channel (the frame's field) that fills it;
/// positions are always given.
struct MdField {
    std::int32_t channel;
    const char *name;
    int components;
};

inline constexpr std::array<MdField, 16> kMdFields = {{
    {mesh::MdPosition, "positions", 3},
    {mesh::MdVelocity, "velocities", 3},
    {mesh::MdForce, "forces", 3},
    {mesh::MdNormal, "normals", 3},
    {mesh::MdNeighbors, "neighbors", 1},
    {mesh::MdTexture, "textures", 3},
    {mesh::MdAge, "ages", 1},
    {mesh::MdIsolation, "isolations", 1},
    {mesh::MdViscosity, "viscosities", 1},
    {mesh::MdDensity, "densities", 1},
    {mesh::MdPressure, "pressures", 1},
    {mesh::MdMass, "masses", 1},
    {mesh::MdTemperature, "temperatures", 1},
    {mesh::MdVorticity, "vorticities", 3},
    {mesh::MdCurvature, "curvatures", 1},
    {mesh::MdIdentity, "identities", 1},
}};

/// The numpy type of a cache channel's elements: `components` values of
/// `dtype` each.
struct CacheElementArray {
    std::uint32_t elementType;
    const char *dtype;
    int components;
};

inline constexpr std::array<CacheElementArray, 11> kCacheElementArrays = {{
    {1, "<f4", 3},
    {2, "<f8", 3},
    {3, "<f4", 2},
    {4, "<u8", 1},
    {5, "<u2", 1},
    {6, "u1", 1},
    {7, "<i4", 1},
    {8, "i1", 1},
    {9, "<f4", 1},
    {10, "<f8", 1},
    {11, "<f4", 4},
}};

}  // namespace kestrano::python

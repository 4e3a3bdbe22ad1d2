#pragma once
// One mesh frame in memory: what a mesh .bin frame or an object file read as
// a frame holds. A plain value: header fields, then arrays.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrano::mesh {

/// First four bytes of a mesh .bin frame.
inline constexpr std::uint32_t kMeshBinMagic = 0xDADADADA;
inline constexpr std::uint32_t kMeshBinVersion = 4;
inline constexpr std::uint32_t kMeshBinReserved = 0xCCCCCCCC;
/// Texture marker value announcing the weights and texture section.
inline constexpr std::uint32_t kTextureMarker = 0xCCCCCC00;
/// Velocity marker value announcing the velocity section.
inline constexpr std::uint32_t kVelocityMarker = 0xCCCCCC11;
inline constexpr std::uint32_t kMeshBinEndMarker = 0xDEDEDEDE;

/// One vertex. A frame without a texture or velocity section holds zeros there.
struct MeshVertex {
    float position[3] = {};
    float texture[3] = {};  ///< memory order (k0, k1, k2)
    float velocity[3] = {};
};

/// Three vertex indices, in memory corner order.
struct MeshFace {
    std::int32_t corner[3] = {};
};

/// A mesh .bin frame, or an object file read as one. Every face held has its
/// corners inside 0 ... vertices.size() - 1.
struct MeshFrame {
    std::string path;
    std::uint32_t identifier = kMeshBinMagic;
    std::uint32_t version = kMeshBinVersion;
    std::uint32_t reserved = kMeshBinReserved;
    std::uint32_t textureMarker = 0;
    std::uint32_t velocityMarker = 0;
    std::int32_t vertexCount = 0;  ///< as stored
    std::int32_t faceCount = 0;    ///< as stored, before thinning
    std::int32_t fluidCount = 0;   ///< as stored (texture section only); 1 for object files
    std::vector<MeshVertex> vertices;
    /// Every vertex's weights, `weightsPerVertex` floats a vertex, in vertex
    /// order: one array for the frame rather than one per vertex.
    std::vector<float> weights;
    std::int32_t weightsPerVertex = 0;
    /// The faces kept by thinning (all of them at 100 percent).
    std::vector<MeshFace> faces;
    /// Faces read but not held because a corner lay outside the vertices.
    std::int32_t droppedFaces = 0;

    bool hasTexture() const { return textureMarker == kTextureMarker; }
    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const {
        return sizeof *this + path.capacity() + vertices.capacity() * sizeof(MeshVertex) +
               weights.capacity() * sizeof(float) + faces.capacity() * sizeof(MeshFace);
    }
    bool hasVelocity() const { return velocityMarker == kVelocityMarker; }
    /// The weights of vertex `i`; empty when it has none or `i` is outside.
    std::span<const float> weightsOf(std::size_t i) const {
        if (weightsPerVertex <= 0 || i >= vertices.size())
            return {};
        const auto n = static_cast<std::size_t>(weightsPerVertex);
        if (weights.size() / n <= i)
            return {};
        return std::span<const float>(weights).subspan(i * n, n);
    }
};

}  // namespace kestrano::mesh

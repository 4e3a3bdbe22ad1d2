#pragma once
// One .md mesh frame in memory: the simulator's channelled mesh format, read
// only. A plain value: header fields, then arrays.

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh_frame.h"

namespace kestrano::mesh {

/// First four bytes of a .md frame.
inline constexpr std::uint32_t kMdMagic = 0xDABAFADA;
/// Channel value types: one float, or three floats, per vertex.
inline constexpr std::int32_t kMdScalarValue = 4;
inline constexpr std::int32_t kMdVectorValue = 6;

/// One channel descriptor. `id` is the position of `name` in the channel
/// table when it is a known name, else the id stored with it.
struct MdChannel {
    std::int32_t id = 0;
    std::string name;  ///< bytes as stored
    std::string text;  ///< second text, kept, not interpreted
    std::int32_t valueType = 0;
};

/// One vertex; fields that the file's channels do not cover hold zeros.
struct MdVertex {
    float position[3] = {};
    float velocity[3] = {};
    float force[3] = {};
    float normal[3] = {};
    float neighbors = 0;
    float texture[3] = {};  ///< memory order, as in a mesh .bin frame
    float age = 0;
    float isolation = 0;
    float viscosity = 0;
    float density = 0;
    float pressure = 0;
    float mass = 0;
    float temperature = 0;
    float vorticity[3] = {};
    float curvature = 0;
    float identity = 0;
};

/// A .md frame. Every face held has its corners inside 0 ... vertices.size() - 1.
struct MdFrame {
    std::string path;
    std::uint32_t identifier = kMdMagic;
    std::uint16_t formatWord = 0;
    std::string headerText;         ///< bytes as stored; empty when absent
    std::int32_t channelCount = 0;  ///< as stored
    std::int32_t vertexCount = 0;   ///< as stored
    std::int32_t faceCount = 0;     ///< as stored, before thinning
    std::vector<MdChannel> channels;
    std::vector<MdVertex> vertices;
    std::vector<MeshFace> faces;  ///< the faces kept by thinning
    /// Faces read but not held because a corner lay outside the vertices.
    std::int32_t droppedFaces = 0;

    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const {
        std::size_t bytes = sizeof *this + path.capacity() + headerText.capacity() +
                            channels.capacity() * sizeof(MdChannel) + vertices.capacity() * sizeof(MdVertex) +
                            faces.capacity() * sizeof(MeshFace);
        for (const MdChannel &c : channels)
            bytes += c.name.capacity() + c.text.capacity();
        return bytes;
    }
    /// A channel with the id exists (texture 5, velocity 1).
    bool hasChannel(std::int32_t id) const {
        for (const MdChannel &c : channels)
            if (c.id == id)
                return true;
        return false;
    }
};

}  // namespace kestrano::mesh

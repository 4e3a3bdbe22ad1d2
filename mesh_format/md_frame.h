#pragma once
// One .md mesh frame in memory: the simulator's channelled mesh format, read
// only. A plain value: header fields, then arrays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh_format/mesh_frame.h"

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

/// One whole vertex, every field; those the file's channels do not cover
/// hold zeros. A frame hands vertices out as copies (MdFrame::vertex).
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

/// A vertex's fields in channel-table order (a known channel's id is the
/// field it fills) and the floats each takes.
inline constexpr std::size_t kMdFieldCount = 16;
inline constexpr std::array<std::uint8_t, kMdFieldCount> kMdFieldWidths = {3, 3, 3, 3, 1, 3, 1, 1,
                                                                           1, 1, 1, 1, 1, 3, 1, 1};

/// Offsets of a frame that holds no field.
inline constexpr std::array<std::int32_t, kMdFieldCount> kMdNoFieldOffsets = [] {
    std::array<std::int32_t, kMdFieldCount> offsets{};
    offsets.fill(-1);
    return offsets;
}();

/// A .md frame. Every face held has its corners inside 0 ... verticesHeld() - 1.
struct MdFrame {
    std::string path;
    std::uint32_t identifier = kMdMagic;
    std::uint16_t formatWord = 0;
    std::string headerText;         ///< bytes as stored; empty when absent
    std::int32_t channelCount = 0;  ///< as stored
    std::int32_t vertexCount = 0;   ///< as stored
    std::int32_t faceCount = 0;     ///< as stored, before thinning
    std::vector<MdChannel> channels;
    /// The vertices, `valuesPerVertex` floats each: only the fields the
    /// file's channels fill, so that a frame takes no more memory than its
    /// file's records.
    std::vector<float> values;
    std::uint32_t valuesPerVertex = 0;
    std::size_t vertexSlots = 0;  ///< vertices held (every field not held reads as zeros)
    /// Where each field starts among a vertex's values; -1 for one not held.
    std::array<std::int32_t, kMdFieldCount> fieldOffsets = kMdNoFieldOffsets;
    std::vector<MeshFace> faces;  ///< the faces kept by thinning
    /// Faces read but not held because a corner lay outside the vertices.
    std::int32_t droppedFaces = 0;

    /// Makes room for `vertices` zeroed vertices holding the fields whose bit
    /// (1 << field) is set in `fieldMask`.
    void holdFields(std::size_t vertices, std::uint32_t fieldMask) {
        layOutFields(fieldMask);
        vertexSlots = vertices;
        values.assign(vertices * valuesPerVertex, 0.0f);
    }
    /// The offsets and `valuesPerVertex` for the fields of `fieldMask`; the
    /// caller sizes `values` and sets `vertexSlots`.
    void layOutFields(std::uint32_t fieldMask) {
        fieldOffsets = kMdNoFieldOffsets;
        valuesPerVertex = 0;
        for (std::size_t f = 0; f < kMdFieldCount; ++f)
            if (fieldMask >> f & 1u) {
                fieldOffsets[f] = static_cast<std::int32_t>(valuesPerVertex);
                valuesPerVertex += kMdFieldWidths[f];
            }
    }
    std::size_t verticesHeld() const { return vertexSlots; }
    bool holdsField(std::size_t field) const { return field < kMdFieldCount && fieldOffsets[field] >= 0; }
    /// The kMdFieldWidths[field] floats of `field` of vertex `i`: zeros for a
    /// field the frame does not hold; null past the vertices.
    const float *field(std::size_t field, std::size_t i) const {
        static constexpr float kZeros[3] = {};
        if (i >= verticesHeld() || field >= kMdFieldCount)
            return nullptr;
        return holdsField(field) ? &values[i * valuesPerVertex + static_cast<std::size_t>(fieldOffsets[field])]
                                 : kZeros;
    }
    /// `field` of vertex `i` to be written; null when not held or past the vertices.
    float *fieldToFill(std::size_t field, std::size_t i) {
        if (i >= verticesHeld() || !holdsField(field))
            return nullptr;
        return &values[i * valuesPerVertex + static_cast<std::size_t>(fieldOffsets[field])];
    }
    /// Vertex `i` whole (zeros past the vertices).
    MdVertex vertex(std::size_t i) const;

    /// Bytes the frame holds in memory.
    std::size_t memoryBytes() const {
        std::size_t bytes = sizeof *this + path.capacity() + headerText.capacity() +
                            channels.capacity() * sizeof(MdChannel) + values.capacity() * sizeof(float) +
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

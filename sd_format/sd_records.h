#pragma once
// The records of an SD animation file, as plain values, and the version rules
// that decide which of their fields a file holds.

#include <cstdint>
#include <string_view>

#include "sd_format/sd_text.h"

namespace kestrano::sd {

/// Three values, x first in memory whatever order the file keeps them in.
struct SdTriple {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const SdTriple &, const SdTriple &) = default;
};

/// The version this system writes.
inline constexpr float kSdWrittenVersion = 6.0f;
/// The layout code this system writes: triples of the object frame record last component first.
inline constexpr std::int32_t kSdWrittenLayoutCode = 1;

// Which fields a version holds. Versions are reals and compared as reals; a
// version that compares with nothing (NaN) holds only what every version holds.
constexpr bool sdHasCameraFlag(float version) { return version >= 2.0f; }
constexpr bool sdHasTextures(float version) { return version >= 3.0f; }
constexpr bool sdHasReservedTriples(float version) { return version >= 4.0f; }
constexpr bool sdHasFrameLayoutFields(float version) { return version >= 5.0f; }
constexpr bool sdHasFrameNames(float version) { return version >= 5.0f; }
constexpr bool sdHasCameraExtras(float version) { return version >= 6.0f; }

/// Layout codes 1 and 6 store the triples of the object frame record last component first.
constexpr bool sdReversesTriples(std::int32_t layoutCode) { return layoutCode == 1 || layoutCode == 6; }

/// The file header. `dataOffset` and `frameSize` exist from version 5,
/// `hasCamera` from version 2 (0 when absent).
struct SdHeader {
    char sceneName[30] = {};  ///< at most 29 characters, zero padded; see setSceneName
    float version = kSdWrittenVersion;
    std::int32_t dataOffset = 0;
    std::int32_t frameSize = 0;
    std::uint8_t hasCamera = 0;
    std::int32_t layoutCode = kSdWrittenLayoutCode;
    std::uint8_t reserved[24] = {};
    std::int32_t objectCount = 0;
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;

    /// Frame records the header promises: lastFrame - firstFrame + 1, or 0
    /// when the range is empty.
    std::int64_t frameCount() const {
        const std::int64_t n = std::int64_t{lastFrame} - firstFrame + 1;
        return n > 0 ? n : 0;
    }
    /// Stores `name` cut at 29 characters; the bytes after it are zero.
    void setSceneName(std::string_view name);
    std::string_view sceneNameText() const;
};

enum class SdMode : std::uint8_t { Matrix = 0, Vertex = 1 };

/// One object's header. `mode` keeps the stored byte: 1 is Vertex, any
/// other value moves the object rigidly. The lengths are those stored in the
/// file; the texts keep at most their buffers' capacity of them.
struct SdObjectHeader {
    std::uint8_t mode = 0;
    SdTriple color;  ///< red, green, blue
    std::int32_t nameLength = 0;
    SdName name;
    std::int32_t textureLength = 0;  ///< version 3 on
    SdFileName texture;
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;

    bool isVertexMode() const { return mode == static_cast<std::uint8_t>(SdMode::Vertex); }
    /// Sets the name and its stored length together (for writing).
    void setName(std::string_view text) {
        name.assign(text);
        nameLength = static_cast<std::int32_t>(name.size());
    }
    void setTexture(std::string_view text) {
        texture.assign(text);
        textureLength = static_cast<std::int32_t>(texture.size());
    }
};

/// One triangle of an object's rest geometry.
struct SdFace {
    std::int32_t corners[3] = {};  ///< zero-based vertex indices, not checked against the vertex count
    SdTriple uvw[3];               ///< version 3 on: u, v and 0 per corner
    std::int32_t cornerFlags[3] = {1, 1, 1};
    std::int32_t faceFlag = 1;
};

struct SdCameraHeader {
    float fovVertical = 0;
    float camValue1 = 1.0f;
    float camValue2 = 1000.0f;
    SdTriple upVector;  ///< version 6 on
};

/// One object's record of one frame, without its points. Triples are in
/// memory order, x first.
struct SdObjectFrame {
    std::int32_t nameLength = 0;  ///< version 5 on; as stored
    SdName name;
    float matrix[12] = {};  ///< right, up and forward axes (scaled), then the origin
    SdTriple origin;
    SdTriple rotation;  ///< heading, pitch, bank in radians
    SdTriple scale;
    SdTriple pivot;
    double reservedTriples[3][3] = {};  ///< version 4 on, x first

    void setName(std::string_view text) {
        name.assign(text);
        nameLength = static_cast<std::int32_t>(name.size());
    }
};

struct SdCameraFrame {
    float matrix[16] = {};  ///< row-major 4 x 4
    SdTriple eye;
    SdTriple target;
    SdTriple up;
    float bank = 0;  ///< version 6 on, degrees
};

/// What the position arithmetic needs of one object, from its header.
struct SdObjectInfo {
    std::int32_t mode = 0;
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::uint64_t headerSize = 0;
    std::uint64_t geometrySize = 0;
    std::uint64_t frameRecordSize = 0;  ///< including the points of a Vertex object
};

}  // namespace kestrano::sd

#pragma once
// Sizes of the SD records for each version, and where an object's record of
// a frame starts. Every count comes from outside, so the arithmetic is done
// in 64 bits and refuses to wrap.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sd_format/sd_records.h"

namespace kestrano::sd {

/// 83 bytes from version 5, 75 from version 2, else 74.
std::uint64_t sdHeaderSize(float version);
/// 29 + L + T from version 3, else 25 + L.
std::uint64_t sdObjectHeaderSize(float version, std::uint64_t nameLength, std::uint64_t textureLength);
/// 64 bytes from version 3, else 28.
std::uint64_t sdFaceSize(float version);
/// 24 bytes from version 6, else 12.
std::uint64_t sdCameraHeaderSize(float version);
/// An object frame record without its points: 172 + L from version 5, 168
/// for version 4, else 96.
std::uint64_t sdObjectFrameSize(float version, std::uint64_t nameLength);
/// 104 bytes from version 6, else 100.
std::uint64_t sdCameraFrameSize(float version);

/// The summary of one object header read from (or to be written into) a file
/// of `version`. Negative stored lengths and counts count as 0.
SdObjectInfo sdObjectInfo(float version, const SdObjectHeader &header);

/// Where the frame records lie, from the header, object and camera sizes of
/// the file's own version (the stored dataOffset and frameSize are not used).
struct SdFrameLayout {
    std::uint64_t dataOffset = 0;  ///< first byte of the first frame record
    std::uint64_t frameSize = 0;   ///< bytes of one frame record
    /// Offset of each object's record within a frame record (after the frame number).
    std::vector<std::uint64_t> recordOffsets;
    std::uint64_t cameraOffset = 0;  ///< offset of the camera record within a frame (when there is one)
};

/// The layout of a file of `version` with `objects` and, when `hasCamera`, a
/// camera; none when a size does not fit in 64 bits.
std::optional<SdFrameLayout> sdFrameLayout(float version, bool hasCamera, std::span<const SdObjectInfo> objects);

/// Byte position of frame record `frameIndex` (counted from 0); none when it
/// does not fit in 64 bits.
std::optional<std::uint64_t> sdFramePosition(const SdFrameLayout &layout, std::uint64_t frameIndex);

/// Byte position of object `object`'s record in frame record `frameIndex`;
/// none when the object does not exist or the position does not fit in 64 bits.
std::optional<std::uint64_t> sdRecordPosition(const SdFrameLayout &layout, std::size_t object,
                                              std::uint64_t frameIndex);

/// Stores the layout's dataOffset and frameSize in `header` for writing;
/// false (header unchanged) when either does not fit the header's 32 bits.
bool setSdLayoutFields(SdHeader &header, const SdFrameLayout &layout);

}  // namespace kestrano::sd

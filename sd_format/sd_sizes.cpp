/*
 * Derives the size of each SD record from the file's version and adds the sizes up to where the
 * frame records lie. sdObjectInfo condenses an object header, sdFrameLayout sums those summaries
 * in object order into offsets, and the position functions turn a frame index and an object index
 * into a byte position. Totals that grow with the number of objects or frames go through addTo and
 * product, so an overflow ends as an empty result, not as a wrapped position.
 */
#include "sd_format/sd_sizes.h"

#include <limits>

#include "sd_format/sd_layout.h"

namespace kestrano::sd {

namespace {

namespace layout = sd_layout;

bool addTo(std::uint64_t &total, std::uint64_t value) {
    // Compares with the room left, since total + value could itself wrap. On failure total is
    // unchanged.
    if (value > std::numeric_limits<std::uint64_t>::max() - total)
        return false;
    total += value;
    return true;
}

std::optional<std::uint64_t> product(std::uint64_t a, std::uint64_t b) {
    // The zero test guards the division. For whole numbers, b > max / a holds exactly when a * b
    // would exceed max.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::nullopt;
    return a * b;
}

// A plain cast would turn -1 into nearly 2^64 and spoil every sum it enters.
std::uint64_t nonNegative(std::int32_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

std::uint64_t sdHeaderSize(float version) {
    if (sdHasFrameLayoutFields(version))
        return layout::kHeaderSize;
    // The 8 bytes are dataOffset and frameSize, 4 each; the ninth is the hasCamera byte, absent
    // before version 2.
    return sdHasCameraFlag(version) ? layout::kHeaderSize - 8 : layout::kHeaderSize - 9;
}

std::uint64_t sdObjectHeaderSize(float version, std::uint64_t nameLength, std::uint64_t textureLength) {
    // Counts are at most 2^31 each, so these sums cannot wrap.
    return sdHasTextures(version) ? layout::kObjectHeaderFixed + 4 + nameLength + textureLength
                                  : layout::kObjectHeaderFixed + nameLength;
}

// The 36 bytes are the uvw values: three corners of three 4-byte floats.
std::uint64_t sdFaceSize(float version) { return sdHasTextures(version) ? layout::kFaceSize : layout::kFaceSize - 36; }

std::uint64_t sdCameraHeaderSize(float version) {
    // The 12 bytes are the three floats of upVector.
    return sdHasCameraExtras(version) ? layout::kCameraHeaderSize : layout::kCameraHeaderSize - 12;
}

std::uint64_t sdObjectFrameSize(float version, std::uint64_t nameLength) {
    // From version 5 a record also holds a 4-byte name length and the name: a name of 8 characters
    // gives 172 + 8 = 180 bytes.
    if (sdHasFrameNames(version))
        return layout::kObjectFrameFixed + layout::kReservedTriplesSize + 4 + nameLength;
    return sdHasReservedTriples(version) ? layout::kObjectFrameFixed + layout::kReservedTriplesSize
                                         : layout::kObjectFrameFixed;
}

std::uint64_t sdCameraFrameSize(float version) {
    // The 4 bytes are the bank value.
    return sdHasCameraExtras(version) ? layout::kCameraFrameSize : layout::kCameraFrameSize - 4;
}

SdObjectInfo sdObjectInfo(float version, const SdObjectHeader &header) {
    SdObjectInfo info;
    info.mode = header.mode;
    info.vertexCount = header.vertexCount;
    info.faceCount = header.faceCount;
    const std::uint64_t vertices = nonNegative(header.vertexCount);
    const std::uint64_t faces = nonNegative(header.faceCount);
    info.headerSize = sdObjectHeaderSize(version, nonNegative(header.nameLength),
                                         sdHasTextures(version) ? nonNegative(header.textureLength) : 0);
    info.geometrySize = layout::kVertexSize * vertices + sdFaceSize(version) * faces;
    // The name length comes from the object header, so an object's record has the same size in
    // every frame. The position arithmetic depends on that. Only a Vertex object adds its points
    // to each frame.
    info.frameRecordSize = sdObjectFrameSize(version, nonNegative(header.nameLength)) +
                           (header.isVertexMode() ? layout::kVertexSize * vertices : 0);
    return info;
}

std::optional<SdFrameLayout> sdFrameLayout(float version, bool hasCamera, std::span<const SdObjectInfo> objects) {
    SdFrameLayout out;
    out.dataOffset = sdHeaderSize(version);
    // Counting the frame number first keeps frameSize above zero even without objects, and
    // readSdObjectTable divides by it.
    out.frameSize = layout::kFrameNumberSize;
    out.recordOffsets.reserve(objects.size());
    for (const SdObjectInfo &info : objects) {
        if (!addTo(out.dataOffset, info.headerSize) || !addTo(out.dataOffset, info.geometrySize))
            return std::nullopt;
        // The offset is the running size before this object's record is added. Records of 180 and
        // 172 bytes after a 4-byte frame number get offsets 4 and 184, and a camera would follow
        // at 356.
        out.recordOffsets.push_back(out.frameSize);
        if (!addTo(out.frameSize, info.frameRecordSize))
            return std::nullopt;
    }
    out.cameraOffset = out.frameSize;
    if (hasCamera &&
        (!addTo(out.dataOffset, sdCameraHeaderSize(version)) || !addTo(out.frameSize, sdCameraFrameSize(version))))
        return std::nullopt;
    return out;
}

std::optional<std::uint64_t> sdFramePosition(const SdFrameLayout &layout, std::uint64_t frameIndex) {
    // With frameSize 356 and dataOffset 1000, index 2 gives 712 + 1000 = 1712.
    std::optional<std::uint64_t> position = product(frameIndex, layout.frameSize);
    if (!position || !addTo(*position, layout.dataOffset))
        return std::nullopt;
    return position;
}

std::optional<std::uint64_t> sdRecordPosition(const SdFrameLayout &layout, std::size_t object,
                                              std::uint64_t frameIndex) {
    // Must precede the indexing of recordOffsets below, which has no bounds check of its own.
    if (object >= layout.recordOffsets.size())
        return std::nullopt;
    std::optional<std::uint64_t> position = sdFramePosition(layout, frameIndex);
    if (!position || !addTo(*position, layout.recordOffsets[object]))
        return std::nullopt;
    return position;
}

bool setSdLayoutFields(SdHeader &header, const SdFrameLayout &layout) {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    // Both sizes are tested before either is stored, so a refusal cannot leave the header half
    // changed.
    if (layout.dataOffset > kLargest || layout.frameSize > kLargest)
        return false;
    header.dataOffset = static_cast<std::int32_t>(layout.dataOffset);
    header.frameSize = static_cast<std::int32_t>(layout.frameSize);
    return true;
}

}  // namespace kestrano::sd

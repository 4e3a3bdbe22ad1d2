/*
 * Reads a mesh frame through the format its type or path selects, and holds at most one frame
 * between offer and the take that asks for the same path.
 */
#include "mesh/frame_hand_over.h"

#include <utility>

#include "sequence/frame_format.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {

namespace {

// The loader builds every face whatever the sequence's level of detail.
constexpr std::int32_t kAllFaces = 100;

}  // namespace

core::ReadResult<sequence::FrameValue> readMeshFrameFile(const std::string &path, std::int32_t type) {
    const sequence::FrameFormat *format = sequence::frameFormatOfType(type);
    if (format == nullptr || format->family != sequence::FrameFamily::Mesh)
        format = sequence::frameFormatOfType(sequence::meshTypeOfPath(path));
    if (format == nullptr || format->read == nullptr)
        return core::ReadFault{core::ReadStatus::Unsupported, 0, "file type"};
    return format->read(path, kAllFaces);
}

void FrameHandOver::offer(std::string path, sequence::FrameValue frame) {
    clear();
    path_ = std::move(path);
    frame_ = std::move(frame);
}

std::optional<sequence::FrameValue> FrameHandOver::take(const std::string &path) {
    // The match is on the exact string; a mismatch leaves the frame waiting.
    if (!frame_ || path != path_)
        return std::nullopt;
    // Moving from an optional leaves it engaged, so clear must follow or a second take would hand
    // out a moved-from frame.
    std::optional<sequence::FrameValue> frame = std::move(frame_);
    clear();
    return frame;
}

void FrameHandOver::clear() {
    frame_.reset();
    path_.clear();
}

FrameHandOver &frameHandOver() {
    static FrameHandOver handOver;
    return handOver;
}

}  // namespace kestrano::mesh

#pragma once
// A mesh frame already read, handed from the importer (and the replacement
// handler) to the loader along with the host's load of its file: the frame is
// read once, and a damaged frame is known before the host is asked to load it.
// Module-wide, from first use to unloading; only the host's thread touches it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/read_result.h"
#include "sequence/frame_value.h"

namespace kestrano::mesh {

/// Reads `path` as the loader builds it: as a frame of `type` (a mesh type
/// code; another code takes the type of the path), with every face.
/// Unsupported when no mesh format reads it.
core::ReadResult<sequence::FrameValue> readMeshFrameFile(const std::string &path, std::int32_t type);

class FrameHandOver {
public:
    /// Leaves `frame`, read from `path`, for the next load of `path`, in place
    /// of any frame left before.
    void offer(std::string path, sequence::FrameValue frame);
    /// The frame left for `path`, moved out; none when none was left for it.
    std::optional<sequence::FrameValue> take(const std::string &path);
    /// Frees a frame nobody took.
    void clear();

private:
    std::string path_;
    std::optional<sequence::FrameValue> frame_;
};

FrameHandOver &frameHandOver();

}  // namespace kestrano::mesh

#pragma once
// The simulator's channelled mesh frame file (.md), read only.

#include <cstdint>
#include <span>
#include <string>

#include "core/read_result.h"
#include "mesh_format/md_frame.h"

namespace kestrano::mesh {

/// Reads the .md frame at `path`, holding `levelOfDetail` percent of its
/// faces. See parseMd for what fails.
core::ReadResult<MdFrame> readMd(const std::string &path, std::int32_t levelOfDetail);

/// Decodes a .md frame from its bytes; `path` is only kept in the frame.
/// With vertex and face counts both 0 nothing after them is read. Fails on a
/// wrong identifier; on a negative channel, vertex or face count; on vertices
/// whose channels give them no bytes; and on a file that ends before a text,
/// channel, vertex record or face it announces. Faces with a corner outside
/// the vertices are not held; `droppedFaces` counts them.
core::ReadResult<MdFrame> parseMd(std::span<const unsigned char> bytes, std::int32_t levelOfDetail,
                                  std::string path = {});

/// Number of 4-byte values `channel` holds in one vertex record.
std::uint32_t mdValuesPerVertex(const MdChannel &channel);

}  // namespace kestrano::mesh

// The mesh frame formats' rows of the format table: names and detection. Their
// readers fill in `read` (and the frame types join FrameValue) where they are
// written.
#include "core/byte_cursor.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/sequence_type.h"

namespace kestrano::sequence {

namespace {

bool probeMeshBin(std::span<const unsigned char> head) { return core::ByteCursor(head).u32() == kMeshBinMagic; }

}  // namespace

const FrameFormat kMeshBinFormat = {MeshBin, FrameFamily::Mesh, "mesh-bin", {"bin", ""}, "", probeMeshBin, nullptr, nullptr};
const FrameFormat kMeshLwoFormat = {MeshLwo, FrameFamily::Mesh, "mesh-lwo", {"lwo", ""}, "", nullptr, nullptr, nullptr};
const FrameFormat kMeshMdFormat = {MeshMd, FrameFamily::Mesh, "mesh-md", {"md", ""}, "", nullptr, nullptr, nullptr};

}  // namespace kestrano::sequence

// The mesh frame formats' rows of the format table: names and detection. Their
// readers fill in `read` (and the frame types join FrameValue) where they are
// written.
#include <new>

#include "core/byte_cursor.h"
#include "core/write_status.h"
#include "mesh_format/lwo_frame.h"
#include "mesh_format/md.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_formats.h"
#include "sequence/sequence_type.h"

namespace kestrano::sequence {

namespace {

// Mesh and particle frames share the "bin" extension, so frameFormatOfPath needs this magic number
// to tell the two apart.
bool probeMeshBin(std::span<const unsigned char> head) { return core::ByteCursor(head).u32() == kMeshBinMagic; }

// Object files are read whole: the level of detail does not apply to them.
core::ReadResult<FrameValue> readObjectFrame(const std::string &path, std::int32_t) {
    core::ReadResult<mesh::MeshFrame> frame = mesh::readLwoFrame(path);
    if (!frame)
        return frame.fault();
    // Stored as the same alternative as a mesh .bin frame, so the variant alone cannot tell them
    // apart; frameExtentFault checks the format's type code to choose the FORM size rule.
    return FrameValue(std::in_place_type<mesh::MeshFrame>, std::move(frame).value());
}

core::ReadFault writeMeshBinFrame(core::PendingFile &file, const FrameValue &frame) {
    // Null for particle and .md frames, which are refused before anything is written. A frame read
    // from an object file passes, being a MeshFrame too.
    const auto *mesh = std::get_if<mesh::MeshFrame>(&frame);
    if (!mesh)
        return core::ReadFault{core::ReadStatus::WriteFailed, 0, "mesh frame"};
    try {
        if (!mesh::writeMeshBin(*mesh, file))
            return core::ReadFault{core::ReadStatus::WriteFailed, 0, core::writeStatusText(file.status())};
    } catch (const std::bad_alloc &) {
        // Turns running out of memory into a fault value, as the table's write contract asks.
        return core::ReadFault{core::ReadStatus::OutOfMemory, 0, "mesh frame"};
    }
    return {};
}

}  // namespace

// The initialisers are positional and must follow FrameFormat's member order. The last null is
// readReusing; particleDemand and check keep their null defaults, so a check reads the frame
// whole.
const FrameFormat kMeshBinFormat = {MeshBin,
                                    FrameFamily::Mesh,
                                    "mesh-bin",
                                    {"bin", ""},
                                    "",
                                    probeMeshBin,
                                    readAsFrameValue<mesh::MeshFrame, mesh::readMeshBin>,
                                    writeMeshBinFrame,
                                    nullptr};
// With no probe, a path ending in "lwo" matches by extension alone, whatever the file holds.
const FrameFormat kMeshLwoFormat = {MeshLwo, FrameFamily::Mesh, "mesh-lwo", {"lwo", ""}, "",
                                    nullptr, readObjectFrame,   nullptr,    nullptr};
const FrameFormat kMeshMdFormat = {MeshMd,
                                   FrameFamily::Mesh,
                                   "mesh-md",
                                   {"md", ""},
                                   "",
                                   nullptr,
                                   readAsFrameValue<mesh::MdFrame, mesh::readMd>,
                                   nullptr,
                                   nullptr};

}  // namespace kestrano::sequence

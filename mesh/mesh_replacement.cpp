#include "mesh/mesh_replacement.h"

#include "core/file_bytes.h"

#include "host/content_path.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/scene_info.h"
#include "host/server_activation.h"
#include "mesh/frame_hand_over.h"
#include "mesh/mesh_import_instance.h"
#include "mesh/mesh_ring.h"
#include "mesh/surface_hand_over.h"
#include "mesh/surface_save.h"
#include "sequence/frame_file_type.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {

void MeshReplacementInstance::replace(KhObjectReplacementAccess &access) {
    if (!host::rendering())
        return;
    importer_ = findImporter(item_);
    if (importer_ == nullptr)
        return;
    const MeshImportSettings &settings = importer_->settings();
    std::string surface;
    if (settings.CustomSurface) {
        surface = std::string(settings.SurfacePath.view());
    } else {
        surface = ownSurfaceFile(settings);
        saveObjectSurface(item_, host::resolveContentPath(surface), commands_);
    }
    newFileName_ = meshFramePath(settings.sequence, access.newFrame);
    // Only a regular file: a FIFO named like a frame would block the host.
    const bool opens = !newFileName_.empty() && core::fileOpensForReading(newFileName_);
    // Read before it is named: a host that fails to load it renders the last mesh.
    core::ReadResult<sequence::FrameValue> read = opens ? readMeshFrameFile(newFileName_, settings.sequence.Type)
                                                        : core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
    if (!read.ok() && read.fault().status != core::ReadStatus::DidNotOpen)
        importer_->noteDamaged(newFileName_, read.fault());
    SurfaceHandOver &handOver = surfaceHandOver();
    if (read.ok()) {
        // An object file is loaded by the host itself, so a hand-over for it
        // would wait for whatever mesh is loaded next.
        if (sequence::meshTypeOfPath(newFileName_) == sequence::MeshLwo) {
            handOver.consume();
        } else {
            handOver.offer(item_, host::resolveContentPath(surface));
            frameHandOver().offer(newFileName_, std::move(*read));
        }
        access.newFileName = newFileName_.c_str();
    } else {
        handOver.consume();
        commands_.issue("ReplaceWithNull %s", host::itemName(item_));
        newFileName_.clear();
        access.newFileName = nullptr;
    }
    access.force = 1;
}

}  // namespace kestrano::mesh

template struct kestrano::host::ServerActivation<kestrano::host::ObjectReplacementClass,
                                                 kestrano::mesh::MeshReplacementServer>;

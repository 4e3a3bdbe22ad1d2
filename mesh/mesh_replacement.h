#pragma once
// VX_MeshReplacement: while the host renders, names the frame file of its
// object's mesh importer for each frame.

#include <memory>
#include <string>

#include "host/frame_commands.h"
#include "host/server_classes.h"
#include "hostapi/handlers.h"

namespace kestrano::mesh {

class MeshImportInstance;

class MeshReplacementInstance {
public:
    explicit MeshReplacementInstance(KhItemId item) : item_(item) {}

    /// Only while rendering and only with an importer on the item: hands the
    /// importer's surface over, names the new frame's file with the frame read
    /// from it (or, for a missing or damaged frame, replaces the object by a
    /// null and names none; the importer is told of the damage) and forces the load.
    void replace(KhObjectReplacementAccess &access);

    KhItemId item() const { return item_; }
    const MeshImportInstance *importer() const { return importer_; }

private:
    KhItemId item_;
    MeshImportInstance *importer_ = nullptr;
    /// The name handed to the host, kept until the next evaluate.
    std::string newFileName_;
    host::FrameCommands commands_{"VX Mesh Replacement"};
};

struct MeshReplacementServer {
    using Instance = MeshReplacementInstance;
    static constexpr const char *kName = "VX_MeshReplacement";
    static constexpr const char *kUserName = "VX Mesh Replacement";
    static constexpr const char *kDescription = "VX Mesh Replacement";
    static constexpr const char *kOutOfMemory = "Could not allocate memory";

    static std::unique_ptr<Instance> create(KhItemId item) { return std::make_unique<Instance>(item); }
    // No settings: nothing is written or read.
    static void load(Instance &, const KhLoadState &) {}
    static void save(const Instance &, const KhSaveState &) {}
    static void replace(Instance &instance, KhObjectReplacementAccess &access) { instance.replace(access); }
};

}  // namespace kestrano::mesh

extern template struct kestrano::host::ServerActivation<kestrano::host::ObjectReplacementClass,
                                                        kestrano::mesh::MeshReplacementServer>;

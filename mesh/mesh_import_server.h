/*
 * Describes the mesh importer to the host adapter as a struct of static members only, passed as a
 * template argument to ServerActivation once for the displacement handler and once for its
 * interface. The struct keeps no state: create() hands out an instance, and the other functions
 * are given one to work on.
 */
#pragma once
// VX_MeshImport: the displacement handler that replaces its object frame by
// frame with a mesh sequence's frame files and blurs it along the speed map.

#include <memory>

#include "host/server_classes.h"
#include "hostapi/handlers.h"

namespace kestrano::mesh {

// A declaration is enough here, but code that destroys the pointer from create() needs the full
// class.
class MeshImportInstance;
class MeshImportPanel;

struct MeshImportServer {
    using Instance = MeshImportInstance;
    using Panel = MeshImportPanel;
    static constexpr const char *kName = "VX_MeshImport";
    static constexpr const char *kUserName = "VX Mesh Importer";
    static constexpr const char *kDescription = "VX Mesh Importer";
    static constexpr const char *kOutOfMemory = "Could not allocate memory";
    static constexpr unsigned int kFlags = KH_DISPLACE_WORLD;

    static std::unique_ptr<Instance> create(KhItemId item);
    static void copy(Instance &to, const Instance &from);
    static void load(Instance &instance, const KhLoadState &state);
    static void save(const Instance &instance, const KhSaveState &state);
    static void changeId(Instance &instance, const KhItemId *pairs);
    static const char *describe(Instance &instance);
    static int renderInit(Instance &instance, int mode);
    static void renderCleanup(Instance &instance);
    static void newTime(Instance &instance, int frame, double time);
    static void displace(Instance &instance, KhDisplacementAccess &access);
};

}  // namespace kestrano::mesh

// Including files do not instantiate this template themselves; one source file has to hold the
// explicit instantiation, or uses of it fail to link.
extern template struct kestrano::host::ServerActivation<kestrano::host::DisplacementHandlerClass,
                                                        kestrano::mesh::MeshImportServer>;
extern template struct kestrano::host::ServerActivation<kestrano::host::DisplacementInterfaceClass,
                                                        kestrano::mesh::MeshImportServer>;

#pragma once
// VX_MeshLoader: the object loader that builds mesh frames as host objects.

#include "host/server_classes.h"
#include "hostapi/object_import.h"

namespace kestrano::mesh {

struct MeshLoaderServer {
    static constexpr const char *kName = "VX_MeshLoader";
    static constexpr const char *kUserName = "VX Mesh Loader";
    static void load(KhObjectImport &record);
};

}  // namespace kestrano::mesh

extern template struct kestrano::host::ServerActivation<kestrano::host::ObjectLoaderClass,
                                                        kestrano::mesh::MeshLoaderServer>;

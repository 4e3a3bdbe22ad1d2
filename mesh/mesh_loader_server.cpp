/*
 * Connects the host's object-loader class to loadMeshObject and instantiates the activation
 * template that the header declares extern.
 */
#include "mesh/mesh_loader_server.h"

#include "host/server_activation.h"
#include "mesh/mesh_loader.h"

namespace kestrano::mesh {

void MeshLoaderServer::load(KhObjectImport &record) { loadMeshObject(record); }

}  // namespace kestrano::mesh

template struct kestrano::host::ServerActivation<kestrano::host::ObjectLoaderClass, kestrano::mesh::MeshLoaderServer>;

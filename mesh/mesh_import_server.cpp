/*
 * Passes the host's calls for the mesh importer on to the MeshImportInstance they concern and
 * keeps no state of its own. create hands out a new instance, and the other functions forward to a
 * method of the instance they are given.
 */
#include "mesh/mesh_import_server.h"

#include "host/server_activation.h"
#include "mesh/mesh_import_instance.h"
#include "mesh/mesh_import_panel.h"

namespace kestrano::mesh {

std::unique_ptr<MeshImportInstance> MeshImportServer::create(KhItemId item) { return MeshImportInstance::create(item); }
void MeshImportServer::copy(Instance &to, const Instance &from) { to.copyFrom(from); }
void MeshImportServer::load(Instance &instance, const KhLoadState &state) { instance.load(state); }
void MeshImportServer::save(const Instance &instance, const KhSaveState &state) { instance.save(state); }
void MeshImportServer::changeId(Instance &instance, const KhItemId *pairs) { instance.changeId(pairs); }
const char *MeshImportServer::describe(Instance &instance) { return instance.describe(); }
// The second argument is not used; the instance shows the host's current frame whatever its value.
int MeshImportServer::renderInit(Instance &instance, int) { return instance.renderInit(); }
void MeshImportServer::renderCleanup(Instance &instance) { instance.renderCleanup(); }
void MeshImportServer::newTime(Instance &instance, int frame, double time) { instance.newTime(frame, time); }
void MeshImportServer::displace(Instance &instance, KhDisplacementAccess &access) { instance.displace(access); }

}  // namespace kestrano::mesh

// The server is instantiated once for the handler class and once for the interface class, which
// puts both activations into this translation unit.
template struct kestrano::host::ServerActivation<kestrano::host::DisplacementHandlerClass,
                                                 kestrano::mesh::MeshImportServer>;
template struct kestrano::host::ServerActivation<kestrano::host::DisplacementInterfaceClass,
                                                 kestrano::mesh::MeshImportServer>;

// The composition root: the one place that names every subsystem's servers.
// A new server is one row here; its callbacks come from its class's template.

#include "module/server_table.h"

#include "host/server_classes.h"
#include "manager/manager_server.h"
#include "mesh/mesh_import_server.h"
#include "mesh/mesh_loader_server.h"
#include "mesh/mesh_replacement.h"
#include "particle_import/particle_import_server.h"
#include "particle_tools/attribute_info_server.h"
#include "particle_tools/particle_display_server.h"
#include "particle_tools/particle_node_server.h"
#include "sd/sd_anim_server.h"

namespace kestrano::module {
namespace {

using namespace host;
using manager::ManagerServer;
using mesh::MeshImportServer;
using mesh::MeshLoaderServer;
using mesh::MeshReplacementServer;
using particle_import::ParticleImportServer;
using particle_tools::AttributeInfoServer;
using particle_tools::ParticleDisplayServer;
using particle_tools::ParticleNodeServer;
using sd::SdAnimServer;

// Most servers take two rows, a handler and an interface class fed by the same server type; the
// layout generic, the object replacement and the object loader have one row each. A class may
// recur with different servers, as the displacement classes do, so a class alone does not identify
// a row. The all-null row must stay last, because the table is handed out without a count.
constexpr KhServerRecord kServers[] = {
    serverRow<MasterHandlerClass, ManagerServer>(),
    serverRow<MasterInterfaceClass, ManagerServer>(),
    serverRow<DisplacementHandlerClass, ParticleImportServer>(),
    serverRow<DisplacementInterfaceClass, ParticleImportServer>(),
    serverRow<CustomObjectHandlerClass, ParticleDisplayServer>(),
    serverRow<CustomObjectInterfaceClass, ParticleDisplayServer>(),
    serverRow<NodeHandlerClass, ParticleNodeServer>(),
    serverRow<NodeInterfaceClass, ParticleNodeServer>(),
    serverRow<LayoutGenericClass, AttributeInfoServer>(),
    serverRow<DisplacementHandlerClass, SdAnimServer>(),
    serverRow<DisplacementInterfaceClass, SdAnimServer>(),
    serverRow<DisplacementHandlerClass, MeshImportServer>(),
    serverRow<DisplacementInterfaceClass, MeshImportServer>(),
    serverRow<ObjectReplacementClass, MeshReplacementServer>(),
    serverRow<ObjectLoaderClass, MeshLoaderServer>(),
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The pointer stays valid for the module's lifetime. The table is a compile-time constant, so it
// is already complete when the module descriptor calls this during its own initialisation.
const KhServerRecord *serverTable() { return kServers; }

}  // namespace kestrano::module

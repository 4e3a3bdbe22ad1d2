/*
 * Passes the host's create, load, save, describe, event and open calls straight to a
 * ManagerInstance, which holds the state; nothing is kept here.
 */
#include "manager/manager_server.h"

#include "host/server_activation.h"
#include "manager/manager_instance.h"

namespace kestrano::manager {

// The item id goes unused: the instance is not told which item it belongs to.
std::unique_ptr<ManagerInstance> ManagerServer::create(KhItemId) { return ManagerInstance::create(); }
void ManagerServer::load(Instance &instance, const KhLoadState &state) { instance.load(state); }
void ManagerServer::save(const Instance &instance, const KhSaveState &state) { instance.save(state); }
const char *ManagerServer::describe(Instance &instance) { return instance.describe(); }
void ManagerServer::event(Instance &instance, const host::MasterEvent &event) { instance.event(event); }
void ManagerServer::openInterface(Instance &instance) { instance.openInterface(); }

}  // namespace kestrano::manager

// Pairs with the header's extern declarations; without these, code relying on them could fail to
// link.
template struct kestrano::host::ServerActivation<kestrano::host::MasterHandlerClass, kestrano::manager::ManagerServer>;
template struct kestrano::host::ServerActivation<kestrano::host::MasterInterfaceClass,
                                                 kestrano::manager::ManagerServer>;

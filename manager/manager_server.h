/*
 * Describes the manager to the host's activation templates: a stateless struct gives the names,
 * flags and type as constants and the callbacks as static functions, and the two ServerActivation
 * specialisations take it as their argument.
 */
#pragma once
// RERevezuv: the plug-in manager's master handler and its interface.

#include <memory>

#include "host/master_event.h"
#include "host/server_classes.h"
#include "hostapi/master.h"

namespace kestrano::manager {

// A forward declaration suffices for these signatures, but code that destroys the returned pointer
// needs the full class.
class ManagerInstance;

struct ManagerServer {
    using Instance = ManagerInstance;
    static constexpr const char *kName = "RERevezuv";
    static constexpr const char *kUserName = "Kestrano Manager";
    static constexpr const char *kDescription = "Kestrano Plug-in Manager";
    static constexpr const char *kOutOfMemory = "Couldn't allocate memory!";
    static constexpr unsigned int kFlags = 2;
    static constexpr int kType = 0;

    static std::unique_ptr<Instance> create(KhItemId item);
    static void load(Instance &instance, const KhLoadState &state);
    static void save(const Instance &instance, const KhSaveState &state);
    static const char *describe(Instance &instance);
    static void event(Instance &instance, const host::MasterEvent &event);
    static void openInterface(Instance &instance);
};

}  // namespace kestrano::manager

// Keeps including files from instantiating the activation themselves; manager_server.cpp holds the
// definitions.
extern template struct kestrano::host::ServerActivation<kestrano::host::MasterHandlerClass,
                                                        kestrano::manager::ManagerServer>;
extern template struct kestrano::host::ServerActivation<kestrano::host::MasterInterfaceClass,
                                                        kestrano::manager::ManagerServer>;

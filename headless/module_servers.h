// The loaded modules and the activation of their servers.
#ifndef KESTRANO_HEADLESS_MODULE_SERVERS_H
#define KESTRANO_HEADLESS_MODULE_SERVERS_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/callback_records.h"
#include "headless/module_library.h"
#include "hostapi/module.h"

namespace kestrano::headless {

/// activate() result when no loaded module has a server of that class and name.
inline constexpr int kActivateNotFound = -1;

struct ActivationLogEntry {
    std::string className;
    std::string name;
    int version = 0;
    int result = kActivateNotFound;
};

/// The modules a host has loaded, in load order, and every activation of
/// their servers, logged.
class ModuleServers {
public:
    /// `global`: the global function activations get.
    explicit ModuleServers(KhGlobalFunc global);
    ModuleServers(const ModuleServers &) = delete;
    ModuleServers &operator=(const ModuleServers &) = delete;

    /// Loads and starts a module; throws HostError when it cannot (see ModuleLibrary).
    ModuleLibrary &load(const std::string &path);
    const std::vector<std::unique_ptr<ModuleLibrary>> &modules() const { return modules_; }
    /// Shuts down and closes every module, last loaded first. Whatever holds
    /// the modules' callbacks must be gone first.
    void unloadAll();

    /// Whether a loaded module has a server of that class and name.
    bool has(const std::string &className, const std::string &name) const;

    /// Activates the server of that class and name (first loaded module that
    /// has one) with `version` offered, the global function, the local record
    /// the class's row makes (see HandlerClass) and no server data. Returns
    /// the module's result (KH_ACTIVATE_OK, _BAD_VERSION, _BAD_GLOBAL, _BAD_LOCAL) or
    /// kActivateNotFound. Throws HostError for a server a module has whose
    /// class gets no record from this host yet.
    int activate(const std::string &className, const std::string &name, int version);
    /// The same with a local record the caller supplies (borrowed; it must stay
    /// valid as long as the module may use it).
    int activate(const std::string &className, const std::string &name, int version, void *local);
    const std::vector<ActivationLogEntry> &activations() const { return activations_; }
    /// The interface version this host offers for a class, 0 for an unknown class.
    static int offeredVersion(std::string_view className);

    /// Where the local records of activations are kept.
    CallbackRecords &records() { return records_; }

    /// The server table of every loaded module: `class name 0xCODE="tag text"...` per row.
    std::string print() const;

private:
    KhGlobalFunc global_;
    std::vector<std::unique_ptr<ModuleLibrary>> modules_;
    std::vector<ActivationLogEntry> activations_;
    CallbackRecords records_;
};

}  // namespace kestrano::headless

#endif

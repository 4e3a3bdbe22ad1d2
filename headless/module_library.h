// A plug-in module loaded by path: its descriptor, startup token and server table.
#ifndef KESTRANO_HEADLESS_MODULE_LIBRARY_H
#define KESTRANO_HEADLESS_MODULE_LIBRARY_H

#include <string>
#include <vector>

#include "headless/shared_library.h"
#include "hostapi/module.h"

namespace kestrano::headless {

/// One row of a module's server table, copied out of the module.
struct ServerEntry {
    std::string className;
    std::string name;
    /// Texts of the row's tags, in order, with their codes.
    std::vector<std::pair<unsigned int, std::string>> tags;
    KhActivateFunc activate = nullptr;
};

/// Loads a module file, checks its descriptor and starts it. The module stays
/// started until unload() or destruction, which call shutdown and then close
/// the library.
class ModuleLibrary {
public:
    /// Loads and starts the module at `path`. Throws HostError when the file
    /// does not load, has no descriptor, carries another sync code or
    /// descriptor version, or its startup refuses (returns NULL).
    explicit ModuleLibrary(const std::string &path);
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;
    ~ModuleLibrary();

    const std::string &path() const { return path_; }
    const std::vector<ServerEntry> &servers() const { return servers_; }
    /// The row of that class and name, or nullptr.
    const ServerEntry *findServer(const std::string &className, const std::string &name) const;
    /// The descriptor's machine identifier.
    unsigned int machineId() const { return machineId_; }

    /// Calls shutdown with the startup token and closes the library; safe twice.
    void unload();
    bool loaded() const { return library_.isOpen(); }

private:
    std::string path_;
    SharedLibrary library_;
    const KhModuleDescriptor *descriptor_ = nullptr;
    void *token_ = nullptr;
    unsigned int machineId_ = 0;
    std::vector<ServerEntry> servers_;
};

}  // namespace kestrano::headless

#endif

#include "headless/module_servers.h"

#include <cstdio>

#include "headless/handler_classes.h"
#include "headless/host_error.h"

namespace kestrano::headless {

ModuleServers::ModuleServers(KhGlobalFunc global) : global_(global) {}

ModuleLibrary &ModuleServers::load(const std::string &path) {
    // When the constructor throws, nothing has been added. The returned reference survives later
    // loads, because the vector moves only the owning pointers.
    modules_.push_back(std::make_unique<ModuleLibrary>(path));
    return *modules_.back();
}

void ModuleServers::unloadAll() {
    while (!modules_.empty()) {
        modules_.back()->unload();
        modules_.pop_back();
    }
}

bool ModuleServers::has(const std::string &className, const std::string &name) const {
    for (const auto &module : modules_)
        if (module->findServer(className, name))
            return true;
    return false;
}

int ModuleServers::offeredVersion(std::string_view className) {
    const HandlerClass *row = findHandlerClass(className);
    return row ? row->offeredVersion : 0;
}

int ModuleServers::activate(const std::string &className, const std::string &name, int version) {
    const HandlerClass *row = findHandlerClass(className);
    if (row && row->newRecord)
        return activate(className, name, version, row->newRecord(records_));
    if (!has(className, name))
        return activate(className, name, version, nullptr);
    throw HostError("This host builds no callback record for class " + className + " yet.");
}

int ModuleServers::activate(const std::string &className, const std::string &name, int version, void *local) {
    ActivationLogEntry entry{className, name, version, kActivateNotFound};
    for (const auto &module : modules_) {
        const ServerEntry *server = module->findServer(className, name);
        if (server && server->activate) {
            entry.result = server->activate(version, global_, local, nullptr);
            // The first callable match ends the search even when it returns an error code; later
            // modules are not tried.
            break;
        }
    }
    activations_.push_back(entry);
    return entry.result;
}

std::string ModuleServers::print() const {
    std::string out;
    for (const auto &module : modules_)
        for (const ServerEntry &server : module->servers()) {
            out += server.className + " " + server.name;
            for (const auto &[code, text] : server.tags) {
                // The longest text is " 0x", eight hex digits, "=" and the terminator: 13
                // characters.
                char tag[16];
                std::snprintf(tag, sizeof tag, " 0x%x=", code);
                out += tag + ("\"" + text + "\"");
            }
            out += "\n";
        }
    return out;
}

}  // namespace kestrano::headless

#include "headless/module_library.h"

#include <cstdio>

#include "headless/host_error.h"

namespace kestrano::headless {

namespace {

// A server table without its closing row would run on forever; no module has this many.
constexpr int kMaxServerRows = 4096;
constexpr int kMaxTags = 256;

std::string hex(unsigned int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string &path) : path_(path) {
    std::string error;
    if (!library_.open(path, error))
        throw HostError("Cannot load module " + path + ": " + error);
    descriptor_ = static_cast<const KhModuleDescriptor *>(library_.symbol(KH_DESCRIPTOR_SYMBOL));
    if (!descriptor_) {
        library_.close();
        throw HostError("Module " + path + " exports no " KH_DESCRIPTOR_SYMBOL ".");
    }
    if (descriptor_->syncCode != KH_SYNC_CODE) {
        unsigned int code = descriptor_->syncCode;
        library_.close();
        throw HostError("Module " + path + " has sync code " + hex(code) + ", expected " + hex(KH_SYNC_CODE) + ".");
    }
    if (descriptor_->version != KH_DESCRIPTOR_VERSION) {
        unsigned int version = descriptor_->version;
        library_.close();
        throw HostError("Module " + path + " has descriptor version " + std::to_string(version) + ", expected " +
                        std::to_string(KH_DESCRIPTOR_VERSION) + ".");
    }
    machineId_ = descriptor_->machineId;

    if (const KhServerRecord *row = descriptor_->servers) {
        for (int i = 0; i < kMaxServerRows && row[i].className; ++i) {
            ServerEntry entry;
            entry.className = row[i].className;
            entry.name = row[i].name ? row[i].name : "";
            entry.activate = row[i].activate;
            for (int t = 0; row[i].tags && t < kMaxTags && row[i].tags[t].text != nullptr; ++t)
                entry.tags.emplace_back(row[i].tags[t].code, row[i].tags[t].text);
            servers_.push_back(std::move(entry));
        }
    }

    token_ = descriptor_->startup ? descriptor_->startup() : nullptr;
    if (!token_) {
        library_.close();
        throw HostError("Module " + path + " refused to start (startup gave no token).");
    }
}

ModuleLibrary::~ModuleLibrary() { unload(); }

const ServerEntry *ModuleLibrary::findServer(const std::string &className, const std::string &name) const {
    for (const ServerEntry &entry : servers_)
        if (entry.className == className && entry.name == name)
            return &entry;
    return nullptr;
}

void ModuleLibrary::unload() {
    if (!library_.isOpen())
        return;
    // Must run before close(), since the shutdown code itself lies in the library.
    if (descriptor_->shutdown)
        descriptor_->shutdown(token_);
    token_ = nullptr;
    descriptor_ = nullptr;
    // ModuleServers::activate() passes over entries whose pointer is null.
    for (ServerEntry &entry : servers_)
        entry.activate = nullptr;
    library_.close();
}

}  // namespace kestrano::headless

/*
 * Keeps the scene's master handler instances: makes them from module servers, opens their panels,
 * passes scene events to them and destroys them. Each entry pairs a live instance with the
 * callback record its activation filled. Those callbacks, and activation itself, may change the
 * list while a method is still at work, so entries are found again by serial afterwards, or taken
 * off the list before their destroy callback runs. A failed add, edit or remove notes its reason
 * on the running command and returns KH_COMMAND_FAILED.
 */
#include "headless/master_handlers.h"

#include <algorithm>
#include <utility>

#include "headless/handler_classes.h"
#include "hostapi/services.h"

namespace kestrano::headless {

MasterHandlers::MasterHandlers(ModuleServers &servers, CommandRunner &commands, MessageLog &messages,
                               std::uint64_t &serials)
    : servers_(servers), commands_(commands), messages_(messages), serials_(serials) {}

int MasterHandlers::add(const std::string &name, std::uint64_t *made) {
    if (!servers_.has(KH_CLASS_MASTER_HANDLER, name)) {
        commands_.note("no loaded module has the server " KH_CLASS_MASTER_HANDLER " " + name);
        return KH_COMMAND_FAILED;
    }
    KhMasterHandler &record = newHandlerRecord<KhMasterHandler>(servers_.records());
    int activated = servers_.activate(KH_CLASS_MASTER_HANDLER, name,
                                      ModuleServers::offeredVersion(KH_CLASS_MASTER_HANDLER), &record);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return KH_COMMAND_FAILED;
    }
    if (!record.inst->create) {
        commands_.note("the server filled no create callback");
        return KH_COMMAND_FAILED;
    }
    const char *error = nullptr;
    KhInstance instance = record.inst->create(record.inst->priv, nullptr, &error);
    if (!instance) {
        // A null and an empty error text are treated alike: both give the general "made no
        // instance" message, so the log never gets a blank error.
        std::string text = error ? error : "";
        messages_.add(MessageKind::Error,
                      text.empty() ? ("The server " + name + " made no instance.").c_str() : text.c_str(), nullptr);
        commands_.note("create failed");
        return KH_COMMAND_FAILED;
    }
    // The serial is taken only once create has succeeded, so a failed attempt uses up no number.
    // The counter only goes up, so removing a master never frees its serial for another.
    MasterServer server{name, serials_++, instance, record};
    if (made)
        *made = server.serial;
    masters_.push_back(std::move(server));
    return KH_COMMAND_OK;
}

int MasterHandlers::edit(int index) {
    // Indexes count from 1: with two masters, 2 picks masters_[1], while 0 and 3 are refused.
    if (index < 1 || index > static_cast<int>(masters_.size())) {
        commands_.note("there is no master handler " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    MasterServer &server = masters_[static_cast<std::size_t>(index - 1)];
    if (!servers_.has(KH_CLASS_MASTER_INTERFACE, server.name)) {
        commands_.note("no loaded module has the server " KH_CLASS_MASTER_INTERFACE " " + server.name);
        return KH_COMMAND_FAILED;
    }
    // Copied before activation, because `server` refers into the vector and may dangle once a
    // master is added or removed.
    const std::uint64_t serial = server.serial;
    KhInterface &local = servers_.records().keep(KhInterface{server.instance, nullptr, nullptr, nullptr});
    int activated = servers_.activate(KH_CLASS_MASTER_INTERFACE, server.name,
                                      ModuleServers::offeredVersion(KH_CLASS_MASTER_INTERFACE), &local);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return KH_COMMAND_FAILED;
    }
    // Activation may have changed the masters; ask the instance only while it lives.
    MasterServer *edited = find(serial);
    if (!edited || !edited->instance) {
        commands_.note("the master went away while its interface was activated");
        return KH_COMMAND_FAILED;
    }
    // An interface without an options function counts as success; there is just nothing to open.
    if (!local.options)
        return KH_COMMAND_OK;
    if (const char *error = local.options(edited->instance)) {
        messages_.add(MessageKind::Error, error, nullptr);
        commands_.note("the interface's options failed");
        return KH_COMMAND_FAILED;
    }
    return KH_COMMAND_OK;
}

int MasterHandlers::remove(int index) {
    if (index < 1 || index > static_cast<int>(masters_.size())) {
        commands_.note("there is no master handler " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    // The entry is copied and erased first, so a destroy callback that reaches back into this list
    // no longer finds the dying instance.
    MasterServer removed = masters_[static_cast<std::size_t>(index - 1)];
    masters_.erase(masters_.begin() + (index - 1));
    if (removed.instance && removed.funcs.inst && removed.funcs.inst->destroy)
        removed.funcs.inst->destroy(removed.instance);
    return KH_COMMAND_OK;
}

void MasterHandlers::destroyAll() {
    // Emptying masters_ before the first destroy call keeps the loop on its own list, whatever the
    // callbacks do to the member.
    std::vector<MasterServer> removed = std::exchange(masters_, {});
    for (MasterServer &server : removed)
        if (server.instance && server.funcs.inst && server.funcs.inst->destroy)
            server.funcs.inst->destroy(server.instance);
}

// The pointer is good only until masters_ next changes; look it up again after calling into a
// server.
MasterServer *MasterHandlers::find(std::uint64_t serial) {
    auto found = std::find_if(masters_.begin(), masters_.end(),
                              [serial](const MasterServer &server) { return server.serial == serial; });
    return found == masters_.end() ? nullptr : &*found;
}

void MasterHandlers::raise(const MasterEvent &event) {
    KhPluginChange change{event.serverClass, event.serverName, static_cast<unsigned int>(event.serverAction)};
    void *data =
        event.code == KH_MASTER_EVENT_SERVER_CHANGED ? static_cast<void *>(&change) : static_cast<void *>(event.item);
    const KhMasterAccess access = masterAccess(event.code, data);
    // Serials are gathered first and looked up one by one. With masters 4, 7 and 9, if 4 removes 7
    // during its call, 7 is skipped and 9 still hears the event; a master added meanwhile is not
    // in this round.
    std::vector<std::uint64_t> order;
    for (const MasterServer &server : masters_)
        order.push_back(server.serial);
    for (std::uint64_t serial : order) {
        MasterServer *server = find(serial);
        if (server && server->instance && server->funcs.event)
            server->funcs.event(server->instance, &access);
    }
}

std::string MasterHandlers::describe() const {
    std::string out;
    for (std::size_t i = 0; i < masters_.size(); ++i) {
        const MasterServer &server = masters_[i];
        const char *line = server.instance && server.funcs.inst && server.funcs.inst->describe
                               ? server.funcs.inst->describe(server.instance)
                               : nullptr;
        // The printed number is the one edit and remove take. A master without a describe line
        // still gets its row, with nothing after the colon.
        out += std::string(KH_CLASS_MASTER_HANDLER) + " " + std::to_string(i + 1) + " " + server.name + ": " +
               (line ? line : "") + "\n";
    }
    return out;
}

}  // namespace kestrano::headless

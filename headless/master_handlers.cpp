/*
 * Keeps the list of live master instances and drives them through the callbacks their modules fill
 * in. Adding a master activates its server on a kept record, creates an instance and stores a copy
 * of the record beside it; events, descriptions and destruction then go through that copy.
 * Commands address masters by position from 1, but an event goes round by serial, because
 * positions shift when a handler adds or removes masters. A failing command leaves its reason as a
 * note before it returns.
 */
#include "headless/master_handlers.h"

#include <algorithm>
#include <utility>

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
    // The record lives with the servers' records and not on this stack frame, so the pointer given
    // to the module does not end with this call.
    KhMasterHandler &record = servers_.records().keep(KhMasterHandler{});
    int activated = servers_.activate(KH_CLASS_MASTER_HANDLER, name,
                                      ModuleServers::offeredVersion(KH_CLASS_MASTER_HANDLER), &record);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return KH_COMMAND_FAILED;
    }
    if (!record.instance.create) {
        commands_.note("the server filled no create callback");
        return KH_COMMAND_FAILED;
    }
    const char *error = nullptr;
    // error starts as null because a create callback may fail without setting it; the text below
    // then names the server instead.
    KhInstance instance = record.instance.create(nullptr, KH_NO_ITEM, &error);
    if (!instance) {
        std::string text = error ? error : "";
        messages_.add(MessageKind::Error,
                      text.empty() ? ("The server " + name + " made no instance.").c_str() : text.c_str(), nullptr);
        commands_.note("create failed");
        return KH_COMMAND_FAILED;
    }
    // The record is copied as it stands after create, so later changes to the kept one do not
    // reach this entry. The serial is taken only here, so a failed add uses up no number.
    MasterServer server{name, serials_++, instance, record};
    if (made)
        *made = server.serial;
    masters_.push_back(std::move(server));
    return KH_COMMAND_OK;
}

int MasterHandlers::edit(int index) {
    // Rejects 0 and negative numbers before index - 1 is cast to an unsigned type.
    if (index < 1 || index > static_cast<int>(masters_.size())) {
        commands_.note("there is no master handler " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    MasterServer &server = masters_[static_cast<std::size_t>(index - 1)];
    // The interface is looked up under the handler's own name, so a module has to register both
    // classes with the same name.
    if (!servers_.has(KH_CLASS_MASTER_INTERFACE, server.name)) {
        commands_.note("no loaded module has the server " KH_CLASS_MASTER_INTERFACE " " + server.name);
        return KH_COMMAND_FAILED;
    }
    KhMasterInterface &local = servers_.records().keep(KhMasterInterface{server.instance});
    int activated = servers_.activate(KH_CLASS_MASTER_INTERFACE, server.name,
                                      ModuleServers::offeredVersion(KH_CLASS_MASTER_INTERFACE), &local);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return KH_COMMAND_FAILED;
    }
    return KH_COMMAND_OK;
}

int MasterHandlers::remove(int index) {
    if (index < 1 || index > static_cast<int>(masters_.size())) {
        commands_.note("there is no master handler " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    // The entry is copied and erased before destroy runs, so a callback that comes back to this
    // list no longer finds the dying master, and the copy still holds the function to call.
    MasterServer removed = masters_[static_cast<std::size_t>(index - 1)];
    masters_.erase(masters_.begin() + (index - 1));
    if (removed.instance && removed.funcs.instance.destroy)
        removed.funcs.instance.destroy(removed.instance);
    return KH_COMMAND_OK;
}

void MasterHandlers::destroyAll() {
    // Empties the member first for the same reason; the loop walks a local list that callbacks
    // cannot change.
    std::vector<MasterServer> removed = std::exchange(masters_, {});
    for (MasterServer &server : removed)
        if (server.instance && server.funcs.instance.destroy)
            server.funcs.instance.destroy(server.instance);
}

MasterServer *MasterHandlers::find(std::uint64_t serial) {
    auto found = std::find_if(masters_.begin(), masters_.end(),
                              [serial](const MasterServer &server) { return server.serial == serial; });
    // Points into the vector, so it holds only until the next add or remove.
    return found == masters_.end() ? nullptr : &*found;
}

void MasterHandlers::raise(const KhMasterEvent &event) {
    // Fixes who is to hear this event. With serials 3, 4 and 5, if 3's handler removes 4, the
    // lookup of 4 gives null and 5 still hears it; a master added meanwhile is not in this round.
    std::vector<std::uint64_t> order;
    for (const MasterServer &server : masters_)
        order.push_back(server.serial);
    for (std::uint64_t serial : order) {
        // Looked up anew on each turn, since the previous handler may have moved the vector's
        // storage.
        MasterServer *server = find(serial);
        if (server && server->instance && server->funcs.event)
            server->funcs.event(server->instance, &event);
    }
}

std::string MasterHandlers::describe() const {
    std::string out;
    for (std::size_t i = 0; i < masters_.size(); ++i) {
        const MasterServer &server = masters_[i];
        // A missing callback or a null line still yields the entry with an empty description, so
        // the numbers keep matching those edit and remove take.
        const char *line = server.instance && server.funcs.instance.describe
                               ? server.funcs.instance.describe(server.instance)
                               : nullptr;
        out += std::string(KH_CLASS_MASTER_HANDLER) + " " + std::to_string(i + 1) + " " + server.name + ": " +
               (line ? line : "") + "\n";
    }
    return out;
}

}  // namespace kestrano::headless

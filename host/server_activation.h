#pragma once
// The one activation template: version check, host services, then the
// record of the server's class filled from the server's traits (see
// host/handler_callbacks.h for handlers). Included only by the file that
// instantiates a server's activations:
//
//   template struct host::ServerActivation<host::DisplacementHandlerClass, MyServer>;

#include <memory>

#include "host/activation.h"
#include "host/handler_callbacks.h"
#include "host/server_classes.h"

namespace kestrano::host {

template <typename Server>
void fillRecord(KhMasterHandler *record) {
    if (record == nullptr)
        return;
    using C = HandlerCallbacks<Server>;
    record->instance = {C::template create<KhItemId>, C::destroy, C::copy, C::load, C::save, C::describe};
    record->item = {C::useItems, C::changeId};
    record->event = C::event;
    record->flags = C::flags;
    record->type = Server::kType;
}

/// The master interface: `Server::openInterface` shows the instance's panel.
template <typename Server>
void fillRecord(KhMasterInterface *ui) {
    if (ui == nullptr || ui->instance == nullptr)
        return;
    auto &instance = *static_cast<typename Server::Instance *>(ui->instance);
    guardedVoid(
        {Server::kName, "interface"}, [&] { Server::openInterface(instance); }, Server::kOutOfMemory);
}

template <typename Server>
void fillRecord(KhDisplacementHandler *record) {
    if (record == nullptr)
        return;
    using C = HandlerCallbacks<Server>;
    record->instance = {C::template create<KhItemId>, C::destroy, C::copy, C::load, C::save, C::describe};
    record->item = {C::useItems, C::changeId};
    record->render = {C::renderInit, C::renderCleanup, C::newTime};
    record->evaluate = C::displace;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhCustomObjectHandler *record) {
    if (record == nullptr)
        return;
    using C = HandlerCallbacks<Server>;
    record->instance = {C::template create<KhItemId>, C::destroy, C::copy, C::load, C::save, C::describe};
    record->item = {C::useItems, C::changeId};
    record->render = {C::renderInit, C::renderCleanup, C::newTime};
    record->evaluate = C::draw;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhNodeHandler *record) {
    if (record == nullptr)
        return;
    using C = HandlerCallbacks<Server>;
    // Nodes are made by the node create, never on an item.
    record->instance = {nullptr, C::destroy, C::copy, C::load, C::save, C::describe};
    record->item = {C::useItems, C::changeId};
    record->render = {C::renderInit, C::renderCleanup, C::newTime};
    record->create = C::template create<KhNode *>;
    record->evaluate = C::evaluate;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhObjectReplacementHandler *record) {
    if (record == nullptr)
        return;
    using C = HandlerCallbacks<Server>;
    record->instance = {C::template create<KhItemId>, C::destroy, C::copy, C::load, C::save, C::describe};
    record->item = {C::useItems, C::changeId};
    record->evaluate = C::replace;
}

/// Every interface: a new `Server::Panel` for the instance the host names,
/// handed to the host to open. The instance keeps owning its panel (a new one
/// replaces the old, so an instance has one at most). There is no options
/// requester and no command. False when the panel cannot be made: the host
/// then has nothing to open, and the instance is left without a panel, so the
/// next activation tries again. A record without an instance asks for nothing.
template <typename Server>
bool fillRecord(KhInterface *ui) {
    if (ui == nullptr || ui->instance == nullptr)
        return true;
    ui->panel = nullptr;
    ui->options = nullptr;
    ui->command = nullptr;
    auto &instance = *static_cast<typename Server::Instance *>(ui->instance);
    instance.setPanel(nullptr);
    std::unique_ptr<typename Server::Panel> panel = Server::Panel::create(instance);
    if (!panel)
        return false;
    ui->panel = panel->handle();
    instance.setPanel(std::move(panel));
    return true;
}

/// A layout command runs at activation: `Server::run`. Running out of memory
/// shows the server's text and still reports success to the host.
template <typename Server>
void fillRecord(KhGenericAccess *access) {
    guardedVoid(
        {Server::kName, "run"}, [&] { Server::run(access); }, Server::kOutOfMemory);
}

/// An object loader loads at activation: `Server::load`. Whatever escapes it
/// leaves the record failed rather than loaded.
template <typename Server>
void fillRecord(KhObjectImport *record) {
    if (record == nullptr)
        return;
    bool finished = false;
    guardedVoid({Server::kName, "load"}, [&] {
        Server::load(*record);
        finished = true;
    });
    if (!finished)
        record->result = KH_OBJECT_FAILED;
}

template <typename Class, typename Server>
int ServerActivation<Class, Server>::activate(int version, KhGlobalFunc global, void *local, void *) noexcept {
    return activateServer(
        version, Class::kVersion, global,
        [&] {
            if constexpr (requires { Server::activated(); })
                Server::activated();
            return fillRecord<Server>(static_cast<typename Class::Record *>(local));
        },
        Server::kName);
}

}  // namespace kestrano::host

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

/// The tables every handler record points at, filled through those pointers.
/// Only the functions are written: `priv` is the host's.
template <typename Server, typename Context>
void fillInstanceTable(KhInstanceFuncs &inst) {
    using C = HandlerCallbacks<Server>;
    inst.create = C::template create<Context>;
    inst.destroy = C::destroy;
    inst.copy = C::copy;
    inst.load = C::load;
    inst.save = C::save;
    inst.describe = C::describe;
}

template <typename Server>
void fillItemTable(KhItemFuncs &item) {
    using C = HandlerCallbacks<Server>;
    item.useItems = C::useItems;
    item.changeId = C::changeId;
    item.changeName = C::changeName;
}

template <typename Server>
void fillRenderTable(KhRenderFuncs &rend) {
    using C = HandlerCallbacks<Server>;
    rend.init = C::renderInit;
    rend.cleanup = C::renderCleanup;
    rend.newTime = C::newTime;
}

/// Whether the host gave what a class's record must have: the record, and
/// every table a handler record points at. Activation writes nothing into a
/// record that fails this.
inline bool hostGaveRecord(const void *record) { return record != nullptr; }
inline bool hostGaveRecord(const KhMasterHandler *r) {
    return r != nullptr && r->inst != nullptr && r->item != nullptr;
}
inline bool hostGaveRecord(const KhObjectReplacementHandler *r) {
    return r != nullptr && r->inst != nullptr && r->item != nullptr;
}
inline bool hostGaveRecord(const KhDisplacementHandler *r) {
    return r != nullptr && r->inst != nullptr && r->item != nullptr && r->rend != nullptr;
}
inline bool hostGaveRecord(const KhCustomObjectHandler *r) {
    return r != nullptr && r->inst != nullptr && r->item != nullptr && r->rend != nullptr;
}
inline bool hostGaveRecord(const KhNodeHandler *r) {
    return r != nullptr && r->inst != nullptr && r->item != nullptr && r->rend != nullptr;
}

template <typename Server>
void fillRecord(KhMasterHandler *record) {
    using C = HandlerCallbacks<Server>;
    fillInstanceTable<Server, KhItemId>(*record->inst);
    fillItemTable<Server>(*record->item);
    record->type = Server::kType;
    record->event = C::event;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhDisplacementHandler *record) {
    using C = HandlerCallbacks<Server>;
    fillInstanceTable<Server, KhItemId>(*record->inst);
    fillItemTable<Server>(*record->item);
    fillRenderTable<Server>(*record->rend);
    record->evaluate = C::displace;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhCustomObjectHandler *record) {
    using C = HandlerCallbacks<Server>;
    fillInstanceTable<Server, KhItemId>(*record->inst);
    fillItemTable<Server>(*record->item);
    fillRenderTable<Server>(*record->rend);
    record->evaluate = C::draw;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhNodeHandler *record) {
    using C = HandlerCallbacks<Server>;
    fillInstanceTable<Server, KhNode *>(*record->inst);
    fillItemTable<Server>(*record->item);
    fillRenderTable<Server>(*record->rend);
    record->evaluate = C::evaluate;
    record->customPreview = C::customPreview;
    record->glTextureEvaluate = nullptr;
    record->flags = C::flags;
}

template <typename Server>
void fillRecord(KhObjectReplacementHandler *record) {
    using C = HandlerCallbacks<Server>;
    fillInstanceTable<Server, KhItemId>(*record->inst);
    fillItemTable<Server>(*record->item);
    record->evaluate = C::replace;
}

/// The interface record of a class whose server has a form panel
/// (`Server::Panel`) or opens its own (`Server::openInterface`).
template <typename Server>
constexpr bool kHasFormPanel = requires {
    typename Server::Panel;
};

/// `options` of an interface that opens its own panel: the host calls it for
/// the instance the record named.
template <typename Server>
const char *openInterface(KhInstance instance) noexcept {
    if (instance != nullptr)
        guardedVoid(
            {Server::kName, "interface"},
            [&] { Server::openInterface(*static_cast<typename Server::Instance *>(instance)); }, Server::kOutOfMemory);
    return nullptr;
}

/// Every interface. One without a form panel hands the host `options`, which
/// opens the server's own panel. One with a form panel makes a new
/// `Server::Panel` for the instance the host names, handed to the host to
/// open. The instance keeps owning its panel (a new one replaces the old, so
/// an instance has one at most). There is no command. False when the panel
/// cannot be made: the host then has nothing to open,
/// and the instance is left without a panel, so the next activation tries
/// again. A record without an instance asks for nothing.
template <typename Server>
bool fillRecord(KhInterface *ui) {
    if (ui->instance == nullptr)
        return true;
    ui->panel = nullptr;
    ui->options = nullptr;
    ui->command = nullptr;
    if constexpr (!kHasFormPanel<Server>) {
        ui->options = openInterface<Server>;
        return true;
    } else {
        auto &instance = *static_cast<typename Server::Instance *>(ui->instance);
        instance.setPanel(nullptr);
        std::unique_ptr<typename Server::Panel> panel = Server::Panel::create(instance);
        if (!panel)
            return false;
        ui->panel = panel->handle();
        instance.setPanel(std::move(panel));
        return true;
    }
}

/// A layout command runs at activation: `Server::run` with the host's
/// functions. Running out of memory shows the server's text and still reports
/// success to the host.
template <typename Server>
void fillRecord(KhLayoutGeneric *generic) {
    guardedVoid(
        {Server::kName, "run"}, [&] { Server::run(*generic); }, Server::kOutOfMemory);
}

/// An object loader loads at activation: `Server::load`. Whatever escapes it
/// leaves the record failed rather than loaded; without a record the
/// activation fails.
template <typename Server>
bool fillRecord(KhObjectImport *record) {
    if (record == nullptr)
        return false;
    bool finished = false;
    guardedVoid({Server::kName, "load"}, [&] {
        Server::load(*record);
        finished = true;
    });
    if (!finished)
        record->result = KH_OBJECT_FAILED;
    return true;
}

template <typename Class, typename Server>
int ServerActivation<Class, Server>::activate(int version, KhGlobalFunc global, void *local, void *) noexcept {
    auto *record = static_cast<typename Class::Record *>(local);
    if (version != Class::kVersion)
        return KH_ACTIVATE_BAD_VERSION;
    // Refused as a missing service is: hosts treat 2 as "cannot run here".
    if (!hostGaveRecord(record))
        return KH_ACTIVATE_BAD_GLOBAL;
    return activateServer(
        version, Class::kVersion, global,
        [&] {
            if constexpr (requires { Server::activated(); })
                Server::activated();
            return fillRecord<Server>(record);
        },
        Server::kName);
}

}  // namespace kestrano::host

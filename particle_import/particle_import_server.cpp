#include "particle_import/particle_import_server.h"

#include <new>

#include "host/activation.h"
#include "host/interface_activation.h"
#include "host/callback_guard.h"
#include "hostapi/handlers.h"
#include "particle_import/particle_import_instance.h"
#include "particle_import/particle_import_panel.h"
#include "particle_system/particle_system_registry.h"

namespace kestrano::particle_import {
namespace {

ParticleImportInstance *self(KhInstance instance) { return static_cast<ParticleImportInstance *>(instance); }

KhInstance create(void *, KhItemId item, const char **error) noexcept {
    try {
        return ParticleImportInstance::create(item).release();
    } catch (const std::bad_alloc &) {
        // The host shows create's error text itself.
        if (error) *error = host::kOutOfMemory;
    } catch (...) {
        if (error) *error = host::kOutOfMemory;
    }
    return nullptr;
}

void destroy(KhInstance instance) noexcept {
    host::guardedVoid([&] { delete self(instance); });
}

const char *copy(KhInstance to, KhInstance from) noexcept {
    host::guardedVoid([&] { self(to)->copyFrom(*self(from)); });
    return nullptr;
}

const char *load(KhInstance instance, const KhLoadState *state) noexcept {
    host::guardedVoid([&] {
        if (state) self(instance)->load(*state);
    });
    return nullptr;
}

const char *save(KhInstance instance, const KhSaveState *state) noexcept {
    host::guardedVoid([&] {
        if (state) self(instance)->save(*state);
    });
    return nullptr;
}

const char *describe(KhInstance instance) noexcept {
    return host::guarded<const char *>("VX Particle Importer", [&] { return self(instance)->describe(); });
}

const KhItemId *useItems(KhInstance) noexcept {
    static const KhItemId none[] = {KH_NO_ITEM};
    return none;
}

void changeId(KhInstance, const KhItemId *) noexcept {}

int renderInit(KhInstance, int) noexcept { return 0; }
void renderCleanup(KhInstance) noexcept {}

int newTime(KhInstance instance, int frame, double time) noexcept {
    host::guardedVoid([&] { self(instance)->newTime(frame, time); });
    return 0;
}

void evaluate(KhInstance, KhDisplacementAccess *) noexcept {}

unsigned int flags(KhInstance) noexcept { return KH_DISPLACE_WORLD; }

}  // namespace

int activateParticleImportHandler(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateServer(version, kParticleImportHandlerVersion, global, [&] {
        particle_system::particleSystemRegistry();
        auto *handler = static_cast<KhDisplacementHandler *>(local);
        if (handler == nullptr) return;
        handler->instance = {create, destroy, copy, load, save, describe};
        handler->item = {useItems, changeId};
        handler->render = {renderInit, renderCleanup, newTime};
        handler->evaluate = evaluate;
        handler->flags = flags;
    });
}

int activateParticleImportInterface(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateInterfaceServer<ParticleImportInstance, ParticleImportPanel>(version, kParticleImportInterfaceVersion, global, local);
}

}  // namespace kestrano::particle_import

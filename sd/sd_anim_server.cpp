#include "sd/sd_anim_server.h"

#include "host/activation.h"
#include "host/callback_guard.h"
#include "host/interface_activation.h"
#include "hostapi/handlers.h"
#include "sd/sd_anim_instance.h"
#include "sd/sd_anim_panel.h"
#include "sd/sd_anim_registry.h"

namespace kestrano::sd {
namespace {

constexpr const char *kDescription = "VX SD Animation";

SdAnimInstance *self(KhInstance instance) { return static_cast<SdAnimInstance *>(instance); }

KhInstance create(void *, KhItemId item, const char **error) noexcept {
    try {
        return SdAnimInstance::create(item).release();
    } catch (...) {
        // The host shows create's error text itself.
        if (error) *error = host::kOutOfMemory;
    }
    return nullptr;
}

void destroy(KhInstance instance) noexcept {
    host::guardedVoid([&] { delete self(instance); });
}

// A copy keeps its create-time defaults.
const char *copy(KhInstance, KhInstance) noexcept { return nullptr; }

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

const char *describe(KhInstance) noexcept { return kDescription; }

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

void evaluate(KhInstance instance, KhDisplacementAccess *access) noexcept {
    host::guardedVoid([&] {
        if (access) self(instance)->displace(*access);
    });
}

unsigned int flags(KhInstance) noexcept { return KH_DISPLACE_WORLD; }

}  // namespace

int activateSdAnimHandler(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateServer(version, kSdAnimHandlerVersion, global, [&] {
        sdAnimRegistry();  // exists before the first instance, so it outlives them all
        auto *handler = static_cast<KhDisplacementHandler *>(local);
        if (handler == nullptr) return;
        handler->instance = {create, destroy, copy, load, save, describe};
        handler->item = {useItems, changeId};
        handler->render = {renderInit, renderCleanup, newTime};
        handler->evaluate = evaluate;
        handler->flags = flags;
    });
}

int activateSdAnimInterface(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateInterfaceServer<SdAnimInstance, SdAnimPanel>(version, kSdAnimInterfaceVersion, global, local);
}

}  // namespace kestrano::sd

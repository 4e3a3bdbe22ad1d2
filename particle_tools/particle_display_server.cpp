#include "particle_tools/particle_display_server.h"

#include <new>

#include "host/activation.h"
#include "host/interface_activation.h"
#include "host/callback_guard.h"
#include "host/host_commands.h"
#include "hostapi/custom_draw.h"
#include "hostapi/services.h"
#include "particle_tools/particle_display_block.h"
#include "particle_tools/particle_display_instance.h"
#include "particle_tools/particle_display_panel.h"

namespace kestrano::particle_tools {
namespace {

constexpr const char *kDescription = "VX Particle Display";
constexpr const char *kAlreadyAdded = "VX Particle Display plug-in already added!";
constexpr const char *kNoMemory = "Couldn't allocate memory!";

ParticleDisplayInstance *self(KhInstance instance) { return static_cast<ParticleDisplayInstance *>(instance); }

KhInstance create(void *, KhItemId item, const char **error) noexcept {
    try {
        // The host lists an instance on its item only after create returns:
        // any display found now is another one.
        if (host::serverIndexOnItem(item, KH_CLASS_CUSTOM_OBJECT_HANDLER, kParticleDisplayServerName) != 0) {
            if (error) *error = kAlreadyAdded;
            return nullptr;
        }
        return new ParticleDisplayInstance(item);
    } catch (...) {
        if (error) *error = kNoMemory;
    }
    return nullptr;
}

void destroy(KhInstance instance) noexcept {
    host::guardedVoid([&] { delete self(instance); });
}

// The destination keeps its own settings.
const char *copy(KhInstance, KhInstance) noexcept { return nullptr; }

const char *load(KhInstance instance, const KhLoadState *state) noexcept {
    host::guardedVoid([&] {
        if (state) loadParticleDisplayBlock(self(instance)->settings(), *state);
    });
    return nullptr;
}

const char *save(KhInstance instance, const KhSaveState *state) noexcept {
    host::guardedVoid([&] {
        if (state) saveParticleDisplayBlock(self(instance)->settings(), *state);
    });
    return nullptr;
}

const char *describe(KhInstance) noexcept { return kDescription; }

const KhItemId *useItems(KhInstance) noexcept { return nullptr; }
void changeId(KhInstance, const KhItemId *) noexcept {}
int renderInit(KhInstance, int) noexcept { return 0; }
void renderCleanup(KhInstance) noexcept {}
int newTime(KhInstance, int, double) noexcept { return 0; }

void evaluate(KhInstance instance, const KhCustomObjectAccess *access) noexcept {
    if (access == nullptr) return;
    host::guardedVoid([&] { self(instance)->draw(*access); });
}

unsigned int flags(KhInstance) noexcept { return 0; }

}  // namespace

int activateParticleDisplayHandler(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateServer(version, kParticleDisplayHandlerVersion, global, [&] {
        auto *handler = static_cast<KhCustomObjectHandler *>(local);
        if (handler == nullptr) return;
        handler->instance = {create, destroy, copy, load, save, describe};
        handler->item = {useItems, changeId};
        handler->render = {renderInit, renderCleanup, newTime};
        handler->evaluate = evaluate;
        handler->flags = flags;
    });
}

int activateParticleDisplayInterface(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateInterfaceServer<ParticleDisplayInstance, ParticleDisplayPanel>(version, kParticleDisplayInterfaceVersion, global, local);
}

}  // namespace kestrano::particle_tools

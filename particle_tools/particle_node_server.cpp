#include "particle_tools/particle_node_server.h"

#include <new>

#include "host/activation.h"
#include "host/interface_activation.h"
#include "host/callback_guard.h"
#include "hostapi/nodes.h"
#include "particle_tools/particle_node_block.h"
#include "particle_tools/particle_node_instance.h"
#include "particle_tools/particle_node_panel.h"

namespace kestrano::particle_tools {
namespace {

constexpr const char *kDescription = "VX ParticleInfo";
constexpr const char *kNoMemory = "Couldn't allocate memory for instance.";

ParticleNodeInstance *self(KhInstance instance) { return static_cast<ParticleNodeInstance *>(instance); }

KhInstance create(void *, KhNode *node, const char **error) noexcept {
    try {
        return ParticleNodeInstance::create(node).release();
    } catch (...) {
        if (error) *error = kNoMemory;
    }
    return nullptr;
}

void destroy(KhInstance instance) noexcept {
    host::guardedVoid([&] { delete self(instance); });
}

const char *copy(KhInstance, KhInstance) noexcept { return nullptr; }

const char *load(KhInstance instance, const KhLoadState *state) noexcept {
    host::guardedVoid([&] {
        if (!state) return;
        float epsilon = self(instance)->epsilon();
        loadParticleNodeBlock(epsilon, *state);
        self(instance)->setEpsilon(epsilon);
    });
    return nullptr;
}

const char *save(KhInstance instance, const KhSaveState *state) noexcept {
    host::guardedVoid([&] {
        if (state) saveParticleNodeBlock(self(instance)->epsilon(), *state);
    });
    return nullptr;
}

const char *describe(KhInstance) noexcept { return kDescription; }

const KhItemId *useItems(KhInstance) noexcept { return nullptr; }
void changeId(KhInstance, const KhItemId *) noexcept {}
int renderInit(KhInstance, int) noexcept { return 0; }
void renderCleanup(KhInstance) noexcept {}

int newTime(KhInstance instance, int, double) noexcept {
    host::guardedVoid([&] { self(instance)->newTime(); });
    return 0;
}

int evaluate(KhInstance instance, const KhShadingAccess *access, KhNodeOutput *output, void *value) noexcept {
    if (access == nullptr) return 0;
    return host::guarded(0, [&] { return self(instance)->evaluate(*access, output, value) ? 1 : 0; });
}

unsigned int flags(KhInstance) noexcept { return 0; }

}  // namespace

int activateParticleNodeHandler(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateServer(version, kParticleNodeHandlerVersion, global, [&] {
        auto *handler = static_cast<KhNodeHandler *>(local);
        if (handler == nullptr) return;
        // Nodes are made by the node create below, never on an item.
        handler->instance = {nullptr, destroy, copy, load, save, describe};
        handler->item = {useItems, changeId};
        handler->render = {renderInit, renderCleanup, newTime};
        handler->create = create;
        handler->evaluate = evaluate;
        handler->flags = flags;
    });
}

int activateParticleNodeInterface(int version, KhGlobalFunc global, void *local, void *) {
    return host::activateInterfaceServer<ParticleNodeInstance, ParticleNodePanel>(version, kParticleNodeInterfaceVersion, global, local);
}

}  // namespace kestrano::particle_tools

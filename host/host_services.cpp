#include "host/host_services.h"

#include <type_traits>

namespace kestrano::host {
namespace {

HostServices services;
bool acquired = false;

// The host returns an untyped pointer, so the slot's type decides the cast: each name must be
// paired with the slot of its own record type.
template <typename Record>
bool lookUp(KhGlobalFunc global, const char *name, const Record *&slot) {
    slot = static_cast<const Record *>(global(name, KH_GLOBAL_TRANSIENT));
    return slot != nullptr;
}

// Some services are a function of the host's, answered in place of a record.
template <typename Function>
requires std::is_function_v<std::remove_pointer_t<Function>>
bool lookUp(KhGlobalFunc global, const char *name, Function &slot) {
    slot = reinterpret_cast<Function>(global(name, KH_GLOBAL_TRANSIENT));
    return slot != nullptr;
}

bool lookUpAll(HostServices &s) {
    KhGlobalFunc g = s.global;
    const auto id = reinterpret_cast<std::uintptr_t>(g(KH_SERVICE_SYSTEM_ID, KH_GLOBAL_TRANSIENT));
    s.hostKind = static_cast<std::uint32_t>(id) & KH_SYSTEM_KIND_MASK;

    lookUp(g, KH_SERVICE_PROGRESS, s.progress);  // optional
    // Order matters: the services found before a missing one stay referenced.
    if (!lookUp(g, KH_SERVICE_RING, s.ring) || !lookUp(g, KH_SERVICE_SCENE_OBJECTS, s.sceneObjects) ||
        !lookUp(g, KH_SERVICE_SURFACES, s.surfaces) || !lookUp(g, KH_SERVICE_TEXTURES, s.textures) ||
        !lookUp(g, KH_SERVICE_IMAGES, s.images) || !lookUp(g, KH_SERVICE_MESSAGES, s.messages) ||
        !lookUp(g, KH_SERVICE_DIRECTORIES, s.directories) || !lookUp(g, KH_SERVICE_NODE_EDITOR, s.nodeEditor) ||
        !lookUp(g, KH_SERVICE_NODES, s.nodes) || !lookUp(g, KH_SERVICE_CHANNELS, s.channels) ||
        !lookUp(g, KH_SERVICE_NODE_INPUTS, s.nodeInputs) || !lookUp(g, KH_SERVICE_NODE_OUTPUTS, s.nodeOutputs) ||
        !lookUp(g, KH_SERVICE_ENVELOPES, s.envelopes) || !lookUp(g, KH_SERVICE_VPARMS, s.vparms))
        return false;

    const bool layout = s.hostKind == KH_HOST_LAYOUT;
    if (layout || s.hostKind == KH_HOST_MODELER) {
        if (!lookUp(g, KH_SERVICE_CLASSIC_PANELS, s.classicPanels) || !lookUp(g, KH_SERVICE_FORM_PANELS, s.formPanels))
            return false;
    }
    if (layout && !lookUp(g, KH_SERVICE_INTERFACE, s.interface))
        return false;
    if (!layout && s.hostKind != KH_HOST_SCREAMERNET)
        return true;

    return lookUp(g, KH_SERVICE_SCENE, s.scene) && lookUp(g, KH_SERVICE_TIME, s.time) &&
           lookUp(g, KH_SERVICE_CAMERAS, s.cameras) && lookUp(g, KH_SERVICE_ITEMS, s.items) &&
           lookUp(g, KH_SERVICE_OBJECTS, s.objects) && lookUp(g, KH_SERVICE_PARTICLES, s.particles) &&
           lookUp(g, KH_SERVICE_COMMANDS, s.commands) && lookUp(g, KH_SERVICE_BONES, s.bones);
}

}  // namespace

bool acquireHostServices(KhGlobalFunc global) {
    if (acquired)
        return true;
    if (global == nullptr)
        return false;
    // Clears what an earlier failed attempt left, since a lookup that stops halfway keeps the
    // slots it had filled.
    services = HostServices{};
    services.global = global;
    acquired = lookUpAll(services);
    return acquired;
}

const HostServices &hostServices() { return services; }

// Clearing the flag as well makes the next acquisition look everything up again; with the flag
// left set it would report success on an empty table.
void resetHostServices() {
    services = HostServices{};
    acquired = false;
}

}  // namespace kestrano::host

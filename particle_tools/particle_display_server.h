/*
 * Gathers, as static members of one struct, what the host layer's ServerActivation template is
 * given to publish a custom object: the instance and panel types, the names and messages, and the
 * functions that refuse, create, load, save and draw. The struct holds no state of its own; load,
 * save and draw work on the Instance handed to them.
 */
#pragma once
// VX_ParticleDisplay: the custom object that draws an item's particles in the
// viewports, and its interface.

#include <memory>

#include "host/server_classes.h"
#include "hostapi/custom_draw.h"

namespace kestrano::particle_tools {

class ParticleDisplayInstance;
class ParticleDisplayPanel;

struct ParticleDisplayServer {
    using Instance = ParticleDisplayInstance;
    using Panel = ParticleDisplayPanel;
    static constexpr const char *kName = "VX_ParticleDisplay";
    static constexpr const char *kUserName = "VX Particle Display";
    static constexpr const char *kDescription = "VX Particle Display";
    static constexpr const char *kOutOfMemory = "Couldn't allocate memory!";

    /// One display per item.
    static const char *refusal(KhItemId item);
    static std::unique_ptr<Instance> create(KhItemId item);
    static void load(Instance &instance, const KhLoadState &state);
    static void save(const Instance &instance, const KhSaveState &state);
    static void draw(const Instance &instance, const KhCustomObjectAccess &access);
};

}  // namespace kestrano::particle_tools

// These extern declarations stop including files from instantiating the templates implicitly, so
// one source file has to hold the matching explicit instantiations.
extern template struct kestrano::host::ServerActivation<kestrano::host::CustomObjectHandlerClass,
                                                        kestrano::particle_tools::ParticleDisplayServer>;
extern template struct kestrano::host::ServerActivation<kestrano::host::CustomObjectInterfaceClass,
                                                        kestrano::particle_tools::ParticleDisplayServer>;

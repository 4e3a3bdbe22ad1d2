/*
 * Describes the importer to the host's activation templates as a set of static names, flags and
 * callbacks, used for both the handler and its interface. No object of the struct is needed: state
 * lives in the instance that create returns and the other callbacks receive.
 */
#pragma once
// VX_ParticleImport: the displacement handler that fills a particle system
// from a frame-file sequence, and its interface.

#include <memory>

#include "host/server_classes.h"
#include "hostapi/handlers.h"

namespace kestrano::particle_import {

// Forward declarations are enough here, since the struct only names these types in aliases,
// references and a returned pointer.
class ParticleImportInstance;
class ParticleImportPanel;

struct ParticleImportServer {
    using Instance = ParticleImportInstance;
    using Panel = ParticleImportPanel;
    static constexpr const char *kName = "VX_ParticleImport";
    static constexpr const char *kUserName = "VX Particle Importer";
    static constexpr const char *kDescription = "VX Particle Importer";
    static constexpr const char *kOutOfMemory = "Could not allocate memory";
    static constexpr unsigned int kFlags = KH_DISPLACE_WORLD;

    static void activated();
    static std::unique_ptr<Instance> create(KhItemId item);
    static void copy(Instance &to, const Instance &from);
    static void load(Instance &instance, const KhLoadState &state);
    static void save(const Instance &instance, const KhSaveState &state);
    static const char *describe(Instance &instance);
    static void newTime(Instance &instance, int frame, double time);
};

}  // namespace kestrano::particle_import

// Keeps including code from instantiating the templates itself, so each activation is defined
// once.
extern template struct kestrano::host::ServerActivation<kestrano::host::DisplacementHandlerClass,
                                                        kestrano::particle_import::ParticleImportServer>;
extern template struct kestrano::host::ServerActivation<kestrano::host::DisplacementInterfaceClass,
                                                        kestrano::particle_import::ParticleImportServer>;

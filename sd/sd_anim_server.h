#pragma once
// VX_SDAnim: the displacement handler that moves an object as the same-named
// object of an SD file moves, and its interface.

#include <memory>

#include "host/server_classes.h"
#include "hostapi/handlers.h"

namespace kestrano::sd {

class SdAnimInstance;
class SdAnimPanel;

struct SdAnimServer {
    using Instance = SdAnimInstance;
    using Panel = SdAnimPanel;
    static constexpr const char *kName = "VX_SDAnim";
    static constexpr const char *kUserName = "VX SD Anim";
    static constexpr const char *kDescription = "VX SD Animation";
    static constexpr const char *kOutOfMemory = "Could not allocate memory";
    static constexpr unsigned int kFlags = KH_DISPLACE_WORLD;

    static void activated();
    static std::unique_ptr<Instance> create(KhItemId item);
    // No copy: a copy keeps its create-time defaults.
    static void load(Instance &instance, const KhLoadState &state);
    static void save(const Instance &instance, const KhSaveState &state);
    static const char *describe(Instance &instance);
    static void newTime(Instance &instance, int frame, double time);
    static void displace(Instance &instance, KhDisplacementAccess &access);
};

}  // namespace kestrano::sd

extern template struct kestrano::host::ServerActivation<kestrano::host::DisplacementHandlerClass,
                                                        kestrano::sd::SdAnimServer>;
extern template struct kestrano::host::ServerActivation<kestrano::host::DisplacementInterfaceClass,
                                                        kestrano::sd::SdAnimServer>;

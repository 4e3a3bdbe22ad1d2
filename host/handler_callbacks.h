#pragma once
// The C callbacks of every handler server, written once. `Server` is the
// server's traits struct:
//
//   using Instance = ...;                      the instance the host owns
//   static constexpr const char *kName;        the server name
//   static constexpr const char *kDescription; describe's line (and its text
//                                              when describe fails)
//   static constexpr const char *kOutOfMemory; create's error text
//   static std::unique_ptr<Instance> create(Context);   Context: KhItemId, KhNode *
//                                              (what the host passes as create's context)
//
// and, where the server has them (a missing one is the host's "nothing"):
//
//   static constexpr unsigned int kFlags;
//   static const char *refusal(Context);       a text when no instance may be made
//   static void copy(Instance &to, const Instance &from);
//   static void load(Instance &, const KhLoadState &);
//   static void save(const Instance &, const KhSaveState &);
//   static const char *describe(Instance &);
//   static void changeId(Instance &, const KhItemId *pairs);
//   static int renderInit(Instance &, int mode);   0 for success
//   static void renderCleanup(Instance &);
//   static void newTime(Instance &, int frame, double time);
//   static void displace(Instance &, KhDisplacementAccess &);
//   static void draw(const Instance &, const KhCustomObjectAccess &);
//   static bool evaluate(const Instance &, const KhNodalAccess &, KhNodeOutput *, void *value);
//   static void event(Instance &, const MasterEvent &);
//   static void replace(Instance &, KhObjectReplacementAccess &);
//
// Every body runs inside one guard that names its callback.

#include <memory>
#include <utility>

#include "host/callback_guard.h"
#include "host/master_event.h"
#include "hostapi/custom_draw.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/nodes.h"

namespace kestrano::host {

/// "No items": the closed empty list every handler hands the host.
inline constexpr KhItemId kNoItems[] = {KH_NO_ITEM};

/// Render init's error text when the server could not get ready.
inline constexpr const char *kRenderInitFailed = "The plug-in could not prepare the render.";

template <typename Server>
struct HandlerCallbacks {
    using Instance = typename Server::Instance;

    static Instance &self(KhInstance instance) { return *static_cast<Instance *>(instance); }
    static constexpr CallbackSite site(const char *callback) { return {Server::kName, callback}; }

    /// The host's create: `context` is what the class passes (see hostapi/handlers.h).
    template <typename Context>
    static KhInstance create(void *, void *rawContext, const char **error) noexcept {
        const Context context = static_cast<Context>(rawContext);
        const char *refused = nullptr;
        // No message box: the host shows create's error text itself.
        KhInstance made = guarded(
            site("create"), KhInstance{nullptr},
            [&]() -> KhInstance {
                if constexpr (requires { Server::refusal(context); }) {
                    refused = Server::refusal(context);
                    if (refused != nullptr)
                        return nullptr;
                }
                return Server::create(context).release();
            },
            nullptr);
        if (made == nullptr && error != nullptr)
            *error = refused != nullptr ? refused : Server::kOutOfMemory;
        return made;
    }

    static void destroy(KhInstance instance) noexcept {
        guardedVoid(site("destroy"), [&] { delete static_cast<Instance *>(instance); });
    }

    static const char *copy(KhInstance to, KhInstance from) noexcept {
        if constexpr (requires { Server::copy(self(to), std::as_const(self(from))); })
            guardedVoid(site("copy"), [&] { Server::copy(self(to), std::as_const(self(from))); });
        return nullptr;
    }

    static const char *load(KhInstance instance, const KhLoadState *state) noexcept {
        if (state != nullptr)
            guardedVoid(site("load"), [&] { Server::load(self(instance), *state); });
        return nullptr;
    }

    static const char *save(KhInstance instance, const KhSaveState *state) noexcept {
        if (state != nullptr)
            guardedVoid(site("save"), [&] { Server::save(std::as_const(self(instance)), *state); });
        return nullptr;
    }

    static const char *describe(KhInstance instance) noexcept {
        if constexpr (requires { Server::describe(self(instance)); })
            return guarded(site("describe"), Server::kDescription,
                           [&]() -> const char * { return Server::describe(self(instance)); });
        else
            return Server::kDescription;
    }

    static const KhItemId *useItems(KhInstance) noexcept { return kNoItems; }

    static void changeId(KhInstance instance, const KhItemId *pairs) noexcept {
        if constexpr (requires { Server::changeId(self(instance), pairs); })
            if (pairs != nullptr)
                guardedVoid(site("changeId"), [&] { Server::changeId(self(instance), pairs); });
    }

    /// Names no item: renaming never concerns these handlers.
    static void changeName(KhInstance, const KhNameChange *) noexcept {}

    /// `Server::renderInit` answers 0 when ready.
    static const char *renderInit(KhInstance instance, int mode) noexcept {
        if constexpr (requires { Server::renderInit(self(instance), mode); })
            return guarded(site("renderInit"), kRenderInitFailed, [&]() -> const char * {
                return Server::renderInit(self(instance), mode) == 0 ? nullptr : kRenderInitFailed;
            });
        else
            return nullptr;
    }

    static void renderCleanup(KhInstance instance) noexcept {
        if constexpr (requires { Server::renderCleanup(self(instance)); })
            guardedVoid(site("renderCleanup"), [&] { Server::renderCleanup(self(instance)); });
    }

    /// Always reports success: a frame that could not be shown is not the host's failure.
    static const char *newTime(KhInstance instance, int frame, double time) noexcept {
        if constexpr (requires { Server::newTime(self(instance), frame, time); })
            guardedVoid(site("newTime"), [&] { Server::newTime(self(instance), frame, time); });
        return nullptr;
    }

    static unsigned int flags(KhInstance) noexcept {
        if constexpr (requires { Server::kFlags; })
            return Server::kFlags;
        else
            return 0;
    }

    // The evaluate callback of each handler class.

    static void displace(KhInstance instance, KhDisplacementAccess *access) noexcept {
        if constexpr (requires { Server::displace(self(instance), *access); })
            if (access != nullptr)
                guardedVoid(site("evaluate"), [&] { Server::displace(self(instance), *access); });
    }

    static void draw(KhInstance instance, const KhCustomObjectAccess *access) noexcept {
        if (access != nullptr)
            guardedVoid(site("evaluate"), [&] { Server::draw(std::as_const(self(instance)), *access); });
    }

    static void replace(KhInstance instance, KhObjectReplacementAccess *access) noexcept {
        if (access != nullptr)
            guardedVoid(site("evaluate"), [&] { Server::replace(self(instance), *access); });
    }

    /// Always 0: the host has nothing to do with a master's trouble.
    static double event(KhInstance instance, const KhMasterAccess *access) noexcept {
        if constexpr (requires { Server::event(self(instance), MasterEvent{}); })
            if (access != nullptr)
                guardedVoid(site("event"), [&] { Server::event(self(instance), masterEvent(*access)); });
        return 0.0;
    }

    /// Nodes of this module show no preview of their own.
    static void customPreview(KhInstance, int, int) noexcept {}

    /// The host learns of a value only through the output's setValue.
    static void evaluate(KhInstance instance, const KhNodalAccess *access, KhNodeOutput *output, void *value) noexcept {
        if (access != nullptr)
            guardedVoid(site("evaluate"),
                        [&] { Server::evaluate(std::as_const(self(instance)), *access, output, value); });
    }
};

}  // namespace kestrano::host

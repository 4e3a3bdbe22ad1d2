#pragma once
// The host's server classes, each with the one version it accepts and the
// record its activation fills, and the rows of a module's server table.
//
// A server is a small traits struct in its own subsystem (its name, texts,
// instance and panel types, and the hooks it has); every C callback the host
// calls is made for it by the one template per class in
// host/server_activation.h, instantiated in the server's own source file.

#include "hostapi/custom_draw.h"
#include "hostapi/generic.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/module.h"
#include "hostapi/nodes.h"
#include "hostapi/object_import.h"
#include "hostapi/services.h"

namespace kestrano::host {

/// One instance per scene, told of the scene's events.
struct MasterHandlerClass {
    static constexpr const char *kName = KH_CLASS_MASTER_HANDLER;
    static constexpr int kVersion = 4;
    using Record = KhMasterHandler;
};

/// Hands the host an options function that opens the master's own classic panel.
struct MasterInterfaceClass {
    static constexpr const char *kName = KH_CLASS_MASTER_INTERFACE;
    static constexpr int kVersion = 4;
    using Record = KhInterface;
};

struct DisplacementHandlerClass {
    static constexpr const char *kName = KH_CLASS_DISPLACEMENT_HANDLER;
    static constexpr int kVersion = 5;
    using Record = KhDisplacementHandler;
};

struct DisplacementInterfaceClass {
    static constexpr const char *kName = KH_CLASS_DISPLACEMENT_INTERFACE;
    static constexpr int kVersion = 4;
    using Record = KhInterface;
};

struct CustomObjectHandlerClass {
    static constexpr const char *kName = KH_CLASS_CUSTOM_OBJECT_HANDLER;
    static constexpr int kVersion = 5;
    using Record = KhCustomObjectHandler;
};

struct CustomObjectInterfaceClass {
    static constexpr const char *kName = KH_CLASS_CUSTOM_OBJECT_INTERFACE;
    static constexpr int kVersion = 4;
    using Record = KhInterface;
};

struct NodeHandlerClass {
    static constexpr const char *kName = KH_CLASS_NODE_HANDLER;
    static constexpr int kVersion = 3;
    using Record = KhNodeHandler;
};

struct NodeInterfaceClass {
    static constexpr const char *kName = KH_CLASS_NODE_INTERFACE;
    static constexpr int kVersion = 4;
    using Record = KhInterface;
};

/// A command run from the host's menus: its work happens at activation.
struct LayoutGenericClass {
    static constexpr const char *kName = KH_CLASS_LAYOUT_GENERIC;
    static constexpr int kVersion = 5;
    using Record = KhLayoutGeneric;
};

struct ObjectReplacementClass {
    static constexpr const char *kName = KH_CLASS_OBJECT_REPLACEMENT;
    static constexpr int kVersion = 4;
    using Record = KhObjectReplacementHandler;
};

/// A loader of object files the host cannot read: its work happens at
/// activation, on the object-import record.
struct ObjectLoaderClass {
    static constexpr const char *kName = KH_CLASS_OBJECT_LOADER;
    static constexpr int kVersion = 3;
    using Record = KhObjectImport;
};

/// The activation of `Server` as a server of `Class`. Defined once for all in
/// host/server_activation.h; each server's source file instantiates it.
template <typename Class, typename Server>
struct ServerActivation {
    static int activate(int version, KhGlobalFunc global, void *local, void *serverData) noexcept;
};

/// A server's tag list: both tag codes carry its user-visible name.
template <typename Server>
struct ServerTags {
    static constexpr KhTag kTags[] = {
        {Server::kUserName, KH_TAG_USER_NAME}, {Server::kUserName, KH_TAG_NAME_LOCALE}, {nullptr, 0}};
};

/// One row of a server table.
template <typename Class, typename Server>
constexpr KhServerRecord serverRow() {
    return {Class::kName, Server::kName, &ServerActivation<Class, Server>::activate, ServerTags<Server>::kTags};
}

}  // namespace kestrano::host

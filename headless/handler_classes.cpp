#include "headless/handler_classes.h"

#include "headless/host.h"
#include "hostapi/commands.h"
#include "hostapi/custom_draw.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/nodes.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {

// The host keeps a zeroed record, and zeroed tables it points at, that the
// module fills at activation.
template <typename Record>
void *handlerRecord(CallbackRecords &records) {
    return &newHandlerRecord<Record>(records);
}

void *genericRecord(CallbackRecords &records) { return &records.keep(layoutGeneric()); }

// The host's functions of the generic and master records: each answers for
// the current host, and only to a module that hands back the host's `data`.
struct CommandCalls {
    static Host *hostOf(void *data) {
        Host *host = Host::current();
        return host != nullptr && data == host ? host : nullptr;
    }

    static int saveScene(const char *file) {
        Host *host = Host::current();
        if (host == nullptr || file == nullptr)
            return 0;
        try {
            host->saveScene(file);
            return 1;
        } catch (...) {
            return 0;
        }
    }

    static int loadScene(const char *file, const char *) {
        Host *host = Host::current();
        if (host == nullptr || file == nullptr)
            return 0;
        try {
            host->loadScene(file);
            return 1;
        } catch (...) {
            return 0;
        }
    }

    /// This host runs commands by their text only: no name has a code.
    static int lookup(void *, const char *) { return 0; }
    static int execute(void *, int, int, const void *, void *) { return KH_COMMAND_UNKNOWN; }

    static int evaluate(void *data, const char *command) {
        Host *host = hostOf(data);
        if (host == nullptr)
            return KH_COMMAND_FAILED;
        // Nothing may escape into the module's stack frames.
        try {
            return host->runCommand(command ? command : "");
        } catch (...) {
            return KH_COMMAND_FAILED;
        }
    }
};

constexpr HandlerClass kClasses[] = {
    {KH_CLASS_MASTER_HANDLER, 4, KH_CLASS_MASTER_INTERFACE, handlerRecord<KhMasterHandler>},
    {KH_CLASS_MASTER_INTERFACE, 4, "", nullptr},
    {KH_CLASS_DISPLACEMENT_HANDLER, 5, KH_CLASS_DISPLACEMENT_INTERFACE, handlerRecord<KhDisplacementHandler>},
    {KH_CLASS_DISPLACEMENT_INTERFACE, 4, "", nullptr},
    {KH_CLASS_CUSTOM_OBJECT_HANDLER, 5, KH_CLASS_CUSTOM_OBJECT_INTERFACE, handlerRecord<KhCustomObjectHandler>},
    {KH_CLASS_CUSTOM_OBJECT_INTERFACE, 4, "", nullptr},
    {KH_CLASS_NODE_HANDLER, 3, KH_CLASS_NODE_INTERFACE, handlerRecord<KhNodeHandler>},
    {KH_CLASS_NODE_INTERFACE, 4, "", nullptr},
    {KH_CLASS_LAYOUT_GENERIC, 5, "", genericRecord},
    {KH_CLASS_OBJECT_REPLACEMENT, 4, "", handlerRecord<KhObjectReplacementHandler>},
    {KH_CLASS_OBJECT_LOADER, 3, "", nullptr},
};

}  // namespace

KhLayoutGeneric layoutGeneric() {
    return {CommandCalls::saveScene, CommandCalls::loadScene, Host::current(),
            CommandCalls::lookup,    CommandCalls::execute,   CommandCalls::evaluate};
}

KhMasterAccess masterAccess(int eventCode, void *eventData) {
    return {eventCode, eventData, Host::current(), CommandCalls::lookup, CommandCalls::execute, CommandCalls::evaluate};
}

// The pointer leads into the static table, so callers may hold on to it and must not free it.
const HandlerClass *findHandlerClass(std::string_view name) {
    for (const HandlerClass &row : kClasses)
        if (row.name == name)
            return &row;
    return nullptr;
}

std::string_view interfaceClassOf(std::string_view handlerClass) {
    // An unknown class gives the same empty view as a known class without an interface.
    const HandlerClass *row = findHandlerClass(handlerClass);
    return row ? row->interfaceClass : std::string_view();
}

}  // namespace kestrano::headless

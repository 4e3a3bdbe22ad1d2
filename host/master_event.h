#pragma once
// A master handler's event as the plug-ins read it: the host's access record
// decoded once, at the callback's edge.

#include "hostapi/master.h"

namespace kestrano::host {

/// What happened in the scene. Texts are the host's, valid during the call.
struct MasterEvent {
    int code = 0;
    /// The item of an item event; KH_NO_ITEM otherwise.
    KhItemId item = KH_NO_ITEM;
    /// A server event's class, name and KH_SERVER_ action; NULL and 0 otherwise.
    const char *serverClass = nullptr;
    const char *serverName = nullptr;
    int serverAction = 0;
};

/// The event of the host's record: scene events' data (file names) and
/// events without data give neither item nor server.
inline MasterEvent masterEvent(const KhMasterAccess &access) {
    MasterEvent event;
    event.code = access.eventCode;
    switch (access.eventCode) {
    case KH_MASTER_EVENT_SELECTION_CHANGED:
    case KH_MASTER_EVENT_ITEM_CHANGED:
    case KH_MASTER_EVENT_ITEM_ADDED:
    case KH_MASTER_EVENT_ITEM_REMOVED: event.item = static_cast<KhItemId>(access.eventData); break;
    case KH_MASTER_EVENT_SERVER_CHANGED:
        if (const auto *change = static_cast<const KhPluginChange *>(access.eventData)) {
            event.serverClass = change->className;
            event.serverName = change->serverName;
            event.serverAction = static_cast<int>(change->action);
        }
        break;
    default: break;
    }
    return event;
}

}  // namespace kestrano::host

// The server classes this host knows, one row per class.
#ifndef KESTRANO_HEADLESS_HANDLER_CLASSES_H
#define KESTRANO_HEADLESS_HANDLER_CLASSES_H

#include <string_view>

#include "headless/callback_records.h"
#include "hostapi/generic.h"
#include "hostapi/master.h"

namespace kestrano::headless {

/// What this host offers a server class at activation.
struct HandlerClass {
    std::string_view name;
    /// The interface version offered when the caller names none.
    int offeredVersion;
    /// The class whose activation edits an instance of this one; "" for none.
    std::string_view interfaceClass;
    /// Makes the local record an activation gets when the caller supplies
    /// none, kept in `records`: a handler record points at tables of its own.
    /// Null: this host builds no record for the class yet.
    void *(*newRecord)(CallbackRecords &records);
};

/// The record a "LayoutGeneric" activation gets: the current host's scene
/// and command functions, its `data` the current host (NULL when there is
/// none; the functions then do nothing and answer failure).
KhLayoutGeneric layoutGeneric();

/// A master event's record: its code and data, with the same command
/// functions and `data` as layoutGeneric().
KhMasterAccess masterAccess(int eventCode, void *eventData);

/// The row of that class, or nullptr.
const HandlerClass *findHandlerClass(std::string_view name);

/// The interface class that edits a handler class ("DisplacementHandler" →
/// "DisplacementInterface", ...), or "" when the class has none.
std::string_view interfaceClassOf(std::string_view handlerClass);

}  // namespace kestrano::headless

#endif

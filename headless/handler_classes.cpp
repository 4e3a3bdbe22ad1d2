/*
 * Keeps one table of the server classes and answers lookups in it by name. Each row pairs a
 * handler class with the class that edits it and with a function that builds its activation
 * record, so supporting another class means adding a row. Both lookups scan the same constant
 * table and change nothing.
 */
#include "headless/handler_classes.h"

#include "hostapi/custom_draw.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/nodes.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {

// The host keeps a zeroed record that the module fills at activation.
template <typename Record>
void *zeroed(CallbackRecords &records, const KhGenericAccess &) {
    // The access argument goes unused; it is there so that this function and genericAccess() both
    // fit the row's newRecord pointer.
    return &records.keep(Record{});
}

void *genericAccess(CallbackRecords &records, const KhGenericAccess &generic) { return &records.keep(generic); }

constexpr HandlerClass kClasses[] = {
    {KH_CLASS_MASTER_HANDLER, 4, KH_CLASS_MASTER_INTERFACE, zeroed<KhMasterHandler>},
    {KH_CLASS_MASTER_INTERFACE, 4, "", nullptr},
    {KH_CLASS_DISPLACEMENT_HANDLER, 5, KH_CLASS_DISPLACEMENT_INTERFACE, zeroed<KhDisplacementHandler>},
    {KH_CLASS_DISPLACEMENT_INTERFACE, 4, "", nullptr},
    {KH_CLASS_CUSTOM_OBJECT_HANDLER, 5, KH_CLASS_CUSTOM_OBJECT_INTERFACE, zeroed<KhCustomObjectHandler>},
    {KH_CLASS_CUSTOM_OBJECT_INTERFACE, 4, "", nullptr},
    {KH_CLASS_NODE_HANDLER, 3, KH_CLASS_NODE_INTERFACE, zeroed<KhNodeHandler>},
    {KH_CLASS_NODE_INTERFACE, 4, "", nullptr},
    {KH_CLASS_LAYOUT_GENERIC, 5, "", genericAccess},
    {KH_CLASS_OBJECT_REPLACEMENT, 4, "", zeroed<KhObjectReplacementHandler>},
    {KH_CLASS_OBJECT_LOADER, 3, "", nullptr},
};

}  // namespace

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

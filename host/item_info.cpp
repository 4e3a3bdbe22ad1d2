/*
 * Forwards item queries to the host's item service, testing both the service and the slot before
 * each call. A scene walk starts with firstItem and repeats nextItem until KH_NO_ITEM, which a
 * missing slot also gives, so the loop still ends.
 */
#include "host/item_info.h"

#include "host/host_services.h"

namespace kestrano::host {
namespace {

const KhItemService *items() { return hostServices().items; }

}  // namespace

// Tells of the service only; a single slot may still be null, which is why the calls below test
// their own.
bool hasItemInfo() { return items() != nullptr; }

KhItemId firstItem(int itemType, KhItemId parent) {
    const KhItemService *s = items();
    return s && s->first ? s->first(itemType, parent) : KH_NO_ITEM;
}

KhItemId nextItem(KhItemId item) {
    const KhItemService *s = items();
    return s && s->next ? s->next(item) : KH_NO_ITEM;
}

const char *itemName(KhItemId item) {
    const KhItemService *s = items();
    // A missing slot and a null from the host both end as "" here, whereas itemServerName passes
    // null on.
    const char *name = s && s->name ? s->name(item) : nullptr;
    return name ? name : "";
}

int itemType(KhItemId item) {
    const KhItemService *s = items();
    return s && s->type ? s->type(item) : -1;
}

KhItemId itemParent(KhItemId item) {
    const KhItemService *s = items();
    return s && s->parent ? s->parent(item) : KH_NO_ITEM;
}

const char *itemServerName(KhItemId item, const char *className, int index) {
    const KhItemService *s = items();
    return s && s->serverName ? s->serverName(item, className, index) : nullptr;
}

bool itemParam(KhItemId item, int param, double time, double value[3]) {
    const KhItemService *s = items();
    if (!s || !s->param)
        return false;
    s->param(item, param, time, value);
    return true;
}

KhChannelGroup *itemChannelGroup(KhItemId item) {
    const KhItemService *s = items();
    return s && s->channelGroup ? s->channelGroup(item) : nullptr;
}

}  // namespace kestrano::host

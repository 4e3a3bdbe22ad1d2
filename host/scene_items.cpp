// Finding servers and items in the scene, and selecting items.

#include <string>

#include "host/host_commands.h"
#include "host/host_services.h"
#include "host/item_ids.h"

namespace kestrano::host {

int serverIndexOnItem(KhItemId item, const char *className, std::string_view serverName) {
    const KhItemService *items = hostServices().items;
    if (items == nullptr)
        return 0;
    for (int index = 1;; ++index) {
        const char *name = items->serverName(items->host, item, className, index);
        if (name == nullptr)
            return 0;
        if (serverName == name)
            return index;
    }
}

void selectItems(std::span<const KhItemId> items) {
    if (hostServices().interface == nullptr)
        return;
    bool first = true;
    for (const KhItemId item : items) {
        issueCommand(first ? "SelectItem 0x%s" : "AddToSelection 0x%s", itemHex(item).c_str());
        first = false;
    }
}

KhItemId findItemByName(int itemType, std::string_view name) {
    const KhItemService *items = hostServices().items;
    if (items == nullptr)
        return KH_NO_ITEM;
    for (KhItemId item = items->first(items->host, itemType, KH_NO_ITEM); item != KH_NO_ITEM;
         item = items->next(items->host, item)) {
        const char *itemName = items->name(items->host, item);
        if (itemName != nullptr && name == itemName)
            return item;
    }
    return KH_NO_ITEM;
}

}  // namespace kestrano::host

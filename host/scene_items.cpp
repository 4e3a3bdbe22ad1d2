// Finding servers and items in the scene, and selecting items.

#include <string>

#include "host/host_commands.h"
#include "host/interface_info.h"
#include "host/item_ids.h"
#include "host/item_info.h"

namespace kestrano::host {

// Server places count from 1, which leaves 0 free to mean that none matched. The walk ends at the
// first place without a name.
int serverIndexOnItem(KhItemId item, const char *className, std::string_view serverName) {
    for (int index = 1;; ++index) {
        const char *name = itemServerName(item, className, index);
        if (name == nullptr)
            return 0;
        if (serverName == name)
            return index;
    }
}

void selectItems(std::span<const KhItemId> items) {
    if (!hasInterfaceInfo())
        return;
    bool first = true;
    for (const KhItemId item : items) {
        // The first item starts a new selection and the rest join it: three items give one
        // SelectItem and two AddToSelection. An empty span issues nothing, so the current
        // selection stays.
        issueCommand(first ? "SelectItem 0x%s" : "AddToSelection 0x%s", itemHex(item).c_str());
        first = false;
    }
}

KhItemId findItemByName(int itemType, std::string_view name) {
    // When several items share a name, the first in the host's order is returned.
    for (KhItemId item = firstItem(itemType); item != KH_NO_ITEM; item = nextItem(item))
        if (name == itemName(item))
            return item;
    return KH_NO_ITEM;
}

}  // namespace kestrano::host

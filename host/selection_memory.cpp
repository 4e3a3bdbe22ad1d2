/*
 * Collects the selected items into a plain list of identifiers and later hands that list back to
 * be selected again.
 */
#include "host/selection_memory.h"

#include "host/host_commands.h"
#include "host/interface_info.h"
#include "host/item_info.h"

namespace kestrano::host {

std::vector<KhItemId> rememberSelection() {
    std::vector<KhItemId> selected;
    if (!hasInterfaceInfo() || !hasItemInfo())
        return selected;
    const auto walk = [&](int type, KhItemId parent) {
        for (KhItemId item = firstItem(type, parent); item != KH_NO_ITEM; item = nextItem(item))
            if (itemSelected(item))
                selected.push_back(item);
    };
    walk(KH_ITEM_OBJECT, KH_NO_ITEM);
    walk(KH_ITEM_CAMERA, KH_NO_ITEM);
    walk(KH_ITEM_LIGHT, KH_NO_ITEM);
    // Bones are listed under their object, so every object is visited, selected or not.
    for (KhItemId object = firstItem(KH_ITEM_OBJECT); object != KH_NO_ITEM; object = nextItem(object))
        walk(KH_ITEM_BONE, object);
    return selected;
}

void restoreSelection(const std::vector<KhItemId> &items) {
    // An empty list may mean that nothing was selected or that the host lacked a service; either
    // way the present selection is left alone.
    if (!items.empty())
        selectItems(items);
}

}  // namespace kestrano::host

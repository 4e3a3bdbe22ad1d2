/*
 * Collects the identifiers of the currently selected items into a vector, and later passes such a
 * vector to selectItems. Nothing is stored here between the two calls, so the caller holds the
 * list and must take it before running commands that change the selection.
 */
#include "host/selection_memory.h"

#include "host/host_commands.h"
#include "host/host_services.h"

namespace kestrano::host {

std::vector<KhItemId> rememberSelection() {
    std::vector<KhItemId> selected;
    const HostServices &services = hostServices();
    const KhInterfaceService *ui = services.interface;
    const KhItemService *items = services.items;
    if (ui == nullptr || items == nullptr)
        return selected;
    const auto walk = [&](int type, KhItemId parent) {
        for (KhItemId item = items->first(items->host, type, parent); item != KH_NO_ITEM;
             item = items->next(items->host, item))
            if (ui->itemFlags(ui->host, item) & KH_ITEM_FLAG_SELECTED)
                selected.push_back(item);
    };
    walk(KH_ITEM_OBJECT, KH_NO_ITEM);
    walk(KH_ITEM_CAMERA, KH_NO_ITEM);
    walk(KH_ITEM_LIGHT, KH_NO_ITEM);
    // Bones are listed under their object, so every object is visited, even an unselected one.
    for (KhItemId object = items->first(items->host, KH_ITEM_OBJECT, KH_NO_ITEM); object != KH_NO_ITEM;
         object = items->next(items->host, object))
        walk(KH_ITEM_BONE, object);
    return selected;
}

void restoreSelection(const std::vector<KhItemId> &items) {
    if (!items.empty())
        selectItems(items);
}

}  // namespace kestrano::host

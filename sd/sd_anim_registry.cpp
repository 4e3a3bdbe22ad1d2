/*
 * Keeps the module's SD state in function-local statics: the registry of entries, the path waiting
 * for the next instance, and the items waiting for keys. Instances add or update their entry when
 * a file is set, remove it when destroyed, take the path when created and look up the pending
 * items when the scene frame changes.
 */
#include "sd/sd_anim_registry.h"

#include <memory>
#include <vector>

namespace kestrano::sd {

namespace {

struct PendingKeyItems {
    std::optional<std::vector<SdItemId>> items;
};

PendingKeyItems &pendingKeys() {
    static PendingKeyItems pending;
    return pending;
}

std::optional<std::string> &pendingPath() {
    static std::optional<std::string> path;
    return path;
}

}  // namespace

core::ItemList<SdAnimEntry> &sdAnimRegistry() {
    static core::ItemList<SdAnimEntry> registry;
    return registry;
}

// Backslashes count only in a path without '/': "a/b\c.sd" gives "b\c.sd", while "b\c.sd" gives
// "c.sd".
std::string_view sdFileNameOf(std::string_view path) {
    std::size_t cut = path.rfind('/');
    if (cut == std::string_view::npos)
        cut = path.rfind('\\');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

SdAnimEntry *findSdAnimEntry(SdItemId item) {
    for (const auto &entry : sdAnimRegistry())
        if (entry.data->item == item)
            return entry.data;
    return nullptr;
}

void registerSdAnimFile(SdItemId item, std::string_view itemName, std::string_view path) {
    SdAnimEntry *entry = findSdAnimEntry(item);
    if (!entry) {
        auto made = std::make_unique<SdAnimEntry>();
        made->item = item;
        made->itemName.assign(itemName);
        // The entry is released to the list only after append succeeds; on a negative result the
        // unique_ptr frees it.
        if (sdAnimRegistry().append(made.get()) < 0)
            return;
        entry = made.release();
    }
    entry->path.assign(path);
    entry->fileName.assign(sdFileNameOf(path));
}

void unregisterSdAnimItem(SdItemId item) {
    SdAnimEntry *entry = findSdAnimEntry(item);
    // Deleted only once the list has let go of it, or the list would keep a dangling pointer.
    if (entry && sdAnimRegistry().removeData(entry))
        delete entry;
}

void setPendingSdPath(std::string_view path) {
    if (path.empty())
        pendingPath().reset();
    else
        pendingPath() = std::string(path);
}

std::optional<std::string> takePendingSdPath() {
    std::optional<std::string> path = std::move(pendingPath());
    // Moving from an optional leaves it holding a moved-from string, so without this reset the
    // next call would still return a path.
    pendingPath().reset();
    return path;
}

void addPendingKeyItem(SdItemId item) {
    std::optional<std::vector<SdItemId>> &items = pendingKeys().items;
    if (!items)
        items.emplace();
    items->push_back(item);
}

bool pendingKeyItemsExist() { return pendingKeys().items.has_value(); }

bool pendingKeyItemsHold(SdItemId item) {
    const std::optional<std::vector<SdItemId>> &items = pendingKeys().items;
    if (!items)
        return false;
    for (SdItemId held : *items)
        if (held == item)
            return true;
    return false;
}

void clearPendingKeyItems() { pendingKeys().items.reset(); }

}  // namespace kestrano::sd

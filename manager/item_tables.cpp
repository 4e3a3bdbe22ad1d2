/*
 * Refills the module-wide pick-list tables from the host's scene. Each rebuild gathers the items
 * that qualify into a list, then replaces one table's whole contents with them and their cut
 * names. A table is therefore a snapshot: later scene changes show only after another rebuild or a
 * remove.
 */
#include "manager/item_tables.h"

#include <algorithm>

#include "host/host_services.h"
#include "host/item_info.h"
#include "host/objects.h"
#include "host/particles.h"
#include "hostapi/mesh_access.h"

namespace kestrano::manager {

std::string cutName(std::string_view name, std::size_t bytes) {
    // Without this test, `bytes` - 1 would wrap to the largest size and nothing would be cut.
    if (bytes == 0)
        return {};
    // With `bytes` 4, "abé" (4 bytes in UTF-8) starts at length 3; name[3] is the second byte of
    // "é", so length drops to 2 and "ab" is returned.
    std::size_t length = std::min(name.size(), bytes - 1);
    // Back off continuation bytes so that a cut never leaves half a character.
    if (length < name.size())
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u)
            --length;
    return std::string(name.substr(0, length));
}

void ItemTable::rebuild(const std::vector<KhItemId> &items) {
    slots_.clear();
    slots_.reserve(items.size());
    for (KhItemId item : items)
        slots_.push_back({item, cutName(host::itemName(item), nameBytes_)});
}

bool ItemTable::remove(KhItemId item) {
    auto found = std::find_if(slots_.begin(), slots_.end(), [item](const ItemSlot &slot) { return slot.item == item; });
    if (found == slots_.end())
        return false;
    // Erasing moves the later slots down by one, so slot indices taken before this call may name
    // other items.
    slots_.erase(found);
    return true;
}

bool ItemTable::contains(KhItemId item) const {
    return std::any_of(slots_.begin(), slots_.end(), [item](const ItemSlot &slot) { return slot.item == item; });
}

ItemTables &itemTables() {
    static ItemTables tables;
    return tables;
}

std::vector<KhItemId> sceneItems(int itemType) {
    std::vector<KhItemId> items;
    for (KhItemId item = host::firstItem(itemType); item != KH_NO_ITEM; item = host::nextItem(item))
        items.push_back(item);
    return items;
}

void rebuildCameraTable() { itemTables().cameras.rebuild(sceneItems(KH_ITEM_CAMERA)); }

void rebuildObjectTable() { itemTables().objects.rebuild(sceneItems(KH_ITEM_OBJECT)); }

MeshCounts meshCounts(KhItemId object) {
    MeshCounts counts;
    counts.points = host::objectPointCount(object);
    counts.polygons = host::objectPolygonCount(object);
    return counts;
}

void rebuildGeometryTable() {
    std::vector<KhItemId> meshes;
    for (KhItemId item : sceneItems(KH_ITEM_OBJECT)) {
        const MeshCounts counts = meshCounts(item);
        if (counts.points > 0 && counts.polygons > 0)
            meshes.push_back(item);
    }
    itemTables().geometry.rebuild(meshes);
}

void rebuildParticleItemTable() {
    std::vector<KhItemId> carrying;
    // Without the particle service the list stays empty, and the rebuild below still clears the
    // old entries.
    if (host::particlesOffered())
        for (KhItemId item : sceneItems(KH_ITEM_OBJECT))
            if (!host::particleSystemsOf(item).empty())
                carrying.push_back(item);
    itemTables().particleItems.rebuild(carrying);
}

}  // namespace kestrano::manager

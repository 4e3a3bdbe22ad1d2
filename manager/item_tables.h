#pragma once
// The scene's cameras and objects as the export tabs' pick lists see them:
// module-wide tables, rebuilt on the manager's occasions.
//
// The tables grow with the scene, so that no item is ever missing from a pick
// list; only a name is cut, to its buffer's size, at a character boundary.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/scene.h"

namespace kestrano::manager {

struct ItemSlot {
    KhItemId item = KH_NO_ITEM;
    std::string name;
};

/// One table; `nameBytes` is the name buffer's size with its terminator.
class ItemTable {
public:
    explicit ItemTable(std::size_t nameBytes) : nameBytes_(nameBytes) {}

    /// Empties the table, then appends the items in order.
    void rebuild(const std::vector<KhItemId> &items);
    /// Takes the item out, moving the later slots down; false when it is not listed.
    bool remove(KhItemId item);
    bool contains(KhItemId item) const;
    const std::vector<ItemSlot> &slots() const { return slots_; }
    /// The first slot's item, or KH_NO_ITEM for an empty table.
    KhItemId first() const { return slots_.empty() ? KH_NO_ITEM : slots_.front().item; }

private:
    std::size_t nameBytes_;
    std::vector<ItemSlot> slots_;
};

/// `name` cut to at most `bytes` - 1 bytes, never inside a UTF-8 sequence.
std::string cutName(std::string_view name, std::size_t bytes);

struct ItemTables {
    ItemTable cameras{64};
    ItemTable objects{64};
    /// Objects with at least one point and one polygon.
    ItemTable geometry{64};
    /// Objects with at least one particle system attached.
    ItemTable particleItems{128};
};

/// The tables, created empty at first use and kept until unloading.
ItemTables &itemTables();

/// Walk the host's items again ("LW Item Info 6", "Particle Services").
void rebuildCameraTable();
void rebuildObjectTable();
void rebuildGeometryTable();
void rebuildParticleItemTable();

/// The object's current point and polygon counts ("LW Object Info 9"); 0, 0 without a mesh.
struct MeshCounts {
    int points = 0;
    int polygons = 0;
};
MeshCounts meshCounts(KhItemId object);

/// The scene's items of a type in the host's order.
std::vector<KhItemId> sceneItems(int itemType);

}  // namespace kestrano::manager

#include "manager/manager_instance.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/version.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "manager/item_tables.h"
#include "manager/manager_panel.h"
#include "particle_system/particle_system_registry.h"
#include "sd/sd_anim_registry.h"
#include "sd/sd_export_list.h"

namespace kestrano::manager {

namespace {

constexpr const char *kBlockName = "RERevezuv";
constexpr const char *kParticleImportWrapper = "VX_ParticleImport";
constexpr const char *kMeshImportWrapper = "VX_MeshImport";
constexpr const char *kSdExportWrapper = "VX_SDExport";

int itemType(KhItemId item) { return host::itemType(item); }

// Registry records keep their item's name for the lists: a rename must reach
// them. True when a name they keep changed.
bool renameRegistered(KhItemId item) {
    bool renamed = false;
    for (std::size_t i = 0; i < particle_system::particleSystemCount(); ++i) {
        particle_system::ParticleSystemRecord *record = particle_system::particleSystemAt(i);
        if (!record || record->item != item)
            continue;
        const std::string before = record->itemName;
        record->refreshItemName();
        renamed = renamed || record->itemName != before;
    }
    const char *name = host::itemName(item);
    if (sd::SdAnimEntry *entry = sd::findSdAnimEntry(item); entry && name) {
        const std::string before(entry->itemName.view());
        entry->itemName.assign(name);
        renamed = renamed || before != entry->itemName.view();
    }
    return renamed;
}

}  // namespace

ManagerInstance::ManagerInstance() { std::snprintf(title_, sizeof title_, "Kestrano Plug-in Manager v%s", kVersion); }

ManagerInstance::~ManagerInstance() = default;

std::unique_ptr<ManagerInstance> ManagerInstance::create() {
    return std::unique_ptr<ManagerInstance>(new ManagerInstance());
}

void ManagerInstance::save(const KhSaveState &state) const {
    host::BlockWriter w(state);
    w.tag(kBlockName);
    w.tag(kParticleImportWrapper);
    particleTab.saveKeys(w);
    w.end();
    w.tag(particle_export::kParticleExportBlock);
    particleExport.save(w);
    w.end();
    w.tag(sd::kSdImportBlockName);
    sdImport.save(w);
    w.end();
    w.tag(kSdExportWrapper);
    sdExport.save(w);
    w.end();
    w.tag(kMeshImportWrapper);
    meshTab.saveKeys(w);
    w.end();
    w.tag(mesh::kMeshExportBlock);
    meshExport.save(w);
    w.end();
    w.end();
}

void ManagerInstance::load(const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first == kBlockName)
        loadTagged(reader);
    else
        loadPositional(reader, state);
}

void ManagerInstance::loadTagged(host::BlockReader &reader) {
    reader.readSettings([&](std::string_view key, std::string_view) {
        if (key == kParticleImportWrapper) {
            particleTab.loadKeys(reader);
            return;
        }
        if (key == kMeshImportWrapper) {
            meshTab.loadKeys(reader);
            return;
        }
        if (key == particle_export::kParticleExportBlock) {
            particleExport.load(reader, reader.state());
            reader.skipToEnd();
            return;
        }
        if (key == sd::kSdImportBlockName) {
            sdImport.load(reader);
            reader.skipToEnd();
            return;
        }
        if (key == kSdExportWrapper) {
            sdExport.load(reader);
            reader.skipToEnd();
            return;
        }
        if (key == mesh::kMeshExportBlock) {
            meshExport.load(reader);
            reader.skipToEnd();
            return;
        }
    });
}

void ManagerInstance::loadPositional(host::BlockReader &reader, const KhLoadState &state) {
    particleTab.loadPositional(reader, state);
    particleExport.loadPositional(reader, state);
    sdImport.load(reader);
    sdExport.loadPositional(reader, state);
    meshTab.loadPositional(reader, state);
}

void ManagerInstance::openInterface() {
    if (!panel_) {
        panel_ = ManagerPanel::create(*this);
        if (!panel_)
            return;
        panel_->showCurrentTab();
    }
    panel_->open();
}

void ManagerInstance::refreshParticleExportLists(bool rebuild) {
    if (rebuild) {
        rebuildParticleItemTable();
        rebuildGeometryTable();
    }
    const auto entries = [](const ItemTable &table) {
        std::vector<particle_export::PickEntry> out;
        out.reserve(table.slots().size());
        for (const ItemSlot &slot : table.slots())
            out.push_back({slot.item, slot.name});
        return out;
    };
    particleExport.setLists(entries(itemTables().particleItems), entries(itemTables().geometry));
}

void ManagerInstance::event(const host::MasterEvent &event) {
    if (event.code == KH_MASTER_EVENT_SCENE_SAVING)
        meshTab.saveMeshObjects();
    if (event.code == KH_MASTER_EVENT_SCENE_LOADED) {
        particleExport.afterLoad();
        sdExport.afterLoad();
        if (panel_ && currentTab == ParticleExportTabIndex) {
            refreshParticleExportLists(true);
            particleExport.shown();
        }
    }
    const bool renamed = event.code == KH_MASTER_EVENT_ITEM_CHANGED && renameRegistered(event.item);
    // Whatever tab is shown, an export must not go on listing an item that is gone.
    if (event.code == KH_MASTER_EVENT_ITEM_REMOVED && sd::removeObject(sdExport.settings, event.item) && panel_)
        sdExport.redrawList();
    if (!panel_)
        return;
    ManagerPanel &panel = *panel_;
    const bool onParticleImport = currentTab == ParticleImportTabIndex;
    const bool onParticleExport = currentTab == ParticleExportTabIndex;
    const bool onSdImport = currentTab == SdImportTabIndex;
    const bool onSdExport = currentTab == SdExportTabIndex;
    const bool onMeshImport = currentTab == MeshImportTabIndex;
    const bool onMeshExport = currentTab == MeshExportTabIndex;
    switch (event.code) {
    case KH_MASTER_EVENT_TIME_CHANGED: panel.redrawCurrentList(); break;
    case KH_MASTER_EVENT_SELECTION_CHANGED:
        if (pendingRefresh == kObjectRemoved) {
            if (onParticleExport)
                refreshParticleExportLists(true);
            if (onSdExport)
                rebuildObjectTable();
            if (onMeshImport)
                meshTab.rebuildObjectList();
            if (onMeshExport) {
                rebuildObjectTable();
                meshExport.shown();
            }
        } else if (pendingRefresh == kCameraRemoved) {
            rebuildCameraTable();
        }
        if (pendingRefresh != 0)
            panel.redrawAll();
        break;
    case KH_MASTER_EVENT_ITEM_CHANGED:
        // A renamed item shows its new name in the list of the tab shown; the
        // other tabs rebuild theirs when they are shown. Motion changes the
        // item too, key after key while the SD import runs: those leave the
        // registries' lists as they are.
        if (renamed && (onParticleImport || onSdImport))
            panel.redrawAll();
        if (onParticleExport) {
            refreshParticleExportLists(true);
            panel.redrawAll();
        }
        if (onSdExport) {
            sdExport.itemChanged(event.item);
            if (itemType(event.item) == KH_ITEM_CAMERA)
                rebuildCameraTable();
            rebuildObjectTable();
            sdExport.showForm();
            panel.redrawAll();
        }
        if (onMeshImport) {
            meshTab.rebuildObjectList();
            panel.redrawAll();
        }
        if (onMeshExport) {
            rebuildObjectTable();
            meshExport.shown();
            panel.redrawAll();
        }
        break;
    case KH_MASTER_EVENT_ITEM_ADDED:
        if (onParticleExport) {
            rebuildGeometryTable();
            refreshParticleExportLists(false);
        }
        if (onSdExport) {
            const int type = itemType(event.item);
            if (type == KH_ITEM_CAMERA)
                rebuildCameraTable();
            if (type == KH_ITEM_OBJECT)
                rebuildObjectTable();
            if (type == KH_ITEM_CAMERA || type == KH_ITEM_OBJECT)
                panel.redrawAll();
        }
        break;
    case KH_MASTER_EVENT_ITEM_REMOVED: {
        const int type = itemType(event.item);
        if (onParticleExport && type == KH_ITEM_OBJECT) {
            pendingRefresh = kObjectRemoved;
            itemTables().particleItems.remove(event.item);
            itemTables().objects.remove(event.item);
            // The tab's mesh pick list is the geometry table: a removed object must leave it too.
            itemTables().geometry.remove(event.item);
            particleExport.itemRemoved(event.item);
            panel.redrawAll();
        } else if (onSdExport && type == KH_ITEM_CAMERA) {
            pendingRefresh = kCameraRemoved;
            itemTables().cameras.remove(event.item);
            sdExport.itemRemoved(event.item, type);
            panel.redrawAll();
        } else if (onSdExport && type == KH_ITEM_OBJECT) {
            pendingRefresh = kObjectRemoved;
            itemTables().objects.remove(event.item);
            sdExport.itemRemoved(event.item, type);
            panel.redrawAll();
        } else if (onMeshImport && type == KH_ITEM_OBJECT) {
            pendingRefresh = kObjectRemoved;
            meshTab.itemRemoved(event.item);
            panel.redrawAll();
        } else if (onMeshExport && type == KH_ITEM_OBJECT) {
            pendingRefresh = kObjectRemoved;
            meshExport.itemRemoved(event.item);
            panel.redrawAll();
        } else if ((onParticleImport || onSdImport) && type == KH_ITEM_OBJECT) {
            // Their rows go with the item's importer, after this event: the
            // next selection event draws the list without them.
            pendingRefresh = kObjectRemoved;
            particleTab.itemRemoved(event.item);
        }
        break;
    }
    case KH_MASTER_EVENT_SERVER_CHANGED: {
        const bool applied = event.serverAction == KH_SERVER_APPLIED || event.serverAction == KH_SERVER_REMOVED;
        const std::string_view name = event.serverName ? event.serverName : "";
        if (applied && ((onParticleImport && name == "VX_ParticleImport") || onParticleExport)) {
            rebuildParticleItemTable();
            if (onParticleExport)
                refreshParticleExportLists(false);
            panel.redrawAll();
        }
        if (onMeshImport && name == "VX_MeshImport") {
            meshTab.rebuildObjectList();
            panel.redrawAll();
        }
        break;
    }
    default: break;
    }
}

}  // namespace kestrano::manager

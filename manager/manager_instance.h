#pragma once
// RERevezuv: the plug-in manager, one per scene. It owns one settings record
// per tab, wraps their saved blocks in its own, keeps the item tables fresh
// on host events and shows its tabbed panel.

#include <array>
#include <memory>
#include <vector>

#include "host/master_event.h"
#include "hostapi/master.h"
#include "hostapi/states.h"
#include "manager/mesh_import_tab.h"
#include "manager/particle_import_tab.h"
#include "mesh/mesh_export_tab.h"
#include "particle_export/particle_export_tab.h"
#include "sd/sd_export_tab.h"
#include "sd/sd_import_tab.h"

namespace kestrano::manager {

class ManagerPanel;

/// The tabs, in the order of the tab control.
enum ManagerTab : int {
    ParticleImportTabIndex = 0,
    ParticleExportTabIndex = 1,
    SdImportTabIndex = 2,
    SdExportTabIndex = 3,
    MeshImportTabIndex = 4,
    MeshExportTabIndex = 5,
};
inline constexpr int kTabCount = 6;
inline constexpr const char *kTabNames[kTabCount] = {"Particle Import", "Particle Export", "SD Import",
                                                     "SD Export",       "Mesh Import",     "Mesh Export"};

/// `pendingRefresh` values after a removal.
inline constexpr int kObjectRemoved = 1;
inline constexpr int kCameraRemoved = 2;

class ManagerInstance {
public:
    static std::unique_ptr<ManagerInstance> create();
    ~ManagerInstance();
    ManagerInstance(const ManagerInstance &) = delete;
    ManagerInstance &operator=(const ManagerInstance &) = delete;

    const char *describe() const { return title_; }
    void save(const KhSaveState &state) const;
    void load(const KhLoadState &state);
    void event(const host::MasterEvent &event);
    /// Builds the panel on first use, then opens it.
    void openInterface();
    /// The Particle Export tab's pick lists read again from the item tables
    /// (rebuilt first when `rebuild`).
    void refreshParticleExportLists(bool rebuild);

    int currentTab = ParticleImportTabIndex;
    int pendingRefresh = 0;
    ParticleImportTab particleTab;
    particle_export::ParticleExportTab particleExport;
    sd::SdImportTab sdImport;
    sd::SdExportTab sdExport;
    MeshImportTab meshTab;
    mesh::MeshExportTab meshExport;

    ManagerPanel *panel() const { return panel_.get(); }

private:
    ManagerInstance();
    void loadTagged(host::BlockReader &reader);
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

    std::unique_ptr<ManagerPanel> panel_;
    char title_[68] = {};
};

}  // namespace kestrano::manager

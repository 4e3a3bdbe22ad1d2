#include "manager/manager_panel.h"

#include "hostapi/panels.h"
#include "manager/item_tables.h"
#include "manager/manager_instance.h"

namespace kestrano::manager {

namespace {

// The largest tab decides: the SD Export tab's buttons reach x 470 and its
// "Export" button y 485, past the 450 x 440 the other tabs fit in. A host that
// keeps the panel's size could not show or click them otherwise.
constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 495;

}  // namespace

std::unique_ptr<ManagerPanel> ManagerPanel::create(ManagerInstance &manager) {
    std::unique_ptr<ManagerPanel> self(new ManagerPanel(manager));
    self->panel_ = host::ClassicPanel::create("Kestrano Plug-in Manager", *self);
    if (!self->panel_)
        return nullptr;
    host::ClassicPanel &panel = *self->panel_;
    panel.setSize(kPanelWidth, kPanelHeight);
    self->tabs_ = panel.tabChoice("Plug-ins", kTabNames);
    panel.setInt(self->tabs_, manager.currentTab);
    manager.particleTab.build(panel, self->sets_[ParticleImportTabIndex]);
    manager.particleExport.build(panel, self->sets_[ParticleExportTabIndex]);
    manager.sdImport.build(panel, self->sets_[SdImportTabIndex]);
    manager.sdExport.build(panel, self->sets_[SdExportTabIndex]);
    manager.meshTab.build(panel, self->sets_[MeshImportTabIndex]);
    manager.meshExport.build(panel, self->sets_[MeshExportTabIndex]);
    return self;
}

ManagerPanel::~ManagerPanel() {
    // The tabs' forms go before the panel that embeds them.
    manager_.particleTab.releasePanel();
    manager_.particleExport.releasePanel();
    manager_.sdImport.releasePanel();
    manager_.sdExport.releasePanel();
    manager_.meshTab.releasePanel();
    manager_.meshExport.releasePanel();
}

bool ManagerPanel::open() { return panel_->open(KH_PAN_OPEN_NO_BUTTONS); }

void ManagerPanel::showCurrentTab() {
    for (int tab = 0; tab < kTabCount; ++tab)
        for (KhClassicControl *control : sets_[static_cast<std::size_t>(tab)])
            tab == manager_.currentTab ? panel_->draw(control) : panel_->erase(control);
    panel_->redrawAll();
}

void ManagerPanel::redrawAll() {
    // The pick lists show the item tables as they are now.
    if (manager_.currentTab == SdExportTabIndex)
        manager_.sdExport.showForm();
    panel_->redrawAll();
}

void ManagerPanel::redrawCurrentList() {
    if (manager_.currentTab == ParticleImportTabIndex)
        manager_.particleTab.redrawList();
    if (manager_.currentTab == MeshImportTabIndex)
        manager_.meshTab.redrawList();
}

void ManagerPanel::switchTab() {
    manager_.currentTab = panel_->getInt(tabs_);
    switch (manager_.currentTab) {
    case ParticleExportTabIndex:
        manager_.refreshParticleExportLists(true);
        manager_.particleExport.shown();
        break;
    case SdExportTabIndex:
        // The camera pick list needs its table as much as the object list does.
        rebuildCameraTable();
        rebuildObjectTable();
        manager_.sdExport.showForm();
        break;
    case MeshImportTabIndex: manager_.meshTab.rebuildObjectList(); break;
    case MeshExportTabIndex:
        rebuildObjectTable();
        manager_.meshExport.shown();
        break;
    default: break;
    }
    showCurrentTab();
}

void ManagerPanel::clicked(KhClassicControl *control) {
    if (control == tabs_) {
        switchTab();
        return;
    }
    if (!manager_.particleTab.clicked(control) && !manager_.sdImport.clicked(control) &&
        !manager_.sdExport.clicked(control))
        manager_.meshTab.clicked(control);
}

int ManagerPanel::rowCount(KhClassicControl *list) {
    if (manager_.particleTab.ownsList(list))
        return manager_.particleTab.rowCount();
    if (manager_.sdImport.ownsList(list))
        return manager_.sdImport.rowCount();
    if (manager_.sdExport.ownsList(list))
        return manager_.sdExport.rowCount();
    return manager_.meshTab.ownsList(list) ? manager_.meshTab.rowCount() : 0;
}

const char *ManagerPanel::cellText(KhClassicControl *list, int row, int column) {
    if (manager_.particleTab.ownsList(list))
        return manager_.particleTab.cellText(row, column);
    if (manager_.sdImport.ownsList(list))
        return manager_.sdImport.cellText(row, column);
    if (manager_.sdExport.ownsList(list))
        return manager_.sdExport.cellText(row, column);
    return manager_.meshTab.ownsList(list) ? manager_.meshTab.cellText(row, column) : nullptr;
}

void ManagerPanel::rowSelected(KhClassicControl *list, int row, int column) {
    if (manager_.particleTab.ownsList(list))
        manager_.particleTab.rowSelected(row);
    if (manager_.sdImport.ownsList(list))
        manager_.sdImport.rowSelected(row, column);
    if (manager_.sdExport.ownsList(list))
        manager_.sdExport.rowSelected(row, column);
    if (manager_.meshTab.ownsList(list))
        manager_.meshTab.rowSelected(row);
}

}  // namespace kestrano::manager

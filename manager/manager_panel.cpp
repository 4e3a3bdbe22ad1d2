#include "manager/manager_panel.h"

#include "hostapi/panels.h"
#include "manager/item_tables.h"
#include "manager/manager_instance.h"

namespace kestrano::manager {

std::unique_ptr<ManagerPanel> ManagerPanel::create(ManagerInstance &manager) {
    std::unique_ptr<ManagerPanel> self(new ManagerPanel(manager));
    self->panel_ = host::ClassicPanel::create("Kestrano Plug-in Manager", *self);
    if (!self->panel_)
        return nullptr;
    host::ClassicPanel &panel = *self->panel_;
    panel.setSize(450, 440);
    self->tabs_ = panel.tabChoice("Plug-ins", kTabNames);
    panel.setInt(self->tabs_, manager.currentTab);
    manager.particleTab.build(panel, self->sets_[ParticleImportTabIndex]);
    manager.meshTab.build(panel, self->sets_[MeshImportTabIndex]);
    manager.meshExport.build(panel, self->sets_[MeshExportTabIndex]);
    return self;
}

ManagerPanel::~ManagerPanel() {
    // The tabs' forms go before the panel that embeds them.
    manager_.particleTab.releasePanel();
    manager_.meshTab.releasePanel();
    manager_.meshExport.releasePanel();
}

bool ManagerPanel::open() { return panel_->open(KH_CLASSIC_OPEN_NONBLOCKING); }

void ManagerPanel::showCurrentTab() {
    for (int tab = 0; tab < kTabCount; ++tab)
        for (KhClassicControl *control : sets_[static_cast<std::size_t>(tab)])
            tab == manager_.currentTab ? panel_->draw(control) : panel_->erase(control);
    panel_->redrawAll();
}

void ManagerPanel::redrawAll() { panel_->redrawAll(); }

void ManagerPanel::redrawCurrentList() {
    if (manager_.currentTab == ParticleImportTabIndex)
        manager_.particleTab.redrawList();
    if (manager_.currentTab == MeshImportTabIndex)
        manager_.meshTab.redrawList();
}

void ManagerPanel::switchTab() {
    manager_.currentTab = panel_->getInt(tabs_);
    switch (manager_.currentTab) {
    case SdExportTabIndex: rebuildObjectTable(); break;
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
    if (!manager_.particleTab.clicked(control))
        manager_.meshTab.clicked(control);
}

int ManagerPanel::rowCount(KhClassicControl *list) {
    if (manager_.particleTab.ownsList(list))
        return manager_.particleTab.rowCount();
    return manager_.meshTab.ownsList(list) ? manager_.meshTab.rowCount() : 0;
}

const char *ManagerPanel::cellText(KhClassicControl *list, int row, int column) {
    if (manager_.particleTab.ownsList(list))
        return manager_.particleTab.cellText(row, column);
    return manager_.meshTab.ownsList(list) ? manager_.meshTab.cellText(row, column) : nullptr;
}

void ManagerPanel::rowSelected(KhClassicControl *list, int row, int) {
    if (manager_.particleTab.ownsList(list))
        manager_.particleTab.rowSelected(row);
    if (manager_.meshTab.ownsList(list))
        manager_.meshTab.rowSelected(row);
}

}  // namespace kestrano::manager

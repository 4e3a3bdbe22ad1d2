#include "manager/manager_panel.h"

#include "hostapi/panels.h"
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
    for (const std::unique_ptr<ManagerTab> &tab : manager.tabs())
        self->titles_.push_back(tab->title());
    self->tabs_ = panel.tabChoice("Plug-ins", self->titles_);
    panel.setInt(self->tabs_, manager.currentTab);
    self->sets_.resize(manager.tabs().size());
    for (std::size_t i = 0; i < manager.tabs().size(); ++i)
        manager.tabs()[i]->build(panel, self->sets_[i]);
    return self;
}

ManagerPanel::~ManagerPanel() {
    // The tabs' forms go before the panel that embeds them.
    for (const std::unique_ptr<ManagerTab> &tab : manager_.tabs())
        tab->releasePanel();
}

bool ManagerPanel::open() { return panel_->open(KH_PAN_OPEN_NO_BUTTONS); }

void ManagerPanel::showCurrentTab() {
    for (std::size_t tab = 0; tab < sets_.size(); ++tab)
        for (KhClassicControl *control : sets_[tab])
            static_cast<int>(tab) == manager_.currentTab ? panel_->draw(control) : panel_->erase(control);
    panel_->redrawAll();
}

void ManagerPanel::redrawAll() {
    // The pick lists show the item tables as they are now.
    if (ManagerTab *shown = manager_.shownTab())
        shown->beforeRedraw();
    panel_->redrawAll();
}

void ManagerPanel::switchTab() {
    manager_.currentTab = panel_->getInt(tabs_);
    if (ManagerTab *shown = manager_.shownTab())
        shown->becameCurrent();
    showCurrentTab();
}

ManagerTab *ManagerPanel::listOwner(KhClassicControl *list) const {
    for (const std::unique_ptr<ManagerTab> &tab : manager_.tabs())
        if (tab->ownsList(list))
            return tab.get();
    return nullptr;
}

void ManagerPanel::clicked(KhClassicControl *control) {
    if (control == tabs_) {
        switchTab();
        return;
    }
    for (const std::unique_ptr<ManagerTab> &tab : manager_.tabs())
        if (tab->clicked(control))
            return;
}

int ManagerPanel::rowCount(KhClassicControl *list) {
    ManagerTab *owner = listOwner(list);
    return owner ? owner->listRowCount() : 0;
}

const char *ManagerPanel::cellText(KhClassicControl *list, int row, int column) {
    ManagerTab *owner = listOwner(list);
    return owner ? owner->listCellText(row, column) : nullptr;
}

void ManagerPanel::rowSelected(KhClassicControl *list, int row, int column) {
    if (ManagerTab *owner = listOwner(list))
        owner->listRowSelected(row, column);
}

}  // namespace kestrano::manager

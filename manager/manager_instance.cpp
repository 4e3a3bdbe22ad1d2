/*
 * Owns the manager's tabs and passes saving, loading and the host's events on to them. Saving
 * nests one tagged block per tab in an outer block; loading finds tabs by tag, or by their order
 * in the older layout. Tabs hear events even with no panel, while redrawing needs one.
 */
#include "manager/manager_instance.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/version.h"
#include "manager/item_tables.h"
#include "manager/manager_panel.h"

namespace kestrano::manager {

namespace {

constexpr const char *kBlockName = "RERevezuv";

}  // namespace

ManagerInstance::ManagerInstance() { std::snprintf(title_, sizeof title_, "Kestrano Plug-in Manager v%s", kVersion); }

ManagerInstance::~ManagerInstance() {
    // The panel's controls call back into the tabs until it is gone.
    panel_.reset();
}

std::unique_ptr<ManagerInstance> ManagerInstance::create() { return create(managerTabRows()); }

std::unique_ptr<ManagerInstance> ManagerInstance::create(std::span<const ManagerTabRow> rows) {
    std::unique_ptr<ManagerInstance> self(new ManagerInstance());
    self->tabs_.reserve(rows.size());
    // A row that makes no tab is skipped, so tab indices can differ from row indices: if the
    // second of three rows yields nothing, the third row's tab has index 1.
    for (const ManagerTabRow &row : rows)
        if (std::unique_ptr<ManagerTab> tab = row.make ? row.make() : nullptr)
            self->tabs_.push_back(std::move(tab));
    return self;
}

ManagerTab *ManagerInstance::shownTab() const {
    if (currentTab < 0 || static_cast<std::size_t>(currentTab) >= tabs_.size())
        return nullptr;
    return tabs_[static_cast<std::size_t>(currentTab)].get();
}

void ManagerInstance::save(const KhSaveState &state) const {
    host::BlockWriter w(state);
    w.tag(kBlockName);
    for (const std::unique_ptr<ManagerTab> &tab : tabs_) {
        w.tag(tab->blockTag());
        tab->saveBlock(w);
        w.end();
    }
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
    // The matching tab reads its block from this same reader inside the callback; the return ends
    // only this callback, at the first tab whose tag fits.
    reader.readSettings([&](std::string_view key, std::string_view) {
        for (const std::unique_ptr<ManagerTab> &tab : tabs_)
            if (key == tab->blockTag()) {
                tab->loadBlock(reader);
                return;
            }
    });
}

void ManagerInstance::loadPositional(host::BlockReader &reader, const KhLoadState &state) {
    // Each tab has to read past all its own values, as the next one starts where it stopped.
    for (const std::unique_ptr<ManagerTab> &tab : tabs_)
        tab->loadPositionalPart(reader, state);
}

void ManagerInstance::openInterface() {
    if (!panel_) {
        panel_ = ManagerPanel::create(*this);
        // After a failed creation panel_ stays null, so the next call tries again.
        if (!panel_)
            return;
        panel_->showCurrentTab();
    }
    panel_->open();
}

void ManagerInstance::event(const host::MasterEvent &event) {
    TabEvent heard{event, panel_ != nullptr, false, false, pendingRefresh};
    bool renamed = false;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        heard.current = static_cast<int>(i) == currentTab;
        // The call stands left of || so that a tab still hears the event after an earlier one
        // returned true.
        renamed = tabs_[i]->heard(heard) || renamed;
    }
    if (!panel_)
        return;
    bool redraw = false;
    // Runs after the loop because `renamed` gathers the answers of all tabs.
    if (ManagerTab *shown = shownTab())
        redraw = shown->currentEvent(TabEvent{event, true, true, renamed, pendingRefresh});
    if (event.code == KH_MASTER_EVENT_SELECTION_CHANGED) {
        if (pendingRefresh == kCameraRemoved)
            rebuildCameraTable();
        redraw = redraw || pendingRefresh != 0;
    }
    if (redraw)
        panel_->redrawAll();
}

}  // namespace kestrano::manager

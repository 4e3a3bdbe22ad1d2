#pragma once
// What the manager asks of a tab. Each tab lives beside its subsystem and the
// composition root lists them as rows, so the manager knows none by name: its
// saved block, panel and events are loops over the rows.

#include <memory>
#include <span>
#include <vector>

#include "host/classic_panel.h"
#include "host/master_event.h"
#include "host/saved_block.h"
#include "hostapi/states.h"

namespace kestrano::manager {

/// `pendingRefresh` values after a removal.
inline constexpr int kObjectRemoved = 1;
inline constexpr int kCameraRemoved = 2;

/// A host event as one tab hears it.
struct TabEvent {
    const host::MasterEvent &event;
    /// The manager's panel exists (its controls may be shown).
    bool panelOpen = false;
    /// This tab is the one shown.
    bool current = false;
    /// A name a registry keeps for its lists changed (set once every tab has heard).
    bool renamed = false;
    /// What the next selection event must refresh after a removal.
    int &pendingRefresh;
};

class ManagerTab {
public:
    virtual ~ManagerTab() = default;

    /// The tab control's label.
    virtual const char *title() const = 0;
    /// The tag of the tab's block inside the manager's.
    virtual const char *blockTag() const = 0;
    virtual void saveBlock(host::BlockWriter &writer) const = 0;
    /// Reads the tab's block, its closing "End" included.
    virtual void loadBlock(host::BlockReader &reader) = 0;
    /// The tab's part of the older positional block; a tab newer than that
    /// layout reads nothing.
    virtual void loadPositionalPart(host::BlockReader &, const KhLoadState &) {}

    /// Makes the tab's controls on the manager panel (`panel` is borrowed
    /// until releasePanel) and appends them to `set`.
    virtual void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) = 0;
    /// The tab's forms go before the panel that embeds them.
    virtual void releasePanel() = 0;
    /// The tab became the one shown: its lists read the scene again.
    virtual void becameCurrent() {}
    /// The panel is about to be redrawn while this tab is shown.
    virtual void beforeRedraw() {}

    /// The panel's callbacks; false, 0 or null for another tab's control.
    virtual bool clicked(KhClassicControl *) { return false; }
    virtual bool ownsList(KhClassicControl *) const { return false; }
    virtual int listRowCount() const { return 0; }
    virtual const char *listCellText(int, int) { return nullptr; }
    virtual void listRowSelected(int, int) {}

    /// Every tab hears each event first, shown or not, panel or not; true
    /// when a name that a registry keeps changed.
    virtual bool heard(const TabEvent &) { return false; }
    /// Then the tab shown, while the panel exists: true when the panel is to
    /// be redrawn.
    virtual bool currentEvent(const TabEvent &) { return false; }
};

/// One row of the manager's tab list: the block's order and the tab control's.
struct ManagerTabRow {
    std::unique_ptr<ManagerTab> (*make)();
};

/// The module's tabs, listed by the composition root.
std::span<const ManagerTabRow> managerTabRows();

}  // namespace kestrano::manager

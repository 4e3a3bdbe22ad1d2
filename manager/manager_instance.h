#pragma once
// RERevezuv: the plug-in manager, one per scene. It owns its tabs, one per
// row of its tab list, wraps their saved blocks in its own, hands them the
// host's events and shows its tabbed panel.

#include <memory>
#include <span>
#include <vector>

#include "host/master_event.h"
#include "hostapi/master.h"
#include "hostapi/states.h"
#include "manager/manager_tab.h"

namespace kestrano::manager {

class ManagerPanel;

class ManagerInstance {
public:
    /// A manager over the module's tabs.
    static std::unique_ptr<ManagerInstance> create();
    /// A manager over `rows`, in the tab control's and the saved block's order.
    static std::unique_ptr<ManagerInstance> create(std::span<const ManagerTabRow> rows);
    ~ManagerInstance();
    ManagerInstance(const ManagerInstance &) = delete;
    ManagerInstance &operator=(const ManagerInstance &) = delete;

    const char *describe() const { return title_; }
    void save(const KhSaveState &state) const;
    void load(const KhLoadState &state);
    void event(const host::MasterEvent &event);
    /// Builds the panel on first use, then opens it.
    void openInterface();

    /// The index of the tab shown, in row order.
    int currentTab = 0;
    int pendingRefresh = 0;

    const std::vector<std::unique_ptr<ManagerTab>> &tabs() const { return tabs_; }
    /// The tab shown; null when `currentTab` names none.
    ManagerTab *shownTab() const;
    ManagerPanel *panel() const { return panel_.get(); }

private:
    ManagerInstance();
    void loadTagged(host::BlockReader &reader);
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

    std::vector<std::unique_ptr<ManagerTab>> tabs_;
    std::unique_ptr<ManagerPanel> panel_;
    char title_[68] = {};
};

}  // namespace kestrano::manager

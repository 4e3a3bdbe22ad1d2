#pragma once
// The manager's tabbed classic panel: a control set per tab, one shown at a time.

#include <memory>
#include <vector>

#include "host/classic_panel.h"

namespace kestrano::manager {

class ManagerInstance;
class ManagerTab;

class ManagerPanel final : public host::ClassicPanelListener {
public:
    /// None when the host gives no panel. `manager` is borrowed and outlives the panel.
    static std::unique_ptr<ManagerPanel> create(ManagerInstance &manager);
    ~ManagerPanel() override;

    bool open();
    /// Draws the current tab's controls, erases every other's, redraws the panel.
    void showCurrentTab();
    void redrawAll();

    // host::ClassicPanelListener
    void clicked(KhClassicControl *control) override;
    int rowCount(KhClassicControl *list) override;
    const char *cellText(KhClassicControl *list, int row, int column) override;
    void rowSelected(KhClassicControl *list, int row, int column) override;

private:
    explicit ManagerPanel(ManagerInstance &manager) : manager_(manager) {}
    void switchTab();
    /// The tab whose list `list` is; null for none.
    ManagerTab *listOwner(KhClassicControl *list) const;

    ManagerInstance &manager_;
    std::unique_ptr<host::ClassicPanel> panel_;
    KhClassicControl *tabs_ = nullptr;
    std::vector<const char *> titles_;
    std::vector<std::vector<KhClassicControl *>> sets_;
};

}  // namespace kestrano::manager

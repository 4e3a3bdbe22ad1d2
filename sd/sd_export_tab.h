#pragma once
// The manager's "SD Export" tab: the form of file, frames, scale and picks,
// the "Objects" list with its buttons, and "Export".

#include <memory>
#include <string>
#include <vector>

#include "host/classic_panel.h"
#include "host/form_panel.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "manager/manager_tab.h"
#include "sd/sd_export_settings.h"

namespace kestrano::sd {

class SdExportTab final : public manager::ManagerTab, public host::FormPanelListener {
public:
    SdExportTab() = default;
    SdExportTab(const SdExportTab &) = delete;
    SdExportTab &operator=(const SdExportTab &) = delete;

    sd::SdExportSettings settings;

    void save(host::BlockWriter &writer) const { settings.save(writer); }
    void load(host::BlockReader &reader) { settings.load(reader); }
    void loadPositional(host::BlockReader &reader, const KhLoadState &state) { settings.loadPositional(reader, state); }
    /// Once the scene has loaded: the saved camera and objects are taken over.
    void afterLoad();

    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override;
    void releasePanel() override;
    /// The pick lists from the manager's camera and object tables, and the form's values.
    void showForm();

    bool clicked(KhClassicControl *control) override;
    bool ownsList(KhClassicControl *control) const override { return control != nullptr && control == list_; }
    int rowCount() const { return static_cast<int>(settings.objects.size()); }
    const char *cellText(int row, int column);
    void rowSelected(int row, int column);
    void redrawList();

    /// A camera or object removed from the scene: a chosen one gives way to
    /// the scene's first of its kind.
    void itemRemoved(KhItemId item, int itemType);
    /// The listed record of a changed object is built again.
    void itemChanged(KhItemId item);

    /// "Export": the checks, then the run.
    void runExport();

    // manager::ManagerTab
    const char *title() const override { return "SD Export"; }
    const char *blockTag() const override;
    void saveBlock(host::BlockWriter &writer) const override { save(writer); }
    void loadBlock(host::BlockReader &reader) override;
    void loadPositionalPart(host::BlockReader &reader, const KhLoadState &state) override {
        loadPositional(reader, state);
    }
    void becameCurrent() override;
    void beforeRedraw() override { showForm(); }
    int listRowCount() const override { return rowCount(); }
    const char *listCellText(int row, int column) override { return cellText(row, column); }
    void listRowSelected(int row, int column) override { rowSelected(row, column); }
    bool heard(const manager::TabEvent &event) override;
    bool currentEvent(const manager::TabEvent &event) override;

    // host::FormPanelListener
    int changed(unsigned int controlId, int event) override;

private:
    host::ClassicPanel *panel_ = nullptr;
    std::unique_ptr<host::FormPanel> form_;
    KhClassicControl *formControl_ = nullptr;
    KhClassicControl *list_ = nullptr;
    KhClassicControl *addButton_ = nullptr;
    KhClassicControl *addAllButton_ = nullptr;
    KhClassicControl *addSelectedButton_ = nullptr;
    KhClassicControl *deleteButton_ = nullptr;
    KhClassicControl *deleteAllButton_ = nullptr;
    KhClassicControl *exportButton_ = nullptr;
    /// The pick lists' items and names as last shown, in table order.
    std::vector<KhItemId> cameraItems_, objectItems_;
    std::vector<std::string> cameraNames_, objectNames_;
};

}  // namespace kestrano::sd

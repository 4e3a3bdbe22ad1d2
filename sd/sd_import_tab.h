#pragma once
// The manager's "SD Import" tab: its form of files and choices, the import
// it runs, and the list of every object that carries an SD animation.

#include <memory>
#include <string>
#include <vector>

#include "host/classic_panel.h"
#include "host/form_panel.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "manager/manager_tab.h"
#include "sd/sd_import_settings.h"

namespace kestrano::sd {

class SdImportTab final : public manager::ManagerTab, public host::FormPanelListener {
public:
    SdImportTab() = default;
    SdImportTab(const SdImportTab &) = delete;
    SdImportTab &operator=(const SdImportTab &) = delete;

    SdImportSettings settings;

    void save(host::BlockWriter &writer) const { saveSdImportBlock(settings, writer); }
    void load(host::BlockReader &reader) { loadSdImportBlock(settings, reader); }

    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override;
    void releasePanel() override;

    bool clicked(KhClassicControl *control) override;
    bool ownsList(KhClassicControl *control) const override { return control != nullptr && control == list_; }
    int rowCount() const;
    const char *cellText(int row, int column);
    void rowSelected(int row, int column);
    void redrawList();

    /// The item of the row last clicked, KH_NO_ITEM when none (or its entry is gone).
    KhItemId selectedItem() const;

    /// The "Import" button.
    void runImport();

    // manager::ManagerTab
    const char *title() const override { return "SD Import"; }
    const char *blockTag() const override { return kSdImportBlockName; }
    void saveBlock(host::BlockWriter &writer) const override { save(writer); }
    void loadBlock(host::BlockReader &reader) override;
    // The older layout's SD Import part is read as the tagged keys are.
    void loadPositionalPart(host::BlockReader &reader, const KhLoadState &) override { load(reader); }
    int listRowCount() const override { return rowCount(); }
    const char *listCellText(int row, int column) override { return cellText(row, column); }
    void listRowSelected(int row, int column) override { rowSelected(row, column); }
    bool heard(const manager::TabEvent &event) override;
    bool currentEvent(const manager::TabEvent &event) override;

    // host::FormPanelListener
    int changed(unsigned int controlId, int event) override;

private:
    void showForm();
    void edit();

    host::ClassicPanel *panel_ = nullptr;
    std::unique_ptr<host::FormPanel> form_;
    KhClassicControl *formControl_ = nullptr;
    KhClassicControl *list_ = nullptr;
    KhClassicControl *editButton_ = nullptr;
    /// The selected row's item: entries may go at any time, so none is held.
    KhItemId selected_ = KH_NO_ITEM;
    std::string cell_;
};

}  // namespace kestrano::sd

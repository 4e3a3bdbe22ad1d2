#pragma once
// The manager's "Particle Import" tab: picks a particle sequence, adds an
// item with the particle importer for it, and lists, edits and removes the
// importers' particle systems.

#include <memory>
#include <string>
#include <vector>

#include "host/classic_panel.h"
#include "host/form_panel.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "manager/manager_tab.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_import {

class ParticleImportTab final : public manager::ManagerTab, public host::FormPanelListener {
public:
    ParticleImportTab();
    ParticleImportTab(const ParticleImportTab &) = delete;
    ParticleImportTab &operator=(const ParticleImportTab &) = delete;

    /// `Type`, `File`, `Dir`, `Name` and `Padding` are the tab's; the rest stays at zero.
    sequence::SequenceDescriptor &sequence() { return sequence_; }
    const sequence::SequenceDescriptor &sequence() const { return sequence_; }

    /// The tab's keys inside the manager's "VX_ParticleImport" wrapper.
    void saveKeys(host::BlockWriter &writer) const;
    void loadKeys(host::BlockReader &reader);
    /// The older layout: three strings and an integer.
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

    /// Makes the tab's form and controls on the manager panel (`panel` is
    /// borrowed until releasePanel) and appends the controls to `set`.
    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override;
    void releasePanel() override;

    /// The panel's callbacks for the tab's controls; false for another's control.
    bool clicked(KhClassicControl *control) override;
    bool ownsList(KhClassicControl *control) const override { return control != nullptr && control == list_; }
    int rowCount() const;
    const char *cellText(int row, int column);
    void rowSelected(int row);
    /// Shows the list again (the registry may have changed).
    void redrawList();

    KhItemId selectedItem() const { return selected_; }
    /// A removed item is no longer the selected one.
    void itemRemoved(KhItemId item);

    // manager::ManagerTab
    const char *title() const override { return "Particle Import"; }
    const char *blockTag() const override;
    void saveBlock(host::BlockWriter &writer) const override { saveKeys(writer); }
    void loadBlock(host::BlockReader &reader) override { loadKeys(reader); }
    void loadPositionalPart(host::BlockReader &reader, const KhLoadState &state) override {
        loadPositional(reader, state);
    }
    int listRowCount() const override { return rowCount(); }
    const char *listCellText(int row, int column) override { return cellText(row, column); }
    void listRowSelected(int row, int) override { rowSelected(row); }
    bool heard(const manager::TabEvent &event) override;
    bool currentEvent(const manager::TabEvent &event) override;

    // host::FormPanelListener
    int changed(unsigned int controlId, int event) override;

private:
    bool pick(const std::string &text);
    void add();
    void edit();
    void remove();
    void showForm();

    sequence::SequenceDescriptor sequence_;
    host::ClassicPanel *panel_ = nullptr;
    std::unique_ptr<host::FormPanel> form_;
    KhClassicControl *formControl_ = nullptr;
    KhClassicControl *importAs_ = nullptr;
    KhClassicControl *list_ = nullptr;
    KhClassicControl *addButton_ = nullptr;
    KhClassicControl *editButton_ = nullptr;
    KhClassicControl *deleteButton_ = nullptr;
    KhItemId selected_ = KH_NO_ITEM;
    int selectedRow_ = -1;
    std::string cell_;
};

}  // namespace kestrano::particle_import

#pragma once
// The manager's "Mesh Import" tab: picks a mesh sequence, adds an item with
// the mesh importer and replacement for it, and lists, edits and removes the
// objects that carry the mesh importer.

#include <memory>
#include <string>
#include <vector>

#include "core/string_setting.h"
#include "host/classic_panel.h"
#include "host/form_panel.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "manager/manager_tab.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::mesh {

/// One listed object: the item and its name, with " (R)" when it carries the
/// mesh replacement too, in a 64-byte text.
struct MeshObjectEntry {
    KhItemId item = KH_NO_ITEM;
    std::string displayName;
};

class MeshImportTab final : public manager::ManagerTab, public host::FormPanelListener {
public:
    MeshImportTab();
    MeshImportTab(const MeshImportTab &) = delete;
    MeshImportTab &operator=(const MeshImportTab &) = delete;

    /// The tab's keys inside the manager's "VX_MeshImport" wrapper.
    void saveKeys(host::BlockWriter &writer) const;
    void loadKeys(host::BlockReader &reader);
    /// The older layout: three strings, an integer and a string.
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

    /// `Type`, `File`, `Dir`, `Name` and `Padding` are the tab's.
    sequence::SequenceDescriptor &sequence() { return sequence_; }
    const sequence::SequenceDescriptor &sequence() const { return sequence_; }
    core::StringSetting ObjDir;
    core::StringSetting SurfaceFile;

    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override;
    void releasePanel() override;

    bool clicked(KhClassicControl *control) override;
    bool ownsList(KhClassicControl *control) const override { return control != nullptr && control == list_; }
    int rowCount() const { return static_cast<int>(objects_.size()); }
    const char *cellText(int row, int column);
    void rowSelected(int row);
    void redrawList();

    /// Walks the scene's objects again for those carrying the mesh importer.
    void rebuildObjectList();
    /// Takes a removed item out of the list (the host still lists it while
    /// it tells of the removal, so a rebuild would keep it).
    void itemRemoved(KhItemId item);
    const std::vector<MeshObjectEntry> &objects() const { return objects_; }
    KhItemId selectedObject() const { return selected_; }

    /// Saves each listed object shown from an ".lwo" frame once more under
    /// its sequence's base name, in the sequence's folder.
    void saveMeshObjects();

    // manager::ManagerTab
    const char *title() const override { return "Mesh Import"; }
    const char *blockTag() const override;
    void saveBlock(host::BlockWriter &writer) const override { saveKeys(writer); }
    void loadBlock(host::BlockReader &reader) override { loadKeys(reader); }
    void loadPositionalPart(host::BlockReader &reader, const KhLoadState &state) override {
        loadPositional(reader, state);
    }
    void becameCurrent() override { rebuildObjectList(); }
    int listRowCount() const override { return rowCount(); }
    const char *listCellText(int row, int column) override { return cellText(row, column); }
    void listRowSelected(int row, int) override { rowSelected(row); }
    bool heard(const manager::TabEvent &event) override;
    bool currentEvent(const manager::TabEvent &event) override;

    // host::FormPanelListener
    int changed(unsigned int controlId, int event) override;

private:
    void pick(const std::string &text);
    void add();
    void edit();
    void remove();
    void showForm();

    sequence::SequenceDescriptor sequence_;
    host::ClassicPanel *panel_ = nullptr;
    std::unique_ptr<host::FormPanel> form_;
    KhClassicControl *formControl_ = nullptr;
    KhClassicControl *list_ = nullptr;
    KhClassicControl *addButton_ = nullptr;
    KhClassicControl *editButton_ = nullptr;
    KhClassicControl *deleteButton_ = nullptr;
    std::vector<MeshObjectEntry> objects_;
    KhItemId selected_ = KH_NO_ITEM;
    int selectedRow_ = -1;
    std::string cell_;
};

}  // namespace kestrano::mesh

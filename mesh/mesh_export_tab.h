#pragma once
// The manager's "Mesh Export" tab: the object, folder, name, frame range and
// sections of a mesh export, its saved block, its form and the export run.

#include <memory>
#include <string>
#include <vector>

#include "host/classic_panel.h"
#include "host/form_panel.h"
#include "host/saved_block.h"
#include "manager/manager_tab.h"
#include "mesh/mesh_export_run.h"
#include "mesh/mesh_export_settings.h"

namespace kestrano::mesh {

class MeshExportTab final : public manager::ManagerTab, public host::FormPanelListener {
public:
    /// The settings with the host's defaults.
    MeshExportTab();
    MeshExportTab(const MeshExportTab &) = delete;
    MeshExportTab &operator=(const MeshExportTab &) = delete;

    mesh::MeshExportSettings settings;

    void save(host::BlockWriter &writer) const { mesh::saveMeshExportBlock(settings, writer); }
    void load(host::BlockReader &reader) { mesh::loadMeshExportBlock(settings, reader); }

    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override;
    void releasePanel() override;
    /// The tab became current (the object table is fresh): an item that is
    /// gone gives way to the default selection; the controls show the fields.
    void shown();
    /// A removed object leaves the pick list; when it was the chosen one, the
    /// first object left takes its place.
    void itemRemoved(KhItemId item);

    /// The run the "Export" button starts.
    void exportFrames();

    // manager::ManagerTab
    const char *title() const override { return "Mesh Export"; }
    const char *blockTag() const override;
    void saveBlock(host::BlockWriter &writer) const override { save(writer); }
    void loadBlock(host::BlockReader &reader) override;
    void becameCurrent() override;
    bool currentEvent(const manager::TabEvent &event) override;

    // host::FormPanelListener
    int changed(unsigned int controlId, int event) override;

private:
    void defaultSelection();
    void itemChanged();
    /// The controls show the pick list and the fields as they are.
    void showValues();
    void showFields();

    host::ClassicPanel *panel_ = nullptr;
    std::unique_ptr<host::FormPanel> form_;
    KhClassicControl *formControl_ = nullptr;
    /// The items behind the "Item" choices, in choice order.
    std::vector<KhItemId> choices_;
};

/// The object analysis for one frame of the run, with its remarks.
mesh::ExportAnalysis analyseForMeshExport(KhItemId object, const host::MeshAccess *mesh);

}  // namespace kestrano::mesh

#pragma once
// The mesh importer's settings panel: a "Setup" tab for the sequence, object
// folder, surface and frame range, a "Vertices" tab for velocity and texture.

#include <memory>
#include <string>

#include "host/form_panel.h"

namespace kestrano::mesh {

class MeshImportInstance;

/// One panel for one instance; the instance owns it and outlives it.
class MeshImportPanel final : public host::FormPanelListener {
public:
    /// The panel filled with the instance's values; none when the host gives no panel.
    static std::unique_ptr<MeshImportPanel> create(MeshImportInstance &instance);

    KhPanel *handle() const { return panel_ ? panel_->handle() : nullptr; }

    int changed(unsigned int controlId, int event) override;
    /// Shows the instance's last damaged frame ("" when none).
    void showDamagedFrame();

private:
    explicit MeshImportPanel(MeshImportInstance &instance) : instance_(instance) {}
    void fill();
    void pickFile(const std::string &text);
    void showSequence();

    MeshImportInstance &instance_;
    std::unique_ptr<host::FormPanel> panel_;
};

}  // namespace kestrano::mesh

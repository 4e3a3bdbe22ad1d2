#pragma once
// The importer's settings panel: a "Setup" tab for the sequence, cache,
// playback and between-frame settings, a "Particles" tab for the overrides.

#include <memory>
#include <string>

#include "host/form_panel.h"

namespace kestrano::particle_import {

class ParticleImportInstance;

/// Redraw answer of a change that refreshed the particles.
inline constexpr int kPanelRedrawRefreshed = 2;

/// One panel for one instance; the instance owns it and outlives it.
class ParticleImportPanel final : public host::FormPanelListener {
public:
    /// The panel filled with the instance's values; none when the host gives no panel.
    static std::unique_ptr<ParticleImportPanel> create(ParticleImportInstance &instance);

    /// Shows the panel; false when the host would not.
    bool open();
    /// The host's panel, for the interface record to hand over.
    KhPanel *handle() const { return panel_ ? panel_->handle() : nullptr; }

    /// Shows the instance's last damaged frame (or nothing) in its field.
    void showDamagedFrame();

    int changed(unsigned int controlId, int event) override;

private:
    explicit ParticleImportPanel(ParticleImportInstance &instance) : instance_(instance) {}
    void fill();
    bool pick(const std::string &text);
    void showRange();
    void renameItem();
    void resetEnvelope();
    void editDisplay();

    ParticleImportInstance &instance_;
    std::unique_ptr<host::FormPanel> panel_;
};

}  // namespace kestrano::particle_import

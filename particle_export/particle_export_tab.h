#pragma once
// The manager's "Particle Export" tab: its settings, the form panel that
// edits them (pages "Setup" and "Particle File"), the two item pick lists and
// the "Export" button that starts the run.

#include <memory>
#include <string>
#include <vector>

#include "host/classic_panel.h"
#include "host/form_panel.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "manager/manager_tab.h"
#include "particle_export/particle_export_setup.h"

namespace kestrano::particle_export {

/// One entry of a pick list: the item and its name as the list shows it.
struct PickEntry {
    KhItemId item = KH_NO_ITEM;
    std::string name;
};

class ParticleExportTab final : public manager::ManagerTab, public host::FormPanelListener {
public:
    /// The settings with the host's defaults.
    ParticleExportTab();
    ParticleExportTab(const ParticleExportTab &) = delete;
    ParticleExportTab &operator=(const ParticleExportTab &) = delete;

    ParticleExportSetup &setup() { return setup_; }
    const ParticleExportSetup &setup() const { return setup_; }

    void save(host::BlockWriter &writer) const { setup_.save(writer); }
    void load(host::BlockReader &reader, const KhLoadState &state) { setup_.load(reader, state); }
    void loadPositional(host::BlockReader &reader, const KhLoadState &state) { setup_.loadPositional(reader, state); }
    /// After a scene has loaded: a selected item the scene no longer holds is
    /// let go, and `current` follows the selection.
    void afterLoad();

    /// Builds the form and embeds it in the manager panel; adds its control to `set`.
    void build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) override;
    void releasePanel() override;

    /// New pick lists (the scene's objects with particle systems, and with
    /// points and polygons), shown at once; the selection stays.
    void setLists(std::vector<PickEntry> particleItems, std::vector<PickEntry> meshObjects);
    /// The tab became current (after setLists): a default item is chosen
    /// where needed, and the controls show the settings.
    void shown();
    /// An item left the scene: out of the pick lists, and no longer selected.
    void itemRemoved(KhItemId item);

    const std::vector<PickEntry> &particleItems() const { return particleItems_; }
    const std::vector<PickEntry> &meshObjects() const { return meshObjects_; }

    // manager::ManagerTab
    const char *title() const override { return "Particle Export"; }
    const char *blockTag() const override;
    void saveBlock(host::BlockWriter &writer) const override { save(writer); }
    void loadBlock(host::BlockReader &reader) override;
    void loadPositionalPart(host::BlockReader &reader, const KhLoadState &state) override {
        loadPositional(reader, state);
    }
    void becameCurrent() override;
    bool heard(const manager::TabEvent &event) override;
    bool currentEvent(const manager::TabEvent &event) override;

    // host::FormPanelListener
    int changed(unsigned int controlId, int event) override;

private:
    /// The pick lists read again from the manager's item tables (rebuilt first when `rebuild`).
    void refreshLists(bool rebuild);
    void showLists();
    void showSetup();
    void showParticleFile();
    void defaultSelection();
    void itemChanged();
    KhItemId pickedIn(unsigned int controlId) const;
    bool selectedIsListed() const;

    ParticleExportSetup setup_;
    std::vector<PickEntry> particleItems_;
    std::vector<PickEntry> meshObjects_;
    host::ClassicPanel *panel_ = nullptr;
    std::unique_ptr<host::FormPanel> form_;
    KhClassicControl *formControl_ = nullptr;
};

}  // namespace kestrano::particle_export

/*
 * Runs a form of two pages that edits export settings held in `setup_` and starts the export from
 * a button. Edits arrive in `changed`, which writes them to `setup_` or to the header of the
 * record `current` points to; the `show...` methods carry the values the other way. Manager events
 * refresh the scene's item tables, which are copied into two pick lists, and a position in a popup
 * is a position in the matching list. The lists must therefore be filled before a selection is
 * chosen or read back. The form exists only between `build` and `releasePanel`, while the settings
 * and lists outlive it.
 */
#include "particle_export/particle_export_tab.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/path_text.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/setting_controls.h"
#include "manager/item_tables.h"
#include "particle_export/particle_export_run.h"

namespace kestrano::particle_export {

namespace {

namespace rows = export_settings;
using host::settingControl;

// The ids run on from the first, so `EmitterScale` is 39847. A new control needs an id here, a
// description in `kControls`, a place on one of the two pages and a case in `changed`.
enum : unsigned int {
    ItemPopup = 39830,
    VertexToggle,
    MeshPopup,
    Directory,
    BaseName,
    Padding,
    StartFrame,
    EndFrame,
    IncFrame,
    ExportButton,
    FluidName,
    FluidType,
    FramesPerSecond,
    SceneScale,
    Radius,
    EmitterPosition,
    EmitterRotation,
    EmitterScale,
};

// Names and codes are parallel arrays: the popup reports a position and the header stores the code
// at that position. "Liquid" is position 1 and code 8, so reordering one array alone would write
// the wrong type.
constexpr const char *kFluidTypeNames[] = {"Gas", "Liquid", "Dumb", "Elastic"};
constexpr std::int32_t kFluidTypeCodes[] = {kFluidGas, kFluidLiquid, kFluidDumb, kFluidElastic};
constexpr const char *kFpsNames[] = {"30", "25", "24"};
constexpr std::int32_t kFpsCodes[] = {30, 25, 24};
/// The longest fluid name the header's field holds with its zero byte.
constexpr std::size_t kMaxFluidName = 249;

// Gives 0 for a code that is not in the table, so a header with 60 frames per second is shown as
// "30". The header itself keeps 60 until the artist changes that control.
template <std::size_t N>
int indexOf(const std::int32_t (&codes)[N], std::int32_t code) {
    for (std::size_t i = 0; i < N; ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return 0;
}

// The reverse of `indexOf`. Position 3 of the fluid types gives 7, while -1 or 4 gives
// `otherwise`, for which the callers pass the value already stored.
template <std::size_t N>
std::int32_t codeAt(const std::int32_t (&codes)[N], int index, std::int32_t otherwise) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? codes[index] : otherwise;
}

std::string withoutColons(std::string text) {
    std::replace(text.begin(), text.end(), ':', '_');
    return text;
}

// Unlike `indexOf`, this reports a miss as -1, because `selectedIsListed` has to tell a missing
// item from the first entry.
int indexIn(const std::vector<PickEntry> &list, KhItemId item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].item == item)
            return static_cast<int>(i);
    return -1;
}

void showVector(host::FormPanel &form, unsigned int id, const float (&v)[3]) {
    const double wide[3] = {v[0], v[1], v[2]};
    form.setVector(id, wide);
}

// The form works in doubles and the header in floats, so typed values are rounded to float
// precision here.
void readVector(const host::FormPanel &form, unsigned int id, float (&v)[3]) {
    double wide[3] = {};
    form.getVector(id, wide);
    for (int k = 0; k < 3; ++k)
        v[k] = static_cast<float>(wide[k]);
}

}  // namespace

ParticleExportTab::ParticleExportTab() : setup_(ParticleExportSetup::withHostDefaults()) {}

// Looks the record up without creating one, so a selected item that has no record leaves `current`
// null. The pointer has to be set again after a load because it belongs to the selection just
// read.
void ParticleExportTab::afterLoad() {
    // A negative type means that the scene does not hold the item. Without item information that
    // cannot be asked, and the selection is kept.
    if (setup_.selectedItem != KH_NO_ITEM && host::hasItemInfo() && host::itemType(setup_.selectedItem) < 0)
        setup_.selectedItem = KH_NO_ITEM;
    setup_.current = setup_.selectedItem != KH_NO_ITEM ? setup_.findSettings(setup_.selectedItem) : nullptr;
}

void ParticleExportTab::build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) {
    panel_ = &panel;
    // Controls that stand for a tab setting are described through its row. The popups, the button
    // and the header fields have no such row here, so their labels are written out.
    static constexpr host::FormControlDesc kControls[] = {
        {ItemPopup, "Item", "iPopTransform"},
        settingControl(VertexToggle, rows::kVertexExport, "iBoolean"),
        {MeshPopup, "", "iPopTransform"},
        settingControl(Directory, rows::kDir, "sFileName"),
        settingControl(BaseName, rows::kName, "string"),
        settingControl(Padding, rows::kPadding, "iSliderText"),
        settingControl(StartFrame, rows::kStartFrame, "integer"),
        settingControl(EndFrame, rows::kEndFrame, "integer"),
        settingControl(IncFrame, rows::kIncFrame, "integer"),
        {ExportButton, "Export", "vButton"},
        {FluidName, "Fluid Name", "string"},
        {FluidType, "Fluid Type", "iPopTransform"},
        {FramesPerSecond, "Frame / sec", "iPopTransform"},
        {SceneScale, "Scene scale", "float"},
        {Radius, "Radius", "float"},
        {EmitterPosition, "Emitter", "float3"},
        {EmitterRotation, "Emitter", "float3"},
        {EmitterScale, "Emitter", "float3"},
    };
    form_ = host::FormPanel::create("Voluxa Particle Export", kControls);
    // Without a form nothing is added to `set`. The `show...` methods and `changed` test `form_`
    // and return early.
    if (!form_)
        return;
    form_->fileRequester(Directory, "VX Particle Export Directory", "", KH_REQUESTER_FOLDER);
    host::settingRange(*form_, Padding, rows::kPadding);
    host::settingRange(*form_, IncFrame, rows::kIncFrame);
    form_->choices(FluidType, kFluidTypeNames);
    form_->choices(FramesPerSecond, kFpsNames);
    static constexpr unsigned int kSetupPage[] = {ItemPopup, VertexToggle, MeshPopup, Directory, BaseName,
                                                  Padding,   StartFrame,   EndFrame,  IncFrame,  ExportButton};
    static constexpr unsigned int kFilePage[] = {FluidName, FluidType,       FramesPerSecond, SceneScale,
                                                 Radius,    EmitterPosition, EmitterRotation, EmitterScale};
    form_->tab("Setup", kSetupPage);
    form_->tab("Particle File", kFilePage);
    form_->componentLabels(EmitterPosition, "Position X", "Emitter Position Y", "Emitter Position Z");
    form_->componentLabels(EmitterRotation, "Rotation X", "Emitter Rotation Y", "Emitter Rotation Z");
    form_->componentLabels(EmitterScale, "Scale X", "Emitter Scale Y", "Emitter Scale Z");
    // Indexed by "Export vertices": off, on.
    static constexpr int kWhenOff[] = {1, 0};
    // The two tables mirror each other, so exactly one popup is enabled for either state of the
    // toggle: the particle list at 0, the mesh list at 1.
    static constexpr int kWhenOn[] = {0, 1};
    static constexpr unsigned int kItem[] = {ItemPopup};
    static constexpr unsigned int kMesh[] = {MeshPopup};
    form_->enableWhen(VertexToggle, kItem, "Uncheck 'Export vertices' to select a particle system to export!",
                      kWhenOff);
    form_->enableWhen(VertexToggle, kMesh, "Check 'Export vertices' to select an object to export!", kWhenOn);
    // The controls are filled before the tab starts to listen, so filling them here does not come
    // back through `changed` as an edit.
    showLists();
    showSetup();
    showParticleFile();
    form_->listen(*this);
    formControl_ = panel.formPanel("VX Particle Exporter", form_->handle());
    panel.move(formControl_, 5, 33);
    set.push_back(formControl_);
}

// Only the form and the panel pointers go. A later `build` fills a new form from the settings and
// lists that stay here.
void ParticleExportTab::releasePanel() {
    form_.reset();
    panel_ = nullptr;
    formControl_ = nullptr;
}

void ParticleExportTab::setLists(std::vector<PickEntry> particleItems, std::vector<PickEntry> meshObjects) {
    particleItems_ = std::move(particleItems);
    meshObjects_ = std::move(meshObjects);
    showLists();
}

// Takes the item out of this tab's own copies of the lists. `current` is cleared together with the
// selection, so that header edits cannot reach the record of an item that is gone.
void ParticleExportTab::itemRemoved(KhItemId item) {
    const auto gone = [item](const PickEntry &entry) { return entry.item == item; };
    particleItems_.erase(std::remove_if(particleItems_.begin(), particleItems_.end(), gone), particleItems_.end());
    meshObjects_.erase(std::remove_if(meshObjects_.begin(), meshObjects_.end(), gone), meshObjects_.end());
    // Its record stays (and is saved) in case the item comes back with the scene.
    if (setup_.selectedItem == item) {
        setup_.selectedItem = KH_NO_ITEM;
        setup_.current = nullptr;
    }
    showLists();
}

// Searches both lists whatever the toggle says, so a selected mesh object still counts as listed
// while particle export is on.
bool ParticleExportTab::selectedIsListed() const {
    return indexIn(particleItems_, setup_.selectedItem) >= 0 || indexIn(meshObjects_, setup_.selectedItem) >= 0;
}

// Keeps a selection that is still listed and replaces it otherwise. The default comes first, so
// that the three `show...` calls display the final state.
void ParticleExportTab::shown() {
    if (setup_.selectedItem == KH_NO_ITEM || !selectedIsListed())
        defaultSelection();
    showLists();
    showSetup();
    showParticleFile();
}

// Takes the first entry of the list the toggle points to; an empty list leaves the selection as it
// was. The record is created before `itemChanged` because that call overwrites `Name`, which a new
// record takes as its fluid name.
void ParticleExportTab::defaultSelection() {
    const std::vector<PickEntry> &list = setup_.VertexExport == 1 ? meshObjects_ : particleItems_;
    if (list.empty())
        return;
    setup_.selectedItem = list.front().item;
    setup_.settingsFor(setup_.selectedItem);  // its fluid name is the base name from before the change
    itemChanged();
}

// Renames the export after the item and makes the item's record current. `Name` is set before
// `settingsFor`, so a record first created here gets the new item's name as its fluid name, while
// an existing record keeps its own.
void ParticleExportTab::itemChanged() {
    if (setup_.selectedItem == KH_NO_ITEM)
        return;
    const char *name = host::itemName(setup_.selectedItem);
    // An item with an empty name leaves the base name as it was.
    if (*name != '\0') {
        setup_.Name.assign(core::fileSafeName(name));
        if (form_)
            form_->setString(BaseName, setup_.Name.view());
    }
    // The pointer stays valid when more records are added, because `settings` holds each one
    // through its own `unique_ptr` and never removes any.
    setup_.current = &setup_.settingsFor(setup_.selectedItem);
    showParticleFile();
}

void ParticleExportTab::showLists() {
    if (!form_)
        return;
    // `names` only borrows the text of the entries, so the lists must not change between filling
    // it and handing it to the form.
    for (const auto &[id, list] : {std::pair{ItemPopup, &particleItems_}, std::pair{MeshPopup, &meshObjects_}}) {
        std::vector<const char *> names;
        names.reserve(list->size());
        for (const PickEntry &entry : *list)
            names.push_back(entry.name.c_str());
        form_->choices(id, names);
        // An item missing from this list gives -1, which is shown as entry 0. A selected mesh
        // object, for instance, can leave the particle popup on its first entry; `selectedItem` is
        // not touched by this.
        form_->setInt(id, std::max(0, indexIn(*list, setup_.selectedItem)));
    }
}

void ParticleExportTab::showSetup() {
    if (!form_)
        return;
    // Pairs each control with the row that knows its member in `setup_`, so one loop can show them
    // all.
    static constexpr std::pair<unsigned int, const export_settings::Row &> kShown[] = {
        {VertexToggle, rows::kVertexExport}, {Directory, rows::kDir},         {BaseName, rows::kName},
        {Padding, rows::kPadding},           {StartFrame, rows::kStartFrame}, {EndFrame, rows::kEndFrame},
        {IncFrame, rows::kIncFrame},
    };
    for (const auto &[id, row] : kShown)
        host::showSetting(*form_, id, row, setup_);
}

// Without a current record the fields are left showing what they showed before.
void ParticleExportTab::showParticleFile() {
    if (!form_ || setup_.current == nullptr)
        return;
    const sequence::ParticleBinHeader &h = setup_.current->header;
    form_->setString(FluidName, sequence::fluidNameText(h));
    form_->setInt(FluidType, indexOf(kFluidTypeCodes, h.fluidType));
    form_->setInt(FramesPerSecond, indexOf(kFpsCodes, h.fps));
    form_->setFloat(SceneScale, h.scale);
    form_->setFloat(Radius, h.radius);
    showVector(*form_, EmitterPosition, h.emitterPosition);
    showVector(*form_, EmitterRotation, h.emitterRotation);
    showVector(*form_, EmitterScale, h.emitterScale);
}

// Needs a form, which `changed` has checked. The index is only meaningful while the popup and the
// list hold the same entries, as `showLists` leaves them; an empty list gives no item.
KhItemId ParticleExportTab::pickedIn(unsigned int controlId) const {
    const std::vector<PickEntry> &list = controlId == MeshPopup ? meshObjects_ : particleItems_;
    const int index = form_->getInt(controlId);
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)].item
                                                                       : KH_NO_ITEM;
}

// Works in two stages. The first switch handles the "Setup" page, and each of its cases returns;
// the header fields fall through to the second switch, which needs a current record.
int ParticleExportTab::changed(unsigned int controlId, int event) {
    if (!form_ || (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT))
        return KH_PANEL_REDRAW_NONE;
    ParticleFileSettings *current = setup_.current;
    switch (controlId) {
    case ItemPopup:
    case MeshPopup:
        setup_.selectedItem = pickedIn(controlId);
        itemChanged();
        return KH_PANEL_REDRAW_ALL;
    case VertexToggle:
        setup_.VertexExport = form_->getInt(VertexToggle) != 0 ? 1 : 0;
        // The selection moves at once to what the newly enabled popup shows, so the toggle and the
        // selected item agree without another pick.
        setup_.selectedItem = pickedIn(setup_.VertexExport == 1 ? MeshPopup : ItemPopup);
        itemChanged();
        return KH_PANEL_REDRAW_ALL;
    case Directory: {
        const std::string text = form_->getString(Directory);
        if (text.size() > core::StringSetting::kMaxLength) {
            // A cut folder would be another folder.
            host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
            // The setting still holds the old folder, so the field is put back to match it.
            form_->setString(Directory, setup_.Dir.view());
        } else if (text.empty()) {
            setup_.Dir.clear();
        } else {
            setup_.Dir.assign(text);
        }
        return KH_PANEL_REDRAW_ALL;
    }
    case BaseName: {
        // Colons become underscores, so "smoke:a" is stored as "smoke_a". The field is then
        // rewritten from the setting to show what was kept.
        const std::string text = withoutColons(form_->getString(BaseName));
        if (text.empty())
            setup_.Name.clear();
        else
            setup_.Name.assign(text);
        form_->setString(BaseName, setup_.Name.view());
        return KH_PANEL_REDRAW_ALL;
    }
    case Padding: host::takeSetting(*form_, Padding, rows::kPadding, setup_); return KH_PANEL_REDRAW_NONE;
    case StartFrame: host::takeSetting(*form_, StartFrame, rows::kStartFrame, setup_); return KH_PANEL_REDRAW_NONE;
    case EndFrame: host::takeSetting(*form_, EndFrame, rows::kEndFrame, setup_); return KH_PANEL_REDRAW_NONE;
    case IncFrame:
        // A step below 1 is raised to 1, and the field is rewritten so that it shows the step in
        // use.
        setup_.IncFrame = std::max(1, form_->getInt(IncFrame));
        form_->setInt(IncFrame, setup_.IncFrame);
        return KH_PANEL_REDRAW_ALL;
    case ExportButton:
        // Value and track events also pass the test at the top, but only a hit may start an
        // export.
        if (event == KH_PANEL_EVENT_HIT)
            runParticleExport(setup_);
        showParticleFile();
        return KH_PANEL_REDRAW_ALL;
    default: break;
    }
    // Header edits have nowhere to go without a record and are dropped.
    if (current == nullptr)
        return KH_PANEL_REDRAW_NONE;
    sequence::ParticleBinHeader &h = current->header;
    switch (controlId) {
    case FluidName: {
        std::string text = form_->getString(FluidName);
        // Cuts to 249 bytes to leave room for the zero byte: a name of 300 bytes loses its last
        // 51.
        if (text.size() > kMaxFluidName)
            text.resize(kMaxFluidName);
        sequence::setFluidName(h, text);
        break;
    }
    case FluidType: h.fluidType = codeAt(kFluidTypeCodes, form_->getInt(FluidType), h.fluidType); break;
    case FramesPerSecond: h.fps = codeAt(kFpsCodes, form_->getInt(FramesPerSecond), h.fps); break;
    case SceneScale: h.scale = static_cast<float>(form_->getFloat(SceneScale)); break;
    case Radius: h.radius = static_cast<float>(form_->getFloat(Radius)); break;
    case EmitterPosition: readVector(*form_, EmitterPosition, h.emitterPosition); break;
    case EmitterRotation: readVector(*form_, EmitterRotation, h.emitterRotation); break;
    case EmitterScale: readVector(*form_, EmitterScale, h.emitterScale); break;
    default: return KH_PANEL_REDRAW_NONE;
    }
    return KH_PANEL_REDRAW_NONE;
}

const char *ParticleExportTab::blockTag() const { return kParticleExportBlock; }

// Whatever `load` leaves unread in the block is skipped afterwards, so that reading can go on
// behind it.
void ParticleExportTab::loadBlock(host::BlockReader &reader) {
    load(reader, reader.state());
    reader.skipToEnd();
}

// Callers pass false when they have just rebuilt the one table their event affects, which spares
// rebuilding the other.
void ParticleExportTab::refreshLists(bool rebuild) {
    if (rebuild) {
        manager::rebuildParticleItemTable();
        manager::rebuildGeometryTable();
    }
    // Copies items and names in slot order, so the pick lists do not change until the next refresh
    // or removal, even if the tables do.
    const auto entries = [](const manager::ItemTable &table) {
        std::vector<PickEntry> out;
        out.reserve(table.slots().size());
        for (const manager::ItemSlot &slot : table.slots())
            out.push_back({slot.item, slot.name});
        return out;
    };
    setLists(entries(manager::itemTables().particleItems), entries(manager::itemTables().geometry));
}

// The lists come first: `shown` checks the selection against them and may take its default from
// them.
void ParticleExportTab::becameCurrent() {
    refreshLists(true);
    shown();
}

// The selection is repaired after every scene load, even with the panel closed. Rebuilding the
// tables and lists waits until the tab is open and current.
bool ParticleExportTab::heard(const manager::TabEvent &tab) {
    if (tab.event.code != KH_MASTER_EVENT_SCENE_LOADED)
        return false;
    afterLoad();
    if (tab.panelOpen && tab.current)
        becameCurrent();
    return false;
}

bool ParticleExportTab::currentEvent(const manager::TabEvent &tab) {
    const host::MasterEvent &event = tab.event;
    switch (event.code) {
    case KH_MASTER_EVENT_SELECTION_CHANGED:
        // The mark is set by the removal case below; here it leads to a full rebuild of both
        // tables.
        if (tab.pendingRefresh == manager::kObjectRemoved)
            refreshLists(true);
        return false;
    case KH_MASTER_EVENT_ITEM_CHANGED: refreshLists(true); return true;
    case KH_MASTER_EVENT_ITEM_ADDED:
        // An added item redoes only the geometry table; the particle table is copied as it stands.
        manager::rebuildGeometryTable();
        refreshLists(false);
        return false;
    case KH_MASTER_EVENT_ITEM_REMOVED: {
        if (host::itemType(event.item) != KH_ITEM_OBJECT)
            return false;
        // The mark asks for a rebuild at a later selection event. Until then the item is taken out
        // of the tables and this tab's lists one by one, so both already agree.
        tab.pendingRefresh = manager::kObjectRemoved;
        manager::ItemTables &tables = manager::itemTables();
        tables.particleItems.remove(event.item);
        tables.objects.remove(event.item);
        // The mesh pick list is the geometry table: a removed object must leave it too.
        tables.geometry.remove(event.item);
        itemRemoved(event.item);
        return true;
    }
    case KH_MASTER_EVENT_SERVER_CHANGED:
        if (event.serverAction != KH_SERVER_APPLIED && event.serverAction != KH_SERVER_REMOVED)
            return false;
        // Applying or removing a server redoes only the particle table; other server actions have
        // returned above.
        manager::rebuildParticleItemTable();
        refreshLists(false);
        return true;
    default: return false;
    }
}

}  // namespace kestrano::particle_export

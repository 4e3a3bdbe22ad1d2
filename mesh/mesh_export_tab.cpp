/*
 * Runs the export form: one settings object is shown in the controls, and edits made there are
 * taken back into it. The settings hold an item id while the pick list works with indices, so
 * showValues refills choices_ along with the names and changed() looks the picked index up there.
 * The form exists only between build() and releasePanel(); outside that time the settings can
 * still be loaded and altered, because the code that shows them tests form_ first. Host events
 * arrive through currentEvent, which brings the object table up to date before the controls are
 * shown again.
 */
#include "mesh/mesh_export_tab.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/path_text.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/objects.h"
#include "host/setting_controls.h"
#include "hostapi/object_import.h"
#include "hostapi/services.h"
#include "manager/item_tables.h"
#include "mesh/mesh_import_server.h"
#include "mesh/mesh_replacement.h"
#include "sequence/sequence_path.h"

namespace kestrano::mesh {

using manager::ItemSlot;
using manager::itemTables;
using manager::rebuildObjectTable;

namespace {

namespace rows = mesh_export_settings;
using host::settingControl;

// build() creates the controls under these ids and changed() switches on them, so each id has to
// stay unique within the form.
enum : unsigned int {
    ItemControl = 42770,
    DirectoryControl = 42771,
    NameControl = 42772,
    PaddingControl = 42773,
    StartControl = 42774,
    EndControl = 42775,
    IncControl = 42776,
    ExportControl = 42777,
    TextureControl = 42778,
    VelocityControl = 42779,
    RecalculateControl = 42780,
    FluidsControl = 42781,
};

// The fields the panel shows as they are, in the order it shows them.
constexpr std::pair<unsigned int, const rows::Row &> kShownFields[] = {
    {DirectoryControl, rows::kDir},
    {NameControl, rows::kName},
    {PaddingControl, rows::kPadding},
    {StartControl, rows::kStartFrame},
    {EndControl, rows::kEndFrame},
    {IncControl, rows::kIncFrame},
    {TextureControl, rows::kTextureExport},
    {FluidsControl, rows::kNumFluids},
    {VelocityControl, rows::kVelocityExport},
    {RecalculateControl, rows::kRecalcVelocity},
};

constexpr const char *kNeedsTexture = "This option is available when the Export Texture flag is on!";
constexpr const char *kNeedsVelocity = "This option is available when the Export Velocity flag is on!";
// Compared as a prefix, so both "VX_Mesh_Weight" and "VX_Mesh_Weight2" count as fluid maps.
constexpr const char *kWeightPrefix = "VX_Mesh_Weight";
/// The pick list holds at most this many objects.
constexpr std::size_t kMostChoices = 4096;

// Replaces rather than removes, so the length stays the same: "a:b" becomes "a_b".
std::string withoutColons(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), ':', '_');
    return out;
}

// The scene's weight maps made for fluids.
int fluidWeightMaps() {
    int count = 0;
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // rfind a prefix test.
    for (const std::string &name : host::sceneVertexMapNames(KH_VMAP_WEIGHT))
        if (name.rfind(kWeightPrefix, 0) == 0)
            ++count;
    return count;
}

}  // namespace

MeshExportTab::MeshExportTab() : settings(mesh::defaultMeshExportSettings()) {}

void MeshExportTab::build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) {
    panel_ = &panel;
    static constexpr host::FormControlDesc kControls[] = {
        settingControl(ItemControl, rows::kItem, "iPopTransform"),
        settingControl(DirectoryControl, rows::kDir, "sFileName"),
        settingControl(NameControl, rows::kName, "string"),
        settingControl(PaddingControl, rows::kPadding, "iSliderText"),
        settingControl(StartControl, rows::kStartFrame, "integer"),
        settingControl(EndControl, rows::kEndFrame, "integer"),
        settingControl(IncControl, rows::kIncFrame, "integer"),
        settingControl(TextureControl, rows::kTextureExport, "iBoolean"),
        settingControl(FluidsControl, rows::kNumFluids, "integer"),
        settingControl(VelocityControl, rows::kVelocityExport, "iBoolean"),
        settingControl(RecalculateControl, rows::kRecalcVelocity, "iBoolean"),
        {ExportControl, "Export", "vButton"},
    };
    form_ = host::FormPanel::create("Voluxa Mesh Export", kControls);
    // Without a form nothing is added to the set, and the other methods find form_ null and leave
    // the controls alone.
    if (!form_)
        return;
    form_->fileRequester(DirectoryControl, "VX Mesh Export Directory", "", KH_REQUESTER_FOLDER);
    host::settingRange(*form_, PaddingControl, rows::kPadding);
    host::settingRange(*form_, IncControl, rows::kIncFrame);
    static constexpr unsigned int kFluids[] = {FluidsControl};
    static constexpr unsigned int kRecalculate[] = {RecalculateControl};
    // The number of fluids has a use only with texture export, and recalculation only with
    // velocity export; the text is the explanation tied to the disabled control.
    form_->enableWhen(TextureControl, kFluids, kNeedsTexture);
    form_->enableWhen(VelocityControl, kRecalculate, kNeedsVelocity);
    // The fields are filled in before listen(), so this first fill runs with no listener attached.
    showFields();
    form_->listen(*this);
    formControl_ = panel.formPanel("VX Mesh Exporter", form_->handle());
    panel.move(formControl_, 5, 33);
    set.push_back(formControl_);
}

// Lets go of the form and of the pointers into the host's panel. The settings stay, so a later
// build() shows the same values again.
void MeshExportTab::releasePanel() {
    form_.reset();
    panel_ = nullptr;
    formControl_ = nullptr;
}

void MeshExportTab::shown() {
    if (settings.Item == KH_NO_ITEM || !itemTables().objects.contains(settings.Item))
        defaultSelection();
    showFields();
}

void MeshExportTab::itemRemoved(KhItemId item) {
    // The host still lists the item while it tells of the removal: no rebuild here.
    itemTables().objects.remove(item);
    if (settings.Item == item) {
        settings.Item = itemTables().objects.first();
        itemChanged();
    }
    // showFields() would not do here: with no item left it calls defaultSelection(), which
    // rebuilds the table while the host still lists the removed object.
    showValues();
}

void MeshExportTab::defaultSelection() {
    rebuildObjectTable();
    const KhItemId first = itemTables().objects.first();
    if (first != KH_NO_ITEM)
        settings.Item = first;
    itemChanged();
}

// Derives the export name and the number of fluids from the chosen item, replacing whatever was
// typed for the earlier one. An object that carries the import or replacement server is named
// after its sequence; another object is named after the item, made fit for a file name.
void MeshExportTab::itemChanged() {
    if (settings.Item == KH_NO_ITEM)
        return;
    const bool sequence =
        host::serverIndexOnItem(settings.Item, KH_CLASS_DISPLACEMENT_HANDLER, MeshImportServer::kName) > 0 ||
        host::serverIndexOnItem(settings.Item, KH_CLASS_OBJECT_REPLACEMENT, MeshReplacementServer::kName) > 0;
    if (sequence) {
        const char *file = host::objectFileName(settings.Item);
        // When there is no object file, or no base name can be taken from it, the earlier name
        // stays.
        if (file != nullptr)
            if (std::optional<core::StringSetting> base = sequence::sequenceBaseName(file))
                settings.Name = *base;
    } else if (host::hasItemInfo()) {
        settings.Name.assign(core::fileSafeName(host::itemName(settings.Item)));
    }
    // The name field is updated here as well, since changed() calls this method without going
    // through showValues().
    if (form_)
        form_->setString(NameControl, settings.Name.view());
    const int maps = fluidWeightMaps();
    // Three matching maps give 3 fluids; a scene with none still gives 1.
    settings.NumFluids = maps > 0 ? maps : 1;
}

// Unlike showValues(), this first picks a default object when none is chosen, which rebuilds the
// object table.
void MeshExportTab::showFields() {
    if (!form_)
        return;
    if (settings.Item == KH_NO_ITEM)
        defaultSelection();
    showValues();
}

void MeshExportTab::showValues() {
    if (!form_)
        return;
    choices_.clear();
    // These pointers lead into the table's slots, so the table must not change before choices()
    // has taken the names.
    std::vector<const char *> names;
    for (const ItemSlot &slot : itemTables().objects.slots()) {
        if (choices_.size() == kMostChoices)
            break;
        // Id and name are added in the same step, so index i means the same object in both lists.
        choices_.push_back(slot.item);
        names.push_back(slot.name.c_str());
    }
    form_->choices(ItemControl, names);
    const auto at = std::find(choices_.begin(), choices_.end(), settings.Item);
    // The choice number is the distance from the start: an item in the third slot gives 2.
    form_->setInt(ItemControl, at == choices_.end() ? 0 : static_cast<int>(at - choices_.begin()));
    for (const auto &[id, row] : kShownFields)
        host::showSetting(*form_, id, row, settings);
}

int MeshExportTab::changed(unsigned int controlId, int event) {
    // Other events are dropped here, so the cases below see only value, track and hit events.
    if (!form_ || (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT))
        return KH_PANEL_REDRAW_NONE;
    mesh::MeshExportSettings &s = settings;
    switch (controlId) {
    case ItemControl: {
        const int index = form_->getInt(ItemControl);
        // An index outside the list keeps the current item.
        if (index >= 0 && static_cast<std::size_t>(index) < choices_.size())
            s.Item = choices_[static_cast<std::size_t>(index)];
        itemChanged();
        return KH_PANEL_REDRAW_ALL;
    }
    case DirectoryControl: {
        const std::string text = form_->getString(DirectoryControl);
        if (text.empty()) {
            s.Dir.clear();
        } else if (text.size() > core::StringSetting::kMaxLength) {
            // A cut folder would be another folder.
            host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
            // Dir was not touched, so the field goes back to the folder still in force.
            form_->setString(DirectoryControl, s.Dir.view());
        } else {
            s.Dir.assign(text);
        }
        return KH_PANEL_REDRAW_ALL;
    }
    case NameControl: {
        const std::string text = withoutColons(form_->getString(NameControl));
        if (text.empty())
            s.Name.clear();
        else
            s.Name.assign(text);
        // Written back so that the field shows the stored name, with its colons already replaced.
        form_->setString(NameControl, s.Name.view());
        return KH_PANEL_REDRAW_ALL;
    }
    case IncControl:
        // Raises a typed step of 0 or -3 to 1, and the next line shows the corrected value in the
        // field.
        s.IncFrame = std::max(form_->getInt(IncControl), 1);
        form_->setInt(IncControl, s.IncFrame);
        return KH_PANEL_REDRAW_ALL;
    case PaddingControl: host::takeSetting(*form_, controlId, rows::kPadding, s); return KH_PANEL_REDRAW_NONE;
    case StartControl: host::takeSetting(*form_, controlId, rows::kStartFrame, s); return KH_PANEL_REDRAW_NONE;
    case EndControl: host::takeSetting(*form_, controlId, rows::kEndFrame, s); return KH_PANEL_REDRAW_NONE;
    // This flag and the velocity flag ask for a full redraw because each one enables another
    // control; the plain values need none.
    case TextureControl: host::takeSetting(*form_, controlId, rows::kTextureExport, s); return KH_PANEL_REDRAW_ALL;
    case VelocityControl: host::takeSetting(*form_, controlId, rows::kVelocityExport, s); return KH_PANEL_REDRAW_ALL;
    case RecalculateControl:
        host::takeSetting(*form_, controlId, rows::kRecalcVelocity, s);
        return KH_PANEL_REDRAW_NONE;
    case FluidsControl: host::takeSetting(*form_, controlId, rows::kNumFluids, s); return KH_PANEL_REDRAW_NONE;
    case ExportControl:
        // A button can also send value or track events past the test above; only a hit starts the
        // run.
        if (event == KH_PANEL_EVENT_HIT)
            exportFrames();
        return KH_PANEL_REDRAW_NONE;
    default: return KH_PANEL_REDRAW_NONE;
    }
}

void MeshExportTab::exportFrames() { mesh::runMeshExport(settings, analyseForMeshExport); }

const char *MeshExportTab::blockTag() const { return kMeshExportBlock; }

void MeshExportTab::loadBlock(host::BlockReader &reader) {
    load(reader);
    // When the first line is not the tag, load() stops after that line, and this passes over the
    // rest of the block.
    reader.skipToEnd();
}

void MeshExportTab::becameCurrent() {
    // The table has to be rebuilt first, because shown() looks the chosen item up in it.
    rebuildObjectTable();
    shown();
}

// A removal is handled in two steps. The removal event only takes the object out of the table and
// marks kObjectRemoved as pending; a selection change that finds this mark then does the full
// rebuild.
bool MeshExportTab::currentEvent(const manager::TabEvent &tab) {
    const host::MasterEvent &event = tab.event;
    switch (event.code) {
    case KH_MASTER_EVENT_SELECTION_CHANGED:
        if (tab.pendingRefresh == manager::kObjectRemoved)
            becameCurrent();
        return false;
    case KH_MASTER_EVENT_ITEM_CHANGED: becameCurrent(); return true;
    case KH_MASTER_EVENT_ITEM_REMOVED:
        // The pick list holds objects only, so the removal of any other kind of item is ignored.
        if (host::itemType(event.item) != KH_ITEM_OBJECT)
            return false;
        tab.pendingRefresh = manager::kObjectRemoved;
        itemRemoved(event.item);
        return true;
    default: return false;
    }
}

}  // namespace kestrano::mesh

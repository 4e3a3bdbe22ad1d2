/*
 * Lets the user pick a particle file sequence, creates a null or partigon item carrying the
 * importer for it, and lists the existing particle systems for editing and removal. A picked path
 * goes through pick(), which fills the tab's sequence descriptor; add() then leaves that path as
 * the pending import just before it applies the importer. The list has no rows of its own: every
 * cell and selection is looked up in the particle system registry, so code that may change the
 * registry redraws the list and resolves the selected row again. One table of setting rows drives
 * initial values, saving, loading and the form. Controls exist only between build() and
 * releasePanel(), while the descriptor and the selection outlive them.
 */
#include "particle_import/particle_import_tab.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/string_setting.h"
#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/item_info.h"
#include "host/picked_path.h"
#include "host/setting_controls.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"
#include "manager/item_tables.h"
#include "particle_import/particle_import_server.h"
#include "particle_import/pending_import.h"
#include "particle_system/particle_system_registry.h"
#include "sequence/frame_format.h"
#include "sequence/sequence_path.h"
#include "sequence/sequence_type.h"

namespace kestrano::particle_import {

namespace {

// Control ids inside the form; changed() gets them back to tell which field was touched.
enum : unsigned int { FilePath = 33776, Name = 33777, Padding = 33778 };

using host::settingControl;
using Row = host::SettingRow<ParticleImportTab>;
// Turns a member pointer into a plain function that returns a reference to that field. The unary
// plus converts the captureless lambda to a function pointer, which a constexpr row can hold.
template <auto Field>
constexpr auto sequenceField = +[](ParticleImportTab &tab) -> auto & {
    return tab.sequence().*Field;
};
using sequence::SequenceDescriptor;

// In saved order, with their places in the older positional list.
constexpr Row kFile{"File", sequenceField<&SequenceDescriptor::File>, "File path", {}, {}, 0};
// Dir has no label because no control of the form shows it; its row is there for the table's other
// uses, such as saving and loading.
constexpr Row kDir{"Dir", sequenceField<&SequenceDescriptor::Dir>, nullptr, {}, {}, 1};
constexpr Row kName{"Name", sequenceField<&SequenceDescriptor::Name>, "Name", {}, {}, 2};
constexpr Row kPadding{"Padding", sequenceField<&SequenceDescriptor::Padding>, "Padding", {1, 10, 1}, 1, 3};
constexpr Row kRows[] = {kFile, kDir, kName, kPadding};
// The highest place number in the rows above, which is Padding's 3. It bounds the older layout, so
// it must not grow when a row without a place there is added.
constexpr int kLastPositional = 3;

constexpr const char *kNeedsFile = "Select a particle file sequence first!";
constexpr const char *kImporter = particle_import::ParticleImportServer::kName;
/// Saved in scenes: it stays whatever the server is called.
constexpr const char *kBlockTag = "VX_ParticleImport";
constexpr const char *kChoices[] = {"HyperVoxels", "Partigons"};
// Index into kChoices: popup value 1 makes add() create a partigon, any other value a null.
constexpr int kPartigons = 1;
constexpr int kColumnWidths[] = {150, 150};
// cellText() answers the title row from this array with a written-out bound of 2 columns, so a new
// column has to be added there as well.
constexpr const char *kColumnTitles[] = {"Name", "Description"};

void selectItem(KhItemId item) { host::selectItems(std::span<const KhItemId>(&item, 1)); }

// The format's own label, so that a new format names itself in the list.
std::string frameSuffix(const particle_system::ParticleSystemRecord &record) {
    // A system without a current frame is listed by its bare item name.
    if (record.currentFrame == nullptr)
        return {};
    const sequence::FrameFormat *format = sequence::frameFormatOfType(record.currentFrame->type());
    if (format == nullptr || format->label.empty())
        return {};
    return " (" + std::string(format->label) + ")";
}

}  // namespace

ParticleImportTab::ParticleImportTab() { host::applyInitialValues<ParticleImportTab>(kRows, *this); }

// The sequence's Type has no row and so is not saved; pick() sets it again when a file is chosen.
void ParticleImportTab::saveKeys(host::BlockWriter &writer) const {
    host::writeSettings<ParticleImportTab>(writer, kRows, *this);
}

void ParticleImportTab::loadKeys(host::BlockReader &reader) {
    reader.readSettings([&](std::string_view key, std::string_view value) {
        host::readSetting<ParticleImportTab>(kRows, *this, key, value);
    });
}

// The older layout has no keys: File, Dir, Name and Padding are told apart by their places 0 to 3
// alone.
void ParticleImportTab::loadPositional(host::BlockReader &reader, const KhLoadState &) {
    host::readPositional<ParticleImportTab>(reader, kRows, *this, host::MissingNumber::EndsTheList, 0, kLastPositional);
}

void ParticleImportTab::build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) {
    panel_ = &panel;
    static constexpr host::FormControlDesc kControls[] = {
        settingControl(FilePath, kFile, "sFileName"),
        settingControl(Name, kName, "sInfo"),
        settingControl(Padding, kPadding, "iSliderText"),
    };
    // The form may fail to appear; the popup, list and buttons are still built, and the other
    // methods test form_ before they use it.
    form_ = host::FormPanel::create("Voluxa Particle Import", kControls);
    if (form_) {
        form_->fileRequester(FilePath, "Voluxa Particle File", "*.bin;*.pxy", KH_REQUESTER_LOAD);
        host::settingRange(*form_, Padding, kPadding);
        static constexpr unsigned int kGroup[] = {FilePath, Name, Padding};
        form_->group("Particle File", kGroup);
        static constexpr unsigned int kNeedFile[] = {Name, Padding};
        form_->enableWhen(FilePath, kNeedFile, kNeedsFile);
        // The stored values go in before the tab starts listening, so filling the form here does
        // not come back through changed() as a user's edit.
        showForm();
        form_->listen(*this);
        formControl_ = panel.formPanel("VX Particle File info", form_->handle());
        set.push_back(formControl_);
    }
    importAs_ = panel.popup("Import As", kChoices);
    panel.move(importAs_, 136, 104);
    list_ = panel.list("VX Particle Systems", 304, 5, kColumnWidths);
    panel.move(list_, 12, 129);
    addButton_ = panel.button("Add");
    panel.move(addButton_, 350, 36);
    editButton_ = panel.button("Edit");
    panel.move(editButton_, 350, 129);
    deleteButton_ = panel.button("Delete");
    panel.move(deleteButton_, 350, 155);
    for (KhClassicControl *control : {importAs_, list_, addButton_, editButton_, deleteButton_})
        if (control)
            set.push_back(control);
}

// Clearing the pointers makes redrawList(), showForm() and changed() do nothing until the next
// build(), which fills a new form from the kept sequence.
void ParticleImportTab::releasePanel() {
    form_.reset();
    panel_ = nullptr;
    formControl_ = importAs_ = list_ = addButton_ = editButton_ = deleteButton_ = nullptr;
}

void ParticleImportTab::showForm() {
    if (!form_)
        return;
    host::showSetting(*form_, FilePath, kFile, *this);
    host::showSetting(*form_, Name, kName, *this);
    host::showSetting(*form_, Padding, kPadding, *this);
}

bool ParticleImportTab::clicked(KhClassicControl *control) {
    // Controls that were not made are null members, so a null control would otherwise match
    // addButton_ and start an import.
    if (control == nullptr)
        return false;
    // The popup is claimed as this tab's control but triggers nothing; add() reads its value when
    // it needs it.
    if (control == addButton_)
        add();
    else if (control == editButton_)
        edit();
    else if (control == deleteButton_)
        remove();
    else
        return control == importAs_;
    return true;
}

int ParticleImportTab::rowCount() const { return static_cast<int>(particle_system::particleSystemCount()); }

const char *ParticleImportTab::cellText(int row, int column) {
    // A negative row asks for the column titles.
    if (row < 0)
        return column >= 0 && column < 2 ? kColumnTitles[column] : nullptr;
    const particle_system::ParticleSystemRecord *record =
        particle_system::particleSystemAt(static_cast<std::size_t>(row));
    if (record == nullptr)
        return nullptr;
    // The text is kept in a member because the caller gets a bare pointer; it holds only until the
    // next call for a cell.
    cell_ = column == 0 ? record->itemName + frameSuffix(*record) : record->description;
    return cell_.c_str();
}

void ParticleImportTab::rowSelected(int row) {
    selectedRow_ = row;
    const particle_system::ParticleSystemRecord *record =
        row < 0 ? nullptr : particle_system::particleSystemAt(static_cast<std::size_t>(row));
    // The item is remembered beside the row, since edit() and remove() work on the item and a row
    // can come to mean another system. A negative row or one without a record selects nothing.
    selected_ = record ? record->item : KH_NO_ITEM;
}

void ParticleImportTab::itemRemoved(KhItemId item) {
    if (selected_ != item)
        return;
    selected_ = KH_NO_ITEM;
    selectedRow_ = -1;
}

const char *ParticleImportTab::blockTag() const { return kBlockTag; }

bool ParticleImportTab::heard(const manager::TabEvent &tab) {
    const host::MasterEvent &event = tab.event;
    // A removed item must not stay selected for "Edit" or "Delete", whatever tab is shown.
    if (event.code == KH_MASTER_EVENT_ITEM_REMOVED)
        itemRemoved(event.item);
    if (event.code != KH_MASTER_EVENT_ITEM_CHANGED)
        return false;
    // The records keep their item's name for the list: a rename must reach them.
    bool renamed = false;
    // The loop does not stop at the first match, so every record of the item gets the new name.
    // The refresh stands before the comparison, outside the short-circuiting test, and so runs
    // even once a rename was found.
    for (std::size_t i = 0; i < particle_system::particleSystemCount(); ++i) {
        particle_system::ParticleSystemRecord *record = particle_system::particleSystemAt(i);
        if (!record || record->item != event.item)
            continue;
        const std::string before = record->itemName;
        record->refreshItemName();
        renamed = renamed || record->itemName != before;
    }
    return renamed;
}

bool ParticleImportTab::currentEvent(const manager::TabEvent &tab) {
    const host::MasterEvent &event = tab.event;
    switch (event.code) {
    // The name column carries the current frame's format, which can differ from one frame to the
    // next.
    case KH_MASTER_EVENT_TIME_CHANGED: redrawList(); return false;
    case KH_MASTER_EVENT_ITEM_CHANGED: return tab.renamed;
    case KH_MASTER_EVENT_ITEM_REMOVED:
        // The rows go with the item's importer, after this event: the next
        // selection event draws the list without them.
        if (host::itemType(event.item) == KH_ITEM_OBJECT)
            tab.pendingRefresh = manager::kObjectRemoved;
        return false;
    case KH_MASTER_EVENT_SERVER_CHANGED: {
        // Both applying and removing the importer change which items carry it; other server
        // actions and other plug-ins are ignored.
        const bool applied = event.serverAction == KH_SERVER_APPLIED || event.serverAction == KH_SERVER_REMOVED;
        if (!applied || !event.serverName || std::string_view(event.serverName) != kImporter)
            return false;
        manager::rebuildParticleItemTable();
        return true;
    }
    default: return false;
    }
}

void ParticleImportTab::redrawList() {
    if (panel_)
        panel_->redraw(list_);
}

int ParticleImportTab::changed(unsigned int controlId, int event) {
    if (!form_ || (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT))
        return KH_PANEL_REDRAW_NONE;
    if (controlId == FilePath) {
        // The result can be ignored: when pick() refuses a path it puts the stored one back into
        // the field itself.
        pick(form_->getString(FilePath));
        return KH_PANEL_REDRAW_ALL;
    }
    if (controlId == Padding) {
        host::takeSetting(*form_, Padding, kPadding, *this);
        // Splitting the path depends on Padding, so a new digit count means deriving the name
        // again. Without a file there is nothing to split.
        if (sequence_.File.isSet()) {
            sequence::splitSequencePath(sequence_);
            form_->setString(Name, sequence_.Name.view());
        }
        return KH_PANEL_REDRAW_ALL;
    }
    return KH_PANEL_REDRAW_NONE;
}

bool ParticleImportTab::pick(const std::string &text) {
    // An emptied field unsets File alone, after which add() refuses to run.
    if (text.empty()) {
        sequence_.File = core::StringSetting{};
        return true;
    }
    // The path is measured as picked, even though a shorter one relative to the content folder may
    // be stored.
    if (text.size() > core::StringSetting::kMaxLength) {
        // A cut path would name another file.
        host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        form_->setString(FilePath, sequence_.File.view());
        return false;
    }
    // The path itself is handed over, not sent; its file name gives the item's name, which is.
    if (!host::pickedPathFitsCommand("%s", text.substr(text.find_last_of("/\\") + 1))) {
        form_->setString(FilePath, sequence_.File.view());
        return false;
    }
    // Detection works on a scratch descriptor that starts from the current type, so a refused file
    // leaves the tab's sequence untouched.
    sequence::SequenceDescriptor probe;
    probe.Type = sequence_.Type;
    if (!sequence::detectParticleSequenceType(host::resolveContentPath(text), probe, host::hostMessages())) {
        form_->setString(FilePath, sequence_.File.view());
        return false;
    }
    sequence_.Type = probe.Type;
    // An empty result means there is no relative form of the path, and it is then stored as
    // picked.
    const std::string relative = host::contentRelativePath(text);
    if (!sequence_.File.isSet())
        sequence_.File.createEmpty();
    sequence_.File.assign(relative.empty() ? text : relative);
    form_->setString(FilePath, sequence_.File.view());
    // The digits are counted from the new path before the split, which would otherwise use the
    // previous sequence's padding.
    sequence_.Padding = sequence::countFrameDigits(sequence_.File.view());
    form_->setInt(Padding, sequence_.Padding);
    sequence::splitSequencePath(sequence_);
    form_->setString(Name, sequence_.Name.view());
    return true;
}

void ParticleImportTab::add() {
    if (!sequence_.File.nonEmpty()) {
        host::hostMessages().error("Please select a particle file sequence to import!");
        return;
    }
    // Without a panel the choice falls back to a null.
    const bool partigons = panel_ && panel_->getInt(importAs_) == kPartigons;
    // Without its new item the importer would go onto whatever is selected.
    if (host::issueCommand(partigons ? "AddPartigon VX_%s" : "AddNull VX_%s", sequence_.Name.c_str()) !=
        KH_COMMAND_OK) {
        host::hostMessages().error("The item for the particle sequence could not be added.");
        return;
    }
    // This has to come before ApplyServer, because the importer that command creates is the one
    // meant to take the path.
    particle_import::setPendingImportPath(sequence_.File.view());
    if (host::issueCommand("ApplyServer %s %s", KH_CLASS_DISPLACEMENT_HANDLER, kImporter) != KH_COMMAND_OK) {
        // A path no importer took must not reach the next one the artist applies.
        particle_import::takePendingImportPath();
        host::hostMessages().error("The particle importer could not be applied to the new item.");
        return;
    }
    sequence_.File = core::StringSetting{};
    sequence_.File.createEmpty();
    if (form_) {
        form_->setString(FilePath, "");
        if (panel_)
            panel_->redraw(formControl_);
    }
    redrawList();
    // The registry may have changed with the new importer, so the same row number is looked up
    // again.
    rowSelected(selectedRow_);
    // The item was just created for this importer, so it is addressed as the first handler; edit()
    // has to search for the index instead.
    host::issueCommand("EditServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, 1);
}

void ParticleImportTab::edit() {
    if (selected_ == KH_NO_ITEM) {
        host::hostMessages().error("Please select an item to edit!");
        return;
    }
    // EditServer names no item and acts on the host's selection, so the listed item is selected
    // first.
    selectItem(selected_);
    const int index = host::serverIndexOnItem(selected_, KH_CLASS_DISPLACEMENT_HANDLER, kImporter);
    if (index > 0)
        host::issueCommand("EditServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, index);
    else
        host::hostMessages().error("The selected item does not have the particle importer plug-in!");
}

void ParticleImportTab::remove() {
    if (selected_ == KH_NO_ITEM) {
        host::hostMessages().error("Please select an item to remove!");
        return;
    }
    selectItem(selected_);
    const int index = host::serverIndexOnItem(selected_, KH_CLASS_DISPLACEMENT_HANDLER, kImporter);
    // Indices count from 1, so 0 or less means the item has no importer; the item is then left in
    // the scene.
    if (index <= 0)
        return;
    // The importer goes first, while its item is still selected; ClearSelected then removes the
    // item itself.
    host::issueCommand("RemoveServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, index);
    host::issueCommand("ClearSelected 1");
    redrawList();
    // If itemRemoved() ran during the commands, the row is already -1 and this selects nothing;
    // otherwise the selection moves to whatever system now stands in that row.
    rowSelected(selectedRow_);
}

}  // namespace kestrano::particle_import

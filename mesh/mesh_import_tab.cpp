/*
 * Runs a panel tab that turns a picked mesh sequence into a scene item and manages the items that
 * carry the importer. Form edits arrive in changed(), which updates the sequence, object folder
 * and surface name; add() then passes the file and folder on as pending values for the importer it
 * applies. The list is a snapshot of the scene, so it is rebuilt after commands and events that
 * alter it. Host commands work on the selected item, so an item is selected before a command is
 * issued for it. One table of rows drives initial values, saving and both ways of loading.
 */
#include "mesh/mesh_import_tab.h"

#include <cstdio>
#include <optional>
#include <span>

#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/objects.h"
#include "host/picked_path.h"
#include "host/setting_controls.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"
#include "manager/item_tables.h"
#include "mesh/mesh_import_server.h"
#include "mesh/mesh_replacement.h"
#include "mesh/pending_mesh.h"
#include "mesh/surface_save.h"
#include "sequence/sequence_path.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {

using manager::cutName;
using manager::meshCounts;
using manager::MeshCounts;
using manager::sceneItems;

namespace {

enum : unsigned int { FilePath = 39772, Name = 39773, Padding = 39774, ObjectFolder = 39775 };

using host::settingControl;
using Row = host::SettingRow<MeshImportTab>;
// The unary plus turns the lambda into a plain function pointer, which a constexpr Row can hold.
// It returns a reference, so reading a setting writes straight into the tab's descriptor.
template <auto Field>
constexpr auto sequenceField = +[](MeshImportTab &tab) -> auto & {
    return tab.sequence().*Field;
};
using sequence::SequenceDescriptor;

// In saved order, with their places in the older positional list.
constexpr Row kFile{"File", sequenceField<&SequenceDescriptor::File>, "File Path", {}, {}, 0};
// It has no label because no control shows it: the folder is derived from File by
// splitSequencePath(), yet still saved.
constexpr Row kDir{"Dir", sequenceField<&SequenceDescriptor::Dir>, nullptr, {}, {}, 1};
constexpr Row kName{"Name", sequenceField<&SequenceDescriptor::Name>, "Name", {}, {}, 2};
constexpr Row kPadding{"Padding", sequenceField<&SequenceDescriptor::Padding>, "Padding", {1, 10, 1}, 1, 3};
constexpr Row kObjDir{"ObjDir", host::member<&MeshImportTab::ObjDir>, "Object Folder", {}, {}, 4};
// The constructor, saveKeys(), loadKeys() and loadPositional() all walk this table, so a new row
// takes part in each of them. The sequence's Type and SurfaceFile have no row and are not saved.
constexpr Row kRows[] = {kFile, kDir, kName, kPadding, kObjDir};
constexpr int kLastPositional = 4;

constexpr const char *kNeedsFile = "Select a mesh sequence first!";
constexpr const char *kImporter = mesh::MeshImportServer::kName;
/// Saved in scenes: it stays whatever the server is called.
constexpr const char *kBlockTag = "VX_MeshImport";
constexpr const char *kReplacement = mesh::MeshReplacementServer::kName;
// The longest command a frame path is named in.
constexpr const char *kFrameCommand = "ReplaceWithObject %s";
constexpr int kColumnWidths[] = {100, 200};
constexpr const char *kColumnTitles[] = {"Name", "Description"};
constexpr std::size_t kDisplayNameBytes = 64;

// RemoveServer, EditServer and SaveObject name no item, so callers select the one they mean first.
void selectItem(KhItemId item) { host::selectItems(std::span<const KhItemId>(&item, 1)); }

// The folder part of a path: up to and including the last '/', or when there
// is none the last '\'.
std::string folderOf(std::string_view path) {
    // A '/' wins even over a later '\': "a/b\c.bin" gives "a/", and "c.bin" gives an empty string.
    // The separator is kept so that a file name can be appended directly.
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Compares without regard to ASCII case and without the locale: "wave.LWO" matches, "lwo" is too
// short. The length test must come first, because the subtraction below would wrap for shorter
// text.
bool endsWithLwo(std::string_view path) {
    if (path.size() < 4)
        return false;
    std::string_view tail = path.substr(path.size() - 4);
    // The array has a fifth element, the terminating zero, so the loop counts to 4 rather than to
    // its size.
    const char want[] = ".lwo";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != want[i])
            return false;
    }
    return true;
}

// An empty result from contentRelativePath() means there is no relative form; the text is then
// kept as given.
std::string contentRelativeOr(const std::string &text) {
    const std::string relative = host::contentRelativePath(text);
    return relative.empty() ? text : relative;
}

}  // namespace

MeshImportTab::MeshImportTab() { host::applyInitialValues<MeshImportTab>(kRows, *this); }

void MeshImportTab::saveKeys(host::BlockWriter &writer) const {
    host::writeSettings<MeshImportTab>(writer, kRows, *this);
}

void MeshImportTab::loadKeys(host::BlockReader &reader) {
    reader.readSettings([&](std::string_view key, std::string_view value) {
        host::readSetting<MeshImportTab>(kRows, *this, key, value);
    });
}

void MeshImportTab::loadPositional(host::BlockReader &reader, const KhLoadState &) {
    host::readPositional<MeshImportTab>(reader, kRows, *this, host::MissingNumber::EndsTheList, 0, kLastPositional);
}

void MeshImportTab::build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) {
    panel_ = &panel;
    static constexpr host::FormControlDesc kControls[] = {
        settingControl(FilePath, kFile, "sFileName"),
        settingControl(Name, kName, "sInfo"),
        settingControl(Padding, kPadding, "iSliderText"),
        settingControl(ObjectFolder, kObjDir, "sFileName"),
    };
    form_ = host::FormPanel::create("Voluxa Mesh Import", kControls);
    // Without a form the tab still gets its list and buttons; showForm(), changed() and add() test
    // form_ before using it.
    if (form_) {
        form_->fileRequester(FilePath, "Voluxa Mesh File", "*.bin;*.lwo", KH_REQUESTER_LOAD);
        form_->fileRequester(ObjectFolder, "Object Folder", "", KH_REQUESTER_FOLDER);
        host::settingRange(*form_, Padding, kPadding);
        static constexpr unsigned int kNeedFile[] = {Name, Padding, ObjectFolder};
        form_->enableWhen(FilePath, kNeedFile, kNeedsFile);
        // The fields are filled before the tab starts listening, so that showing stored values
        // does not come back through changed() as an edit.
        showForm();
        form_->listen(*this);
        formControl_ = panel.formPanel("VX Mesh File info", form_->handle());
        panel.move(formControl_, 5, 33);
        set.push_back(formControl_);
    }
    list_ = panel.list("VX Mesh Objects", 304, 5, kColumnWidths);
    panel.move(list_, 13, 132);
    addButton_ = panel.button("Add");
    panel.move(addButton_, 350, 39);
    editButton_ = panel.button("Edit");
    panel.move(editButton_, 350, 132);
    deleteButton_ = panel.button("Delete");
    panel.move(deleteButton_, 350, 158);
    for (KhClassicControl *control : {list_, addButton_, editButton_, deleteButton_})
        if (control)
            set.push_back(control);
}

// The control pointers are borrowed, so they are only cleared, not deleted. Clearing them keeps
// clicked() and ownsList() from matching controls of a panel that is gone. The object list and the
// settings stay for the next build().
void MeshImportTab::releasePanel() {
    form_.reset();
    panel_ = nullptr;
    formControl_ = list_ = addButton_ = editButton_ = deleteButton_ = nullptr;
}

void MeshImportTab::showForm() {
    if (!form_)
        return;
    host::showSetting(*form_, FilePath, kFile, *this);
    host::showSetting(*form_, Name, kName, *this);
    host::showSetting(*form_, Padding, kPadding, *this);
    host::showSetting(*form_, ObjectFolder, kObjDir, *this);
}

bool MeshImportTab::clicked(KhClassicControl *control) {
    // Button pointers are null while no panel is built, so a null control would otherwise equal
    // addButton_ and run add().
    if (control == nullptr)
        return false;
    if (control == addButton_)
        add();
    else if (control == editButton_)
        edit();
    else if (control == deleteButton_)
        remove();
    else
        return false;
    return true;
}

// A negative row asks for the column titles. The returned text belongs to the tab: a name lasts
// until objects_ changes, a count text until the next count is asked for.
const char *MeshImportTab::cellText(int row, int column) {
    if (row < 0)
        return column >= 0 && column < 2 ? kColumnTitles[column] : nullptr;
    if (static_cast<std::size_t>(row) >= objects_.size())
        return nullptr;
    const MeshObjectEntry &entry = objects_[static_cast<std::size_t>(row)];
    if (column == 0)
        return entry.displayName.c_str();
    // The counts are read at each call and not stored in the entry, so a redraw alone brings them
    // up to date.
    const MeshCounts counts = meshCounts(entry.item);
    char text[64];
    std::snprintf(text, sizeof text, "Vertices: %d; Faces: %d", counts.points, counts.polygons);
    // The text is moved from the local buffer into a member because the caller gets a pointer that
    // must outlive this call.
    cell_ = text;
    return cell_.c_str();
}

// The item is remembered beside the row because edit() and remove() work on the item. A negative
// row clears it.
void MeshImportTab::rowSelected(int row) {
    selectedRow_ = row;
    if (row < 0) {
        selected_ = KH_NO_ITEM;
        return;
    }
    if (static_cast<std::size_t>(row) < objects_.size())
        selected_ = objects_[static_cast<std::size_t>(row)].item;
}

void MeshImportTab::redrawList() {
    if (panel_)
        panel_->redraw(list_);
}

// Leaves selected_ and selectedRow_ alone; add() and remove() call rowSelected() afterwards to
// match the row with the new list.
void MeshImportTab::rebuildObjectList() {
    objects_.clear();
    for (KhItemId item : sceneItems(KH_ITEM_OBJECT)) {
        // An index of 0 or less means the server is not on the item; found servers count from 1.
        if (host::serverIndexOnItem(item, KH_CLASS_DISPLACEMENT_HANDLER, kImporter) <= 0)
            continue;
        const char *name = host::itemName(item);
        // A long name is cut so that the replacement's mark still shows.
        const std::string_view mark =
            host::serverIndexOnItem(item, KH_CLASS_OBJECT_REPLACEMENT, kReplacement) > 0 ? " (R)" : "";
        // The 4 characters of " (R)" come off the limit of 64, so a marked name is cut to 60. An
        // item without a name gets an empty text.
        objects_.push_back({item, cutName(name ? name : "", kDisplayNameBytes - mark.size()) + std::string(mark)});
    }
}

void MeshImportTab::itemRemoved(KhItemId item) {
    std::erase_if(objects_, [item](const MeshObjectEntry &entry) { return entry.item == item; });
    // Forgetting the item makes edit() and remove() ask for a selection instead of issuing
    // commands for something that no longer exists.
    if (selected_ == item) {
        selected_ = KH_NO_ITEM;
        selectedRow_ = -1;
    }
}

const char *MeshImportTab::blockTag() const { return kBlockTag; }

// The files are written when the host announces that the scene is being saved; the result is false
// in that case too.
bool MeshImportTab::heard(const manager::TabEvent &tab) {
    if (tab.event.code == KH_MASTER_EVENT_SCENE_SAVING)
        saveMeshObjects();
    return false;
}

bool MeshImportTab::currentEvent(const manager::TabEvent &tab) {
    const host::MasterEvent &event = tab.event;
    switch (event.code) {
    // Vertex and face counts can differ from frame to frame, while the rows themselves stay the
    // same.
    case KH_MASTER_EVENT_TIME_CHANGED: redrawList(); return false;
    case KH_MASTER_EVENT_SELECTION_CHANGED:
        // Second half of a removal: the first half left this mark, and by now the scene can be
        // walked again.
        if (tab.pendingRefresh == manager::kObjectRemoved)
            rebuildObjectList();
        return false;
    case KH_MASTER_EVENT_ITEM_CHANGED: rebuildObjectList(); return true;
    case KH_MASTER_EVENT_ITEM_REMOVED:
        if (host::itemType(event.item) != KH_ITEM_OBJECT)
            return false;
        // First half of a removal: the entry is dropped by hand and the full rebuild is put off
        // until the selection event that follows.
        tab.pendingRefresh = manager::kObjectRemoved;
        itemRemoved(event.item);
        return true;
    case KH_MASTER_EVENT_SERVER_CHANGED:
        // The null test has to come first, since a string_view must not be built from a null
        // pointer.
        if (!event.serverName || std::string_view(event.serverName) != kImporter)
            return false;
        rebuildObjectList();
        return true;
    default: return false;
    }
}

void MeshImportTab::saveMeshObjects() {
    // The list may be older than the scene, so it is refreshed before deciding which objects to
    // save.
    rebuildObjectList();
    for (const MeshObjectEntry &entry : objects_) {
        const char *file = host::objectFileName(entry.item);
        if (file == nullptr || !endsWithLwo(file))
            continue;
        sequence::SequenceDescriptor shown;
        shown.File.assign(file);
        // The digit count must be set before the split, which depends on it to part the base name
        // from the frame number.
        shown.Padding = sequence::countFrameDigits(shown.File.view());
        sequence::splitSequencePath(shown);
        selectItem(entry.item);
        // Folder and name are joined without a separator, so Dir has to end with its own.
        host::issueCommand("SaveObject %s%s.lwo", shown.Dir.c_str(), shown.Name.c_str());
    }
}

int MeshImportTab::changed(unsigned int controlId, int event) {
    if (!form_ || (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT))
        return KH_PANEL_REDRAW_NONE;
    switch (controlId) {
    case FilePath: pick(form_->getString(FilePath)); return KH_PANEL_REDRAW_ALL;
    case Padding:
        host::takeSetting(*form_, Padding, kPadding, *this);
        // Another digit count moves the point where the name ends, so the path is split again and
        // both the shown name and SurfaceFile follow. With no file set there is nothing to split.
        if (sequence_.File.isSet()) {
            sequence::splitSequencePath(sequence_);
            form_->setString(Name, sequence_.Name.view());
            SurfaceFile.assign(sequence_.Name.view());
        }
        return KH_PANEL_REDRAW_ALL;
    case ObjectFolder: {
        const std::string text = form_->getString(ObjectFolder);
        // A folder is taken only if it is not empty, fits a StringSetting uncut and passes the
        // check against the surface save.
        if (!text.empty() && text.size() <= core::StringSetting::kMaxLength &&
            mesh::pickedFolderFitsSurfaceSave(text, SurfaceFile.view()))
            ObjDir.assign(contentRelativeOr(text));
        // Runs whether or not the folder was taken: the field shows the stored form of an accepted
        // folder, or goes back to the earlier one.
        host::showSetting(*form_, ObjectFolder, kObjDir, *this);
        return KH_PANEL_REDRAW_ALL;
    }
    // Edits of the Name field end here, since the name is derived from the file and not typed in.
    default: return KH_PANEL_REDRAW_NONE;
    }
}

// Each check works on the text alone, and sequence_ changes only after the last one has passed. A
// refused path therefore leaves the earlier sequence whole, and restore() puts its file back in
// the field.
void MeshImportTab::pick(const std::string &text) {
    const auto restore = [&] { form_->setString(FilePath, sequence_.File.view()); };
    if (text.empty()) {
        restore();
        return;
    }
    if (text.size() > core::StringSetting::kMaxLength) {
        // A cut path would name another file.
        host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        restore();
        return;
    }
    // Its frames are shown by naming them in commands.
    if (!host::pickedPathFitsCommand(kFrameCommand, text)) {
        restore();
        return;
    }
    // Detection writes into a copy, so that a failure cannot leave the new type beside the old
    // file.
    sequence::SequenceDescriptor probe;
    probe.Type = sequence_.Type;
    if (!sequence::detectMeshSequenceType(host::resolveContentPath(text), probe, host::hostMessages())) {
        restore();
        return;
    }
    sequence_.Type = probe.Type;
    sequence_.File.assign(contentRelativeOr(text));
    form_->setString(FilePath, sequence_.File.view());
    // The order matters: the digits are counted in the new File, and the split needs both.
    sequence_.Padding = sequence::countFrameDigits(sequence_.File.view());
    form_->setInt(Padding, sequence_.Padding);
    sequence::splitSequencePath(sequence_);
    form_->setString(Name, sequence_.Name.view());
    // A folder chosen earlier is kept; only an empty one is filled with the sequence's own.
    if (!ObjDir.nonEmpty()) {
        ObjDir.assign(folderOf(sequence_.File.view()));
        host::showSetting(*form_, ObjectFolder, kObjDir, *this);
    }
    SurfaceFile.assign(sequence_.Name.view());
}

void MeshImportTab::add() {
    if (!sequence_.File.nonEmpty()) {
        host::hostMessages().error("Please select a mesh sequence to import!");
        return;
    }
    // Without its new item the importer would go onto whatever is selected.
    if (host::issueCommand("AddNull %s", sequence_.Name.c_str()) != KH_COMMAND_OK) {
        host::hostMessages().error("The item for the mesh sequence could not be added.");
        return;
    }
    // An empty value leaves a pending one as it was.
    mesh::setPendingMeshFile(sequence_.File.view());
    if (ObjDir.nonEmpty())
        mesh::setPendingObjectFolder(ObjDir.view());
    if (host::issueCommand("ApplyServer %s %s", KH_CLASS_DISPLACEMENT_HANDLER, kImporter) != KH_COMMAND_OK) {
        // Values no importer took must not reach the next one the artist applies.
        mesh::takePendingMeshFile();
        mesh::takePendingObjectFolder();
        host::hostMessages().error("The mesh importer could not be applied to the new item.");
        return;
    }
    host::issueCommand("ApplyServer %s %s", KH_CLASS_OBJECT_REPLACEMENT, kReplacement);
    sequence_.File = core::StringSetting{};
    // File ends up set but empty, so nonEmpty() fails and a second click on Add asks for a
    // sequence instead of adding the same one twice.
    sequence_.File.createEmpty();
    sequence_.Name = core::StringSetting{};
    sequence_.Name.assign(" ");
    // Emptying the folder lets the next pick() fill in that of the new sequence.
    if (ObjDir.isSet()) {
        ObjDir = core::StringSetting{};
        ObjDir.createEmpty();
    }
    if (form_) {
        form_->setString(FilePath, sequence_.File.view());
        form_->setString(Name, sequence_.Name.view());
        host::showSetting(*form_, ObjectFolder, kObjDir, *this);
        if (panel_)
            panel_->redraw(formControl_);
    }
    rebuildObjectList();
    redrawList();
    rowSelected(selectedRow_);
    // The importer is the first displacement handler put on the new item, hence index 1.
    host::issueCommand("EditServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, 1);
}

void MeshImportTab::edit() {
    if (selected_ == KH_NO_ITEM) {
        host::hostMessages().error("Please select a mesh object to edit!");
        return;
    }
    selectItem(selected_);
    // Looked up at each click, as the importer may have been removed since the row was chosen, or
    // may stand behind other handlers and have an index above 1.
    const int index = host::serverIndexOnItem(selected_, KH_CLASS_DISPLACEMENT_HANDLER, kImporter);
    if (index > 0)
        host::issueCommand("EditServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, index);
    else
        host::hostMessages().error("The selected item does not have the mesh importer plug-in!");
}

void MeshImportTab::remove() {
    if (selected_ == KH_NO_ITEM) {
        host::hostMessages().error("Please select a mesh object to remove!");
        return;
    }
    selectItem(selected_);
    // The object keeps its geometry; it stops being a mesh sequence.
    const int index = host::serverIndexOnItem(selected_, KH_CLASS_DISPLACEMENT_HANDLER, kImporter);
    if (index > 0)
        host::issueCommand("RemoveServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, index);
    // Checked apart from the importer, so an object that carries just one of the two servers still
    // loses it.
    const int replacement = host::serverIndexOnItem(selected_, KH_CLASS_OBJECT_REPLACEMENT, kReplacement);
    if (replacement > 0)
        host::issueCommand("RemoveServer %s %d", KH_CLASS_OBJECT_REPLACEMENT, replacement);
    host::issueCommand("ClearSelected 1");
    rebuildObjectList();
    redrawList();
    // The row number stays while the list closes up: after removing row 1 of A, B, C, row 1 is C
    // and becomes the selected object.
    rowSelected(selectedRow_);
}

}  // namespace kestrano::mesh

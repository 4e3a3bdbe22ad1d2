/*
 * Runs the import tab: a form edits the settings, and a list shows the registry of objects that
 * carry an SD animation. Form events arrive in changed(), which stores the value, checks picked
 * files and starts the import. The list keeps no rows of its own: each cell and click looks its
 * entry up in the shared registry by row number. The selection is held as an item id, so it is
 * looked up again before use. Enabling and editing go to the host as text commands that act on the
 * selected item.
 */
#include "sd/sd_import_tab.h"

#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/item_ids.h"
#include "host/item_info.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"
#include "sd/sd_anim_registry.h"
#include "sd/sd_anim_server.h"
#include "sd/sd_import_run.h"

namespace kestrano::sd {

namespace {

// Ids run on from 39800, so Import is 39808. The form's descriptions and changed() both go by
// these values, and a new control must be added to both.
enum Control : unsigned int {
    CameraFile = 39800,
    ObjectsFile,
    Info,
    MissingObjects,
    ObjectFolder,
    AddTexture,
    InvertNormals,
    CreateKeys,
    Import,
};

// Has to be the name the animation server is registered under, since serverIndexOnItem looks for
// it on the item.
constexpr const char *kAnimServer = SdAnimServer::kName;
// The position is the stored value: the entries must stay in the order of SdMissingObjects, 0 to
// 2.
constexpr const char *kMissingChoices[] = {"Skip", "Load / Create", "Create"};
constexpr int kColumnWidths[] = {35, 130, 135};
constexpr const char *kColumnTitles[] = {"Anim", "Object Name", "SD File"};

// A path for which no content-relative form comes back is kept as it was picked.
std::string contentRelativeOr(const std::string &text) {
    const std::string relative = host::contentRelativePath(text);
    return relative.empty() ? text : relative;
}

// The folder part of a path: up to and including its last '/' or, when it
// has none, its last '\'; empty when it has neither.
std::string folderOf(std::string_view path) {
    // For "shots/a.sd" this finds 5 and the result is "shots/". The backslash is tried only when
    // there is no '/', so "a\b/c.sd" gives "a\b/".
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// A cut path would name another file.
bool fitsSetting(const std::string &text) {
    // Tested before any assignment, so a refused path leaves the earlier setting in place.
    if (text.size() <= core::StringSetting::kMaxLength)
        return true;
    host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
    return false;
}

// A negative row stands for the title row or no row, and must not reach the cast, where it would
// turn into a huge index.
SdAnimEntry *entryAtRow(int row) { return row < 0 ? nullptr : sdAnimRegistry().at(static_cast<std::size_t>(row)); }

}  // namespace

// Makes the form and the list, and adds to `set` just the controls that were really created. The
// pointers kept here stay in use until releasePanel() clears them.
void SdImportTab::build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) {
    panel_ = &panel;
    static constexpr host::FormControlDesc kControls[] = {
        {CameraFile, "Camera...", "sFileName"},
        {ObjectsFile, "Objects...", "sFileName"},
        {Info, "", "sInfo"},
        {MissingObjects, "Missing Objects", "iPopChoice"},
        {ObjectFolder, "Object Folder", "sFileName"},
        {AddTexture, "Add Texture", "iBoolean"},
        {InvertNormals, "Invert Normals", "iBoolean"},
        {CreateKeys, "Create Motion Keys", "iBoolean"},
        {Import, "Import", "vButton"},
    };
    // If the form can't be made, the tab still gets its list and Edit button; showForm() and
    // changed() then do nothing.
    form_ = host::FormPanel::create("Voluxa SD Import", kControls);
    if (form_) {
        form_->fileRequester(CameraFile, "Camera SD File Import", "*.sd", KH_REQUESTER_LOAD);
        form_->fileRequester(ObjectsFile, "Object SD File Import", "*.sd", KH_REQUESTER_LOAD);
        form_->fileRequester(ObjectFolder, "Object Folder", "", KH_REQUESTER_FOLDER);
        form_->choices(MissingObjects, kMissingChoices);
        // Any choice but skipping the missing objects needs their folder.
        static constexpr unsigned int kFolder[] = {ObjectFolder};
        form_->enableWhen(MissingObjects, kFolder, "Folder of the object files. Enable missing object creation first.");
        // The fields are filled before the tab starts listening, so this first fill does not come
        // back through changed() as if the artist had typed it.
        showForm();
        form_->listen(*this);
        formControl_ = panel.formPanel("VX SD Importer", form_->handle());
        panel.move(formControl_, 5, 33);
        set.push_back(formControl_);
    }
    list_ = panel.list("Imported Objects", 304, 10, kColumnWidths);
    panel.move(list_, 12, 242);
    editButton_ = panel.button("Edit");
    panel.move(editButton_, 350, 242);
    for (KhClassicControl *control : {list_, editButton_})
        if (control)
            set.push_back(control);
}

// Drops the form and every control pointer together. Afterwards redrawList() and showForm() return
// at once, and clicked() matches nothing, so the tab can still hear events while no panel is open.
void SdImportTab::releasePanel() {
    form_.reset();
    panel_ = nullptr;
    formControl_ = list_ = editButton_ = nullptr;
}

// Copies the settings into the form, never the other way.
void SdImportTab::showForm() {
    if (!form_)
        return;
    form_->setString(CameraFile, settings.cameraPath.view());
    form_->setString(ObjectsFile, settings.objectsPath.view());
    form_->setString(Info, settings.info.view());
    form_->setInt(MissingObjects, settings.missingObjects);
    form_->setString(ObjectFolder, settings.objectFolder.view());
    form_->setInt(AddTexture, settings.addTexture);
    form_->setInt(InvertNormals, settings.invertNormals);
    form_->setInt(CreateKeys, settings.createKeys);
}

// Takes a value from the form into the settings and answers how much of the panel to redraw.
// Events other than value, track and hit are ignored.
int SdImportTab::changed(unsigned int controlId, int event) {
    if (!form_ || (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT))
        return KH_PANEL_REDRAW_NONE;
    host::FormPanel &form = *form_;
    switch (controlId) {
    case CameraFile: {
        // An emptied field clears the path without a file check. A path that is too long changes
        // nothing, and the setString below puts the old one back in the field.
        const std::string text = form.getString(CameraFile);
        if (text.empty()) {
            settings.cameraPath.clear();
        } else if (fitsSetting(text)) {
            settings.cameraPath.assign(contentRelativeOr(text));
            checkSdCameraFile(std::string(settings.cameraPath.view()));
        }
        // Shows what was stored, which may be the content-relative form of the picked path.
        form.setString(CameraFile, settings.cameraPath.view());
        return KH_PANEL_REDRAW_ALL;
    }
    case ObjectsFile: {
        const std::string text = form.getString(ObjectsFile);
        if (text.empty()) {
            settings.objectsPath.clear();
        } else if (fitsSetting(text)) {
            settings.objectsPath.assign(contentRelativeOr(text));
            // The info line is replaced only when a summary comes back; sdObjectsSummary has told
            // the artist the reason otherwise.
            if (const std::optional<std::string> info = sdObjectsSummary(std::string(settings.objectsPath.view())))
                settings.info.assign(*info);
            // Only an empty folder is filled in, so a folder the artist chose survives picking
            // another objects file. With "shots/a.sd" it becomes "shots/".
            if (!settings.objectFolder.nonEmpty())
                settings.objectFolder.assign(folderOf(settings.objectsPath.view()));
        }
        // The whole form is refreshed because this one pick can change the path, the info line and
        // the folder.
        showForm();
        return KH_PANEL_REDRAW_ALL;
    }
    case ObjectFolder: {
        const std::string text = form.getString(ObjectFolder);
        if (text.empty())
            settings.objectFolder.clear();
        else if (fitsSetting(text))
            settings.objectFolder.assign(contentRelativeOr(text));
        form.setString(ObjectFolder, settings.objectFolder.view());
        return KH_PANEL_REDRAW_ALL;
    }
    case MissingObjects: {
        const int choice = form.getInt(MissingObjects);
        // A value outside the menu leaves the setting as it was, which keeps the same range that
        // loading enforces.
        if (choice >= SkipMissing && choice <= CreateMissing)
            settings.missingObjects = choice;
        return KH_PANEL_REDRAW_ALL;
    }
    // The comparison stores exactly 0 or 1, whatever non-zero number the control gives.
    case AddTexture: settings.addTexture = form.getInt(AddTexture) != 0; return KH_PANEL_REDRAW_NONE;
    case InvertNormals: settings.invertNormals = form.getInt(InvertNormals) != 0; return KH_PANEL_REDRAW_NONE;
    case CreateKeys: settings.createKeys = form.getInt(CreateKeys) != 0; return KH_PANEL_REDRAW_NONE;
    case Import: runImport(); return KH_PANEL_REDRAW_NONE;
    default: return KH_PANEL_REDRAW_NONE;
    }
}

// The import can add entries to the registry, so the list is redrawn after it and not before.
void SdImportTab::runImport() {
    runSdImport(settings);
    redrawList();
}

// The null test matters: editButton_ is null while no panel is open, and a null control would
// otherwise match it.
bool SdImportTab::clicked(KhClassicControl *control) {
    if (control == nullptr || control != editButton_)
        return false;
    edit();
    return true;
}

int SdImportTab::rowCount() const { return static_cast<int>(sdAnimRegistry().count()); }

// Row -1 asks for the column titles. The text of columns 1 and 2 lives in cell_, so a returned
// pointer holds only until the next call for either of them; a caller that needs two cells at once
// must copy the first.
const char *SdImportTab::cellText(int row, int column) {
    if (row < 0)
        return column >= 0 && column < 3 ? kColumnTitles[column] : nullptr;
    const SdAnimEntry *entry = entryAtRow(row);
    if (!entry)
        return nullptr;
    switch (column) {
    case 0: return entry->enabled ? "Yes" : "No";
    case 1: cell_ = entry->itemName.view(); return cell_.c_str();
    case 2: cell_ = entry->fileName.view(); return cell_.c_str();
    default: return nullptr;
    }
}

// Each click moves the selection, and a click outside the entries clears it. Only a click in the
// "Anim" column also switches the animation on or off.
void SdImportTab::rowSelected(int row, int column) {
    SdAnimEntry *entry = entryAtRow(row);
    selected_ = entry ? entry->item : KH_NO_ITEM;
    if (!entry || column != 0)
        return;
    entry->enabled = entry->enabled ? 0 : 1;
    // Without the server on the item, just the entry's own flag changes and no command is sent.
    const int index = host::serverIndexOnItem(entry->item, KH_CLASS_DISPLACEMENT_HANDLER, kAnimServer);
    if (index > 0) {
        // EnableServer names a class and an index but no item, so the item has to be selected
        // first. This changes the artist's selection in the scene.
        host::issueCommand("SelectItem 0x%s", host::itemHex(entry->item).c_str());
        host::issueCommand("EnableServer %s %d %d", KH_CLASS_DISPLACEMENT_HANDLER, index, entry->enabled);
    }
    redrawList();
}

// Looked up anew each time, so an entry that has gone since the click gives KH_NO_ITEM rather than
// a stale id.
KhItemId SdImportTab::selectedItem() const {
    return selected_ != KH_NO_ITEM && findSdAnimEntry(selected_) ? selected_ : KH_NO_ITEM;
}

void SdImportTab::redrawList() {
    if (panel_ && list_)
        panel_->redraw(list_);
}

void SdImportTab::edit() {
    const KhItemId item = selectedItem();
    if (item == KH_NO_ITEM) {
        host::hostMessages().error("Please select an object from the table!");
        return;
    }
    // EditServer, too, works on the selected item, so this must come before it.
    host::issueCommand("SelectItem 0x%s", host::itemHex(item).c_str());
    const int index = host::serverIndexOnItem(item, KH_CLASS_DISPLACEMENT_HANDLER, kAnimServer);
    if (index > 0)
        host::issueCommand("EditServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, index);
    else
        host::hostMessages().error("The selected item does not have the anim plug-in!");
}

// Moves past whatever load() left of the block, so that the next reader starts after its end. The
// older positional part goes through load() alone, without this skip.
void SdImportTab::loadBlock(host::BlockReader &reader) {
    load(reader);
    reader.skipToEnd();
}

bool SdImportTab::heard(const manager::TabEvent &tab) {
    if (tab.event.code != KH_MASTER_EVENT_ITEM_CHANGED)
        return false;
    // The entries keep their item's name for the list: a rename must reach them.
    SdAnimEntry *entry = findSdAnimEntry(tab.event.item);
    // Events for items without an entry, or whose name can't be had, change nothing.
    const char *name = host::itemName(tab.event.item);
    if (!entry || !name)
        return false;
    // Copied because assign() overwrites the text the view refers to. The result is true only if
    // the stored name really changed.
    const std::string before(entry->itemName.view());
    entry->itemName.assign(name);
    return before != entry->itemName.view();
}

// Answers whether the list needs drawing right now: for a changed item only when it was renamed,
// for a removed one not yet.
bool SdImportTab::currentEvent(const manager::TabEvent &tab) {
    switch (tab.event.code) {
    case KH_MASTER_EVENT_ITEM_CHANGED: return tab.renamed;
    case KH_MASTER_EVENT_ITEM_REMOVED:
        // The item's row goes with its animation, after this event: the next
        // selection event draws the list without it.
        if (host::itemType(tab.event.item) == KH_ITEM_OBJECT)
            tab.pendingRefresh = manager::kObjectRemoved;
        return false;
    default: return false;
    }
}

}  // namespace kestrano::sd

/*
 * Connects the export settings to the host panel: showForm pushes their values into the form,
 * changed takes edits back, and the list draws its cells from settings.objects through cellText.
 * The pick lists work by position, so the item vectors filled in showForm turn a control's index
 * back into an item id. Scene events come in through heard and currentEvent, which bring the
 * tables and settings up to date. The control pointers hold only between build and releasePanel,
 * while the settings live on without a panel.
 */
#include "sd/sd_export_tab.h"

#include <algorithm>

#include "host/content_path.h"
#include "host/host_messages.h"
#include "host/item_info.h"
#include "host/setting_controls.h"
#include "hostapi/panels.h"
#include "manager/item_tables.h"
#include "sd/sd_export_list.h"
#include "sd/sd_export_run.h"

namespace kestrano::sd {

using manager::ItemSlot;
using manager::ItemTable;
using manager::itemTables;
using manager::rebuildCameraTable;
using manager::rebuildObjectTable;

namespace {

namespace rows = sd_export_settings;
using host::settingControl;

// These ids tie the controls made in build to the cases in changed. Each one counts up from the
// first, so SceneScale is 39834.
enum Control : unsigned int {
    FilePath = 39830,
    StartFrame,
    EndFrame,
    IncFrame,
    SceneScale,
    AddCamera,
    CameraPick,
    ObjectPick,
};

// Widths and titles pair up by index, and the cases in cellText follow the same order; a new
// column has to be added in all three places.
constexpr int kColumnWidths[] = {40, 130, 130};
constexpr const char *kColumnTitles[] = {"Mode", "Object Name", "Description"};
constexpr const char *kCameraHint = "Check 'Add Camera' option to select a camera!";

// An empty answer means there is no content-relative form, and the text is then kept as it was
// given.
std::string contentRelativeOr(const std::string &text) {
    const std::string relative = host::contentRelativePath(text);
    return relative.empty() ? text : relative;
}

// ".sd" is added unless the text after the last '.' is exactly "sd".
std::string withSdExtension(const std::string &name) {
    // The comparison is case-sensitive and looks at the last dot only: "shot.sd" stays, "shot.01"
    // becomes "shot.01.sd" and "shot.SD" becomes "shot.SD.sd". A dot in a folder name does no
    // harm, since "my.sd/shot" leaves "sd/shot" after the dot and still gets the extension.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, "sd") == 0)
        return name;
    return name + ".sd";
}

// Both vectors grow in the same loop, so one index means the same slot in each; indexOf and the
// pick in changed depend on that.
void fill(const ItemTable &table, std::vector<KhItemId> &items, std::vector<std::string> &names) {
    items.clear();
    names.clear();
    for (const ItemSlot &slot : table.slots()) {
        items.push_back(slot.item);
        names.push_back(slot.name);
    }
}

// An item that is not in the list gives 0, the first choice, so the result is never negative.
int indexOf(const std::vector<KhItemId> &items, KhItemId item) {
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? 0 : static_cast<int>(found - items.begin());
}

std::vector<KhItemId> tableItems(const ItemTable &table) {
    std::vector<KhItemId> items;
    for (const ItemSlot &slot : table.slots())
        items.push_back(slot.item);
    return items;
}

}  // namespace

// Objects read from a saved block wait in pendingObjects until the scene has its items; heard
// calls this when that moment comes. The redraw does nothing if no panel is open.
void SdExportTab::afterLoad() {
    sd::takeOverSavedObjects(settings);
    redrawList();
}

// Every control that could be made is placed and added to `set`. A form that cannot be created
// leaves form_ null, and the list and buttons are still built.
void SdExportTab::build(host::ClassicPanel &panel, std::vector<KhClassicControl *> &set) {
    panel_ = &panel;
    // The two pick lists have no settings row here because their choices are known only at run
    // time and come from showForm.
    static constexpr host::FormControlDesc kControls[] = {
        settingControl(FilePath, rows::kFile, "sFileName"),
        settingControl(StartFrame, rows::kStartFrame, "integer"),
        settingControl(EndFrame, rows::kEndFrame, "integer"),
        settingControl(IncFrame, rows::kIncFrame, "iSliderText"),
        settingControl(SceneScale, rows::kScale, "float"),
        settingControl(AddCamera, rows::kAddCam, "iBoolean"),
        {CameraPick, "", "iPopChoice"},
        {ObjectPick, "Object", "iPopChoice"},
    };
    form_ = host::FormPanel::create("Voluxa SD Export", kControls);
    if (form_) {
        form_->fileRequester(FilePath, "SD File Export", "*.sd", KH_REQUESTER_SAVE);
        host::settingRange(*form_, IncFrame, rows::kIncFrame);
        static constexpr unsigned int kCamera[] = {CameraPick};
        form_->enableWhen(AddCamera, kCamera, kCameraHint);
        // The form is filled before the listener is attached, so this first fill cannot come back
        // through changed as if the artist had edited it.
        showForm();
        form_->listen(*this);
        formControl_ = panel.formPanel("VX SD Exporter", form_->handle());
        panel.move(formControl_, 5, 33);
        set.push_back(formControl_);
    }
    list_ = panel.list("Objects", 304, 15, kColumnWidths);
    panel.move(list_, 12, 197);
    // Each entry holds the address of its member, so one loop can create, store and place the
    // buttons. A button that could not be made stays null and is left out of `set` below.
    const struct {
        KhClassicControl **control;
        const char *label;
        int x, y;
    } buttons[] = {{&addButton_, "Add", 350, 173},
                   {&addAllButton_, "Add All", 350, 197},
                   {&addSelectedButton_, "Add Selected", 350, 221},
                   {&deleteButton_, "Delete", 350, 250},
                   {&deleteAllButton_, "Delete All", 350, 274},
                   {&exportButton_, "Export", 256, 465}};
    for (const auto &b : buttons) {
        *b.control = panel.button(b.label);
        if (*b.control)
            panel.move(*b.control, b.x, b.y);
    }
    for (KhClassicControl *control :
         {list_, addButton_, addAllButton_, addSelectedButton_, deleteButton_, deleteAllButton_, exportButton_})
        if (control)
            set.push_back(control);
}

// With these pointers null, showForm and redrawList turn into no-ops, so events that arrive while
// the panel is closed can still update the settings.
void SdExportTab::releasePanel() {
    form_.reset();
    panel_ = nullptr;
    formControl_ = list_ = addButton_ = addAllButton_ = addSelectedButton_ = nullptr;
    deleteButton_ = deleteAllButton_ = exportButton_ = nullptr;
}

void SdExportTab::showForm() {
    if (!form_)
        return;
    fill(itemTables().cameras, cameraItems_, cameraNames_);
    fill(itemTables().objects, objectItems_, objectNames_);
    // The texts point into the member name vectors, which stay unchanged until the next showForm;
    // only the array of pointers is temporary.
    const auto choices = [&](unsigned int id, const std::vector<std::string> &names) {
        std::vector<const char *> texts;
        for (const std::string &name : names)
            texts.push_back(name.c_str());
        form_->choices(id, texts);
    };
    choices(CameraPick, cameraNames_);
    choices(ObjectPick, objectNames_);
    host::showSetting(*form_, FilePath, rows::kFile, settings);
    host::showSetting(*form_, StartFrame, rows::kStartFrame, settings);
    host::showSetting(*form_, EndFrame, rows::kEndFrame, settings);
    host::showSetting(*form_, IncFrame, rows::kIncFrame, settings);
    form_->setFloat(SceneScale, settings.Scale);
    form_->setInt(AddCamera, settings.AddCam);
    // These indexes count in the lists just handed over, so they must be set after the choices.
    form_->setInt(CameraPick, indexOf(cameraItems_, settings.Camera));
    form_->setInt(ObjectPick, indexOf(objectItems_, settings.chosenObject));
}

// Only value, track and hit events are acted on. A full redraw is asked for where another part of
// the form may look different: the path, which can be rewritten, and AddCamera, which governs the
// camera pick.
int SdExportTab::changed(unsigned int controlId, int event) {
    if (!form_ || (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT))
        return KH_PANEL_REDRAW_NONE;
    host::FormPanel &form = *form_;
    // The reverse of indexOf: an index outside the list, such as 0 in an empty one, gives
    // KH_NO_ITEM.
    const auto pick = [](const std::vector<KhItemId> &items, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                            : KH_NO_ITEM;
    };
    switch (controlId) {
    case FilePath: {
        const std::string text = form.getString(FilePath);
        if (text.empty()) {
            settings.File.clear();
        } else {
            // The extension goes on first and the path is shortened after it, so the length check
            // below measures exactly the text that would be stored.
            const std::string named = contentRelativeOr(withSdExtension(text));
            // A cut path would name another file.
            if (named.size() <= core::StringSetting::kMaxLength)
                settings.File.assign(named);
            else
                host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        }
        // Shows what was really stored: the completed name, or the earlier path again when the new
        // one was refused.
        form.setString(FilePath, settings.File.view());
        return KH_PANEL_REDRAW_ALL;
    }
    case StartFrame: host::takeSetting(form, StartFrame, rows::kStartFrame, settings); return KH_PANEL_REDRAW_NONE;
    case EndFrame: host::takeSetting(form, EndFrame, rows::kEndFrame, settings); return KH_PANEL_REDRAW_NONE;
    case IncFrame: host::takeSetting(form, IncFrame, rows::kIncFrame, settings); return KH_PANEL_REDRAW_NONE;
    case SceneScale: settings.Scale = static_cast<float>(form.getFloat(SceneScale)); return KH_PANEL_REDRAW_NONE;
    case AddCamera: settings.AddCam = form.getInt(AddCamera) != 0 ? 1 : 0; return KH_PANEL_REDRAW_ALL;
    case CameraPick: settings.Camera = pick(cameraItems_, form.getInt(CameraPick)); return KH_PANEL_REDRAW_NONE;
    case ObjectPick: settings.chosenObject = pick(objectItems_, form.getInt(ObjectPick)); return KH_PANEL_REDRAW_NONE;
    default: return KH_PANEL_REDRAW_NONE;
    }
}

bool SdExportTab::clicked(KhClassicControl *control) {
    // A button that was never created is a null member, so a null control would match it below.
    if (control == nullptr)
        return false;
    if (control == addButton_)
        sd::addChosenObject(settings);
    else if (control == addAllButton_)
        sd::addObjects(settings, tableItems(itemTables().objects), false);
    else if (control == addSelectedButton_)
        sd::addObjects(settings, tableItems(itemTables().objects), true);
    else if (control == deleteButton_)
        sd::deleteSelectedObject(settings);
    else if (control == deleteAllButton_)
        sd::deleteAllObjects(settings);
    else if (control == exportButton_)
        runExport();
    else
        return false;
    // Export needs this redraw as well, because the run rebuilds the listed records.
    redrawList();
    return true;
}

// A negative row asks for the column titles. A cell's text belongs to its record, so the pointer
// is good only while that record stays in the list unchanged.
const char *SdExportTab::cellText(int row, int column) {
    if (row < 0)
        return column >= 0 && column < 3 ? kColumnTitles[column] : nullptr;
    if (static_cast<std::size_t>(row) >= settings.objects.size())
        return nullptr;
    const sd::SdExportObject &record = *settings.objects[static_cast<std::size_t>(row)];
    switch (column) {
    // Any mode other than kSdExportVertex is shown as "Matrix".
    case 0: return record.mode == sd::kSdExportVertex ? "Vertex" : "Matrix";
    case 1: return record.displayName.c_str();
    case 2: return record.description.c_str();
    default: return nullptr;
    }
}

void SdExportTab::rowSelected(int row, int column) {
    sd::clickObjectRow(settings, row, column);
    if (column == 0)
        redrawList();
}

void SdExportTab::redrawList() {
    if (panel_ && list_)
        panel_->redraw(list_);
}

// The item must already be out of its table, or first() could hand back the very item that is
// going. Listed records are not touched here; heard removes those.
void SdExportTab::itemRemoved(KhItemId item, int itemType) {
    if (itemType == KH_ITEM_CAMERA && settings.Camera == item)
        settings.Camera = itemTables().cameras.first();
    if (itemType == KH_ITEM_OBJECT && settings.chosenObject == item)
        settings.chosenObject = itemTables().objects.first();
    showForm();
}

void SdExportTab::itemChanged(KhItemId item) {
    if (sd::refreshObject(settings, item))
        redrawList();
}

void SdExportTab::runExport() {
    if (sd::checkBeforeExport(settings))
        sd::runSdExport(settings);
}

const char *SdExportTab::blockTag() const {
    // The manager's wrapper around the settings' own block of the same name.
    return "VX_SDExport";
}

// Loading stops at the "End" of the inner block. skipToEnd then passes the wrapper's own, which
// would otherwise be left for the next reader.
void SdExportTab::loadBlock(host::BlockReader &reader) {
    load(reader);
    reader.skipToEnd();
}

void SdExportTab::becameCurrent() {
    // The camera pick list needs its table as much as the object list does.
    rebuildCameraTable();
    rebuildObjectTable();
    showForm();
}

// In the removal test removeObject stands before panelOpen, so the record is dropped even with the
// panel closed and only the redraw depends on it.
bool SdExportTab::heard(const manager::TabEvent &tab) {
    if (tab.event.code == KH_MASTER_EVENT_SCENE_LOADED)
        afterLoad();
    // Whatever tab is shown, the export must not go on listing an item that is gone.
    if (tab.event.code == KH_MASTER_EVENT_ITEM_REMOVED && removeObject(settings, tab.event.item) && tab.panelOpen)
        redrawList();
    return false;
}

bool SdExportTab::currentEvent(const manager::TabEvent &tab) {
    const host::MasterEvent &event = tab.event;
    switch (event.code) {
    case KH_MASTER_EVENT_SELECTION_CHANGED:
        // The mark was left by the removal case below; the object table is rebuilt at the
        // selection change that follows it.
        if (tab.pendingRefresh == manager::kObjectRemoved)
            rebuildObjectTable();
        return false;
    case KH_MASTER_EVENT_ITEM_CHANGED:
        itemChanged(event.item);
        if (host::itemType(event.item) == KH_ITEM_CAMERA)
            rebuildCameraTable();
        // The object table is rebuilt whatever type of item changed, the camera table only for a
        // camera. Both come before showForm, which copies them.
        rebuildObjectTable();
        showForm();
        return true;
    case KH_MASTER_EVENT_ITEM_ADDED: {
        const int type = host::itemType(event.item);
        if (type == KH_ITEM_CAMERA)
            rebuildCameraTable();
        if (type == KH_ITEM_OBJECT)
            rebuildObjectTable();
        // The form is not filled here; beforeRedraw calls showForm, which picks up the rebuilt
        // table.
        return type == KH_ITEM_CAMERA || type == KH_ITEM_OBJECT;
    }
    case KH_MASTER_EVENT_ITEM_REMOVED: {
        const int type = host::itemType(event.item);
        if (type == KH_ITEM_CAMERA) {
            tab.pendingRefresh = manager::kCameraRemoved;
            // The entry is taken out directly instead of by a rebuild, and before itemRemoved
            // looks for a replacement in the same table.
            itemTables().cameras.remove(event.item);
        } else if (type == KH_ITEM_OBJECT) {
            tab.pendingRefresh = manager::kObjectRemoved;
            itemTables().objects.remove(event.item);
        } else {
            return false;
        }
        itemRemoved(event.item, type);
        return true;
    }
    default: return false;
    }
}

}  // namespace kestrano::sd

/*
 * Keeps the list of objects for SD export in step with the user's choices, the scene and the saved
 * settings. Each record is built by buildSdExportObject and owned by settings.objects through a
 * unique_ptr, so its address holds while the vector grows or shrinks. settings.selectedObject is a
 * bare pointer to one of these records, and code that takes the selected record off the list must
 * reset it. Records arrive by a single add, a bulk add or the take-over of saved ones, and each
 * way asks settings.find first so that an item is listed once.
 */
#include "sd/sd_export_list.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/interface_info.h"
#include "host/item_info.h"
#include "hostapi/messages.h"

namespace kestrano::sd {

namespace {

constexpr const char *kCannotAdd = "Could not add object to SD export:";
constexpr const char *kTriangulated = "Non-triangulated polygons will be triangulated for export to Voluxa.";
constexpr const char *kNotExported = "These polygons will not be exported to Voluxa.";
constexpr const char *kLeftOutEmpty = "Objects which not contain points or polygons will not be added to export.";
constexpr const char *kSomeNonFace = "Some objects contain non-face polygons.";

std::string itemName(KhItemId item) { return host::itemName(item); }

bool hasNonFacePolygons(const SdExportObject &r) { return r.hasCurves || r.hasPatches || r.hasMetaballs || r.hasBones; }

// Names the object and its polygon kinds, which suits a single add; the bulk add shows general
// remarks instead.
void showRemarks(const SdExportObject &record) {
    core::MessageSink &messages = host::hostMessages();
    if (!record.allTriangles)
        messages.warning(kTriangulated);
    std::string kinds;
    const std::pair<bool, const char *> found[] = {{record.hasCurves, "curve"},
                                                   {record.hasPatches, "subdivision control cage"},
                                                   {record.hasMetaballs, "metaball"},
                                                   {record.hasBones, "bone"}};
    // The separator goes in only when something stands before it, so curves and bones together
    // give "curve, bone".
    for (const auto &[present, kind] : found)
        if (present)
            kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
    if (kinds.empty())
        return;
    const std::string text = "The object " + itemName(record.item) + " contains " + kinds + " polygons.";
    messages.error(text, kNotExported);
}

// The item is an object of the scene now.
bool isSceneObject(KhItemId item) { return item != KH_NO_ITEM && host::itemType(item) == KH_ITEM_OBJECT; }

bool isSelected(KhItemId item) { return host::itemSelected(item); }

}  // namespace

// An object without points or polygons is listed here as well, since isEmpty is not looked at;
// addObjects leaves such objects out.
void addChosenObject(SdExportSettings &settings) {
    const KhItemId item = settings.chosenObject;
    // KH_NO_ITEM is kept away from find, so an empty choice goes on to the warning below.
    if (SdExportObject *listed = item != KH_NO_ITEM ? settings.find(item) : nullptr) {
        listed->alreadyListed = true;
        return;
    }
    if (item == KH_NO_ITEM) {
        host::hostMessages().warning(kCannotAdd);
        return;
    }
    // Building and appending share one try: if memory runs out at either step, the list stays as
    // it was and the item is named to the user.
    try {
        auto record = std::make_unique<SdExportObject>(buildSdExportObject(item, kSdExportMatrix));
        settings.objects.push_back(std::move(record));
    } catch (const std::bad_alloc &) {
        host::hostMessages().warning(kCannotAdd, itemName(item));
        return;
    }
    showRemarks(*settings.objects.back());
}

// The loop only gathers flags and the remarks follow it, so fifty objects with quads give one
// warning. An item that stands twice in the candidates is listed once, because the second round
// finds the first record.
void addObjects(SdExportSettings &settings, const std::vector<KhItemId> &candidates, bool selectedOnly) {
    bool leftOutEmpty = false, triangulated = false, nonFace = false;
    for (KhItemId item : candidates) {
        if (selectedOnly && !isSelected(item))
            continue;
        if (settings.find(item) != nullptr)
            continue;
        // The try is inside the loop, so running out of memory for one item is reported and the
        // remaining candidates still get their turn.
        try {
            auto record = std::make_unique<SdExportObject>(buildSdExportObject(item, kSdExportMatrix));
            // An empty record is dropped before its flags are gathered, so it adds nothing to the
            // other two remarks.
            if (record->isEmpty) {
                leftOutEmpty = true;
                continue;
            }
            triangulated = triangulated || !record->allTriangles;
            nonFace = nonFace || hasNonFacePolygons(*record);
            settings.objects.push_back(std::move(record));
        } catch (const std::bad_alloc &) {
            host::hostMessages().warning(kCannotAdd, itemName(item));
        }
    }
    core::MessageSink &messages = host::hostMessages();
    if (leftOutEmpty)
        messages.warning(kLeftOutEmpty);
    if (triangulated)
        messages.warning(kTriangulated);
    if (nonFace)
        messages.error(kSomeNonFace, kNotExported);
}

void clickObjectRow(SdExportSettings &settings, int row, int column) {
    // With three objects rows 0 to 2 are valid; -1 or 3 clears the selection and changes no mode.
    if (row < 0 || static_cast<std::size_t>(row) >= settings.objects.size()) {
        settings.selectedObject = nullptr;
        return;
    }
    SdExportObject &record = *settings.objects[static_cast<std::size_t>(row)];
    settings.selectedObject = &record;
    if (column == 0)
        record.mode = record.mode == kSdExportVertex ? kSdExportMatrix : kSdExportVertex;
}

void deleteSelectedObject(SdExportSettings &settings) {
    // Records are matched by address, not by item. With nothing selected the test is false for
    // every record and the list stays as it is.
    std::erase_if(settings.objects, [&](const std::unique_ptr<SdExportObject> &r) {
        return settings.selectedObject != nullptr && r.get() == settings.selectedObject;
    });
    settings.selectedObject = nullptr;
}

void deleteAllObjects(SdExportSettings &settings) {
    settings.objects.clear();
    settings.selectedObject = nullptr;
}

bool removeObject(SdExportSettings &settings, KhItemId item) {
    // The selection must go before the erase: afterwards the pointer would lead to a freed record
    // and its item could not be read.
    if (settings.selectedObject != nullptr && settings.selectedObject->item == item)
        settings.selectedObject = nullptr;
    return std::erase_if(settings.objects,
                         [item](const std::unique_ptr<SdExportObject> &r) { return r->item == item; }) > 0;
}

// Asks object by object in list order. Yes goes on to the next one, Yes to all ends the questions,
// and No or Cancel stops the run.
bool checkBeforeExport(const SdExportSettings &settings) {
    for (const auto &record : settings.objects) {
        if (!record->hasBones || record->mode != kSdExportMatrix)
            continue;
        const std::string text = "Bones detected in " + itemName(record->item) +
                                 " but Vertex mode is not selected.\nDeformation will not be exported to Voluxa in "
                                 "Matrix mode.";
        const std::optional<int> asked =
            host::askYesNoAll("SD Export", text.c_str(), "Would you like to continue with sd file export?");
        // Without an answer the object is passed over and does not hold up the run.
        if (!asked)
            continue;
        const int answer = *asked;
        if (answer == KH_ANSWER_CANCEL || answer == KH_ANSWER_NO)
            return false;
        if (answer == KH_ANSWER_YES_TO_ALL)
            break;
    }
    return true;
}

void takeOverSavedObjects(SdExportSettings &settings) {
    if (!settings.legacyCameraName.empty())
        settings.Camera = host::findItemByName(KH_ITEM_CAMERA, settings.legacyCameraName.view());
    // The saved records are moved out first, so a second call finds nothing pending and cannot
    // take them over again.
    std::vector<std::unique_ptr<SdExportObject>> pending = std::move(settings.pendingObjects);
    settings.pendingObjects.clear();
    for (const auto &saved : pending) {
        KhItemId item = saved->item;
        // A saved id is used as it is; the saved name is looked up only when there is no id.
        if (item == KH_NO_ITEM && !saved->displayName.empty())
            item = host::findItemByName(KH_ITEM_OBJECT, saved->displayName.view());
        // The object may be gone from the scene or listed already; either way the saved record is
        // dropped without a message.
        if (!isSceneObject(item) || settings.find(item) != nullptr)
            continue;
        // Only the exact Vertex value is kept, so a saved mode of 7 becomes Matrix.
        const int mode = saved->mode == kSdExportVertex ? kSdExportVertex : kSdExportMatrix;
        try {
            // Only the item and the mode carry over from the saved record; counts, flags and texts
            // are taken from the scene as it is now.
            settings.objects.push_back(std::make_unique<SdExportObject>(buildSdExportObject(item, mode)));
        } catch (const std::bad_alloc &) {
            host::hostMessages().warning(kCannotAdd, itemName(item));
        }
    }
}

bool refreshObject(SdExportSettings &settings, KhItemId item) {
    for (auto &record : settings.objects) {
        if (record->item != item)
            continue;
        // The new record is complete before the old one is touched, so an exception leaves the
        // listed one whole. It is then moved into the same place, which keeps selectedObject
        // valid, and alreadyListed is carried over because a fresh record starts with false.
        SdExportObject fresh = buildSdExportObject(item, record->mode);
        fresh.alreadyListed = record->alreadyListed;
        *record = std::move(fresh);
        return true;
    }
    return false;
}

}  // namespace kestrano::sd

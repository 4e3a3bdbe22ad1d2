#pragma once
// What the SD Export tab does to its object list: adding one object, all or
// the selected ones with their remarks, deleting, flipping a row's mode, the
// checks before a run and taking over the saved objects once a scene loaded.

#include <vector>

#include "hostapi/scene.h"
#include "sd/sd_export_settings.h"

namespace kestrano::sd {

/// "Add": lists `chosenObject` in Matrix mode and shows its remarks; an
/// object listed already is only marked `alreadyListed`.
void addChosenObject(SdExportSettings &settings);

/// "Add All" (`candidates`: the manager's object table) and "Add Selected"
/// (`selectedOnly`: those of the candidates the host reports selected),
/// in the candidates' order, with at most one remark of each kind after.
void addObjects(SdExportSettings &settings, const std::vector<KhItemId> &candidates, bool selectedOnly);

/// A click on row `row` (-1: outside every row) in `column` of "Objects":
/// selects the row, and in the "Mode" column (0) flips its mode.
void clickObjectRow(SdExportSettings &settings, int row, int column);

/// "Delete" (the selected row) and "Delete All".
void deleteSelectedObject(SdExportSettings &settings);
void deleteAllObjects(SdExportSettings &settings);
/// Takes a removed scene item off the list; false when it was not listed.
bool removeObject(SdExportSettings &settings, KhItemId item);

/// The yes/no/all question before "Export" for every Matrix object with
/// bones. True when the run may go on.
bool checkBeforeExport(const SdExportSettings &settings);

/// Once the scene has loaded: the camera named by an older block, then the
/// saved objects found in the scene are listed with their modes.
void takeOverSavedObjects(SdExportSettings &settings);

/// Builds the listed record of `item` again with its mode; false when the
/// item is not listed.
bool refreshObject(SdExportSettings &settings, KhItemId item);

}  // namespace kestrano::sd

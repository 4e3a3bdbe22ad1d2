#pragma once
// The SD export run: one SD file from the tab's settings, the scene stepped
// through the chosen frames and returned to its own frame at the end.

#include "sd/sd_export_settings.h"

namespace kestrano::sd {

/// Writes the file named by `settings.File` (content-relative or whole). The
/// file is written under a temporary name beside it and takes its name only
/// once it is whole, so that a failed or cancelled run never leaves a cut
/// file nor spoils one that was there; a cancelled run keeps the frames
/// written so far in a whole, shorter file and tells the artist how many.
/// The listed records are rebuilt from the scene first. Returns the number
/// of frame records in the file written, or -1 when none was written.
int runSdExport(SdExportSettings &settings);

}  // namespace kestrano::sd

#pragma once
// The SD Import tab's work: checking the files the artist picks, and the
// import of a camera and of every object of a file, each found in the scene,
// loaded from the object folder or built from the stored geometry, then tied
// to the file by VX_SDAnim.

#include <optional>
#include <string>

#include "sd/sd_import_settings.h"

namespace kestrano::sd {

/// The path a stored object's file has in `folder`: the folder joined with a
/// separator, the object's safe name and ".lwo"; the bare file name when no
/// folder is given. None for an object without a name.
std::optional<std::string> sdObjectFilePath(std::string_view folder, std::string_view storedName);

/// "Camera..." picked `path`: tells the artist when it does not open or
/// holds neither a camera nor an object.
void checkSdCameraFile(const std::string &path);

/// The summary shown for an objects file ("2 objects: a, b"); none (the
/// artist told why) when it does not open, does not read or has no object.
std::optional<std::string> sdObjectsSummary(const std::string &path);

/// The "Import" button: the camera file, then the objects file, as set.
void runSdImport(const SdImportSettings &settings);

}  // namespace kestrano::sd

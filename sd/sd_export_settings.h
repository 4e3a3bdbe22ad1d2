#pragma once
// The SD Export tab's settings: the file, frames, scale, camera and the
// objects to export, with their saved block in both of its layouts.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "sd/sd_export_object.h"
#include "sd/sd_text.h"

namespace kestrano::sd {

struct SdExportSettings {
    /// The defaults: the preview range of "LW Interface Info 7" (0 to 60
    /// without it), the scene's first camera.
    SdExportSettings();

    core::StringSetting File;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 60;
    std::int32_t IncFrame = 1;
    float Scale = 1.0f;
    std::int32_t AddCam = 1;
    KhItemId Camera = KH_NO_ITEM;
    KhItemId chosenObject = KH_NO_ITEM;
    /// In export order; each record is owned here.
    std::vector<std::unique_ptr<SdExportObject>> objects;
    /// The row last clicked, one of `objects`, or null.
    SdExportObject *selectedObject = nullptr;
    /// A camera named by the older layout, found once the scene has loaded.
    SdText<128> legacyCameraName;
    /// Read from a saved block, waiting for the scene: an item (or none and
    /// a name in `displayName`) and a mode.
    std::vector<std::unique_ptr<SdExportObject>> pendingObjects;

    /// The listed record of `item`, or null.
    SdExportObject *find(KhItemId item) const;

    /// The "VX_SDExport" block: its tag, keys, objects and "End".
    void save(host::BlockWriter &writer) const;
    /// Reads the block from its tag on; a first line that is not the tag is
    /// the older positional layout, whose first line is `File`.
    void load(host::BlockReader &reader);
    /// The older positional layout from its first line on.
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

private:
    /// One object's lines up to its "End"; false when the block ends instead.
    bool loadObjectGroup(host::BlockReader &reader);
    void loadPositionalAfterFile(host::BlockReader &reader);
};

}  // namespace kestrano::sd

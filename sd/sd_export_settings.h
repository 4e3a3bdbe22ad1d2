#pragma once
// The SD Export tab's settings: the file, frames, scale, camera and the
// objects to export, with their saved block in both of its layouts.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "host/setting_rows.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "sd/sd_export_object.h"
#include "sd_format/sd_text.h"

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

/// The tab's settings, one row each, in saved order, with their places in
/// the older positional block.
namespace sd_export_settings {
using Row = host::SettingRow<SdExportSettings>;
using host::member;
inline constexpr Row kFile{"File", member<&SdExportSettings::File>, "SD File...", {}, {}, 0};
inline constexpr Row kStartFrame{"StartFrame", member<&SdExportSettings::StartFrame>, "Start Frame", {}, {}, 1};
inline constexpr Row kEndFrame{"EndFrame", member<&SdExportSettings::EndFrame>, "End Frame", {}, {}, 2};
inline constexpr Row kIncFrame{"IncFrame", member<&SdExportSettings::IncFrame>, "Inc Frame", {1, 10, 1}, {}, 3};
inline constexpr Row kScale{"Scale", member<&SdExportSettings::Scale>, "Scene Scale"};
inline constexpr Row kAddCam{"AddCam", member<&SdExportSettings::AddCam>, "Add Camera", {}, {}, 4};
inline constexpr Row kRows[] = {kFile, kStartFrame, kEndFrame, kIncFrame, kScale, kAddCam};
/// Saved after the rows above as the camera added, or none.
inline constexpr Row kCamera{"Camera", member<&SdExportSettings::Camera>};
}  // namespace sd_export_settings

}  // namespace kestrano::sd

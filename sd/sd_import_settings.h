#pragma once
// What the SD Import tab keeps, and its saved block.

#include <cstdint>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "hostapi/states.h"

namespace kestrano::sd {

inline constexpr const char *kSdImportBlockName = "VX_SDImport";

/// What to do with a file object the scene does not have.
enum SdMissingObjects : std::int32_t { SkipMissing = 0, LoadOrCreateMissing = 1, CreateMissing = 2 };

struct SdImportSettings {
    core::StringSetting cameraPath;
    core::StringSetting objectsPath;
    core::StringSetting info;  ///< one-line summary of the objects file; not saved
    core::StringSetting objectFolder;
    std::int32_t missingObjects = LoadOrCreateMissing;
    std::int32_t addTexture = 1;
    std::int32_t invertNormals = 0;
    std::int32_t createKeys = 0;
};

/// The tab's own block: its tag, its keys and "End".
void saveSdImportBlock(const SdImportSettings &s, host::BlockWriter &writer);
/// Reads the block from its tag line; a first line that is not the tag
/// starts the older positional layout (that line is dropped).
void loadSdImportBlock(SdImportSettings &s, host::BlockReader &reader);

}  // namespace kestrano::sd

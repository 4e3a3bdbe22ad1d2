/*
 * Saves and loads the tab's settings through one table, kRows, which ties each saved key to its
 * field and to its place in the older positional block. The first line read decides the layout:
 * the tag leads to key and value lines, anything else to the positional list. Both ways end in the
 * same range check.
 */
#include "sd/sd_import_settings.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/setting_rows.h"

namespace kestrano::sd {

namespace {

using host::member;
using S = SdImportSettings;
using Row = host::SettingRow<S>;

// In saved order, with their places in the older positional block.
constexpr Row kRows[] = {
    {"CameraPath", member<&S::cameraPath>, {}, {}, {}, 0}, {"SDPath", member<&S::objectsPath>, {}, {}, {}, 1},
    {"Dir", member<&S::objectFolder>, {}, {}, {}, 3},      {"CreateObjects", member<&S::missingObjects>, {}, {}, {}, 2},
    {"AddTexture", member<&S::addTexture>, {}, {}, {}, 4}, {"InvertNormals", member<&S::invertNormals>, {}, {}, {}, 5},
    {"AddKeys", member<&S::createKeys>, {}, {}, {}, 6},
};
// Must equal the highest place in kRows, since it bounds the positional read.
constexpr int kLastPositional = 6;

// A stored choice outside the menu would leave the pop-up showing nothing.
void keepChoiceInRange(SdImportSettings &s) {
    // A stored 7 or -1 becomes LoadOrCreateMissing, while 0 to 2 stay as read.
    if (s.missingObjects < SkipMissing || s.missingObjects > CreateMissing)
        s.missingObjects = LoadOrCreateMissing;
}

}  // namespace

void saveSdImportBlock(const SdImportSettings &s, host::BlockWriter &writer) {
    writer.tag(kSdImportBlockName);
    host::writeSettings<S>(writer, kRows, s);
    writer.end();
}

void loadSdImportBlock(SdImportSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    // The line just read is already consumed, so the positional values are taken from the line
    // after it.
    if (*first != kSdImportBlockName) {
        host::readPositional<S>(reader, kRows, s, host::MissingNumber::EndsTheList, 0, kLastPositional);
        keepChoiceInRange(s);
        return;
    }
    reader.readSettings(
        [&](std::string_view key, std::string_view value) { host::readSetting<S>(kRows, s, key, value); });
    keepChoiceInRange(s);
}

}  // namespace kestrano::sd

#include "sd/sd_export_settings.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/interface_info.h"
#include "host/item_info.h"

namespace kestrano::sd {

namespace {

constexpr const char *kBlockName = "VX_SDExport";
constexpr const char *kEnd = "End";
constexpr const char *kObjNum = "ObjNum";

namespace rows = sd_export_settings;
using ObjectRow = host::SettingRow<SdExportObject>;
constexpr ObjectRow kObjectRows[] = {
    {"ObjId", host::member<&SdExportObject::item>},
    {"ObjMode", host::member<&SdExportObject::mode>},
};

}  // namespace

SdExportSettings::SdExportSettings() {
    if (int start = StartFrame, end = EndFrame; host::previewRange(start, end)) {
        StartFrame = start;
        EndFrame = end;
    }
    if (host::hasItemInfo())
        Camera = host::firstItem(KH_ITEM_CAMERA);
}

SdExportObject *SdExportSettings::find(KhItemId item) const {
    for (const auto &record : objects)
        if (record->item == item)
            return record.get();
    return nullptr;
}

void SdExportSettings::save(host::BlockWriter &writer) const {
    writer.tag(kBlockName);
    host::writeSettings<SdExportSettings>(writer, rows::kRows, *this);
    writer.hex(rows::kCamera.key, AddCam != 0 ? Camera : KH_NO_ITEM);
    writer.integer(kObjNum, static_cast<std::int32_t>(objects.size()));
    for (const auto &record : objects) {
        host::writeSettings<SdExportObject>(writer, kObjectRows, *record);
        writer.end();
    }
    writer.end();
}

void SdExportSettings::load(host::BlockReader &reader) {
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first != kBlockName) {
        File.assign(*first);
        loadPositionalAfterFile(reader);
        return;
    }
    // Read here rather than through readSettings: a count larger than the
    // groups that follow meets the block's own "End", which must end the
    // block and not be taken for a group's, nor the lines after it read.
    while (std::optional<std::string> line = reader.readLine()) {
        const auto [key, value] = host::splitSetting(*line);
        if (key == kEnd)
            return;
        if (key != kObjNum) {
            if (!host::readSetting<SdExportSettings>(rows::kRows, *this, key, value))
                host::readSetting<SdExportSettings>({&rows::kCamera, 1}, *this, key, value);
            continue;
        }
        std::int32_t count = 0;
        host::parseInteger(value, count);
        // Every group counted is read: each is lines of the file, and a
        // count larger than the groups meets the block's own "End".
        for (std::int32_t i = 0; i < count; ++i)
            if (!loadObjectGroup(reader))
                return;
    }
}

bool SdExportSettings::loadObjectGroup(host::BlockReader &reader) {
    auto record = std::make_unique<SdExportObject>();
    bool keyed = false;
    while (std::optional<std::string> line = reader.readLine()) {
        const auto [word, rest] = host::splitSetting(*line);
        if (word == kEnd) {
            if (!keyed)
                return false;  // the block's own end
            pendingObjects.push_back(std::move(record));
            return true;
        }
        if (const ObjectRow *row = host::findSetting<SdExportObject>(kObjectRows, word)) {
            host::parseSetting(*row, *record, rest);
            keyed = true;
        }
    }
    return false;
}

void SdExportSettings::loadPositional(host::BlockReader &reader, const KhLoadState &) {
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    File.assign(*first);
    loadPositionalAfterFile(reader);
}

void SdExportSettings::loadPositionalAfterFile(host::BlockReader &reader) {
    if (!host::readPositional<SdExportSettings>(reader, rows::kRows, *this, host::MissingNumber::EndsTheList,
                                                rows::kStartFrame.position, rows::kAddCam.position))
        return;
    const std::optional<std::string> camera = reader.readLine();
    if (!camera)
        return;
    legacyCameraName.assign(*camera);
    std::int32_t count = 0;
    if (!reader.readInteger(count))
        return;
    // Read as many as there are, whatever the count: stopping short would
    // leave the rest of the list to be read as the next tab's settings.
    for (std::int32_t i = 0; i < count; ++i) {
        const std::optional<std::string> name = reader.readLine();
        std::int32_t mode = 0;
        if (!name || !reader.readInteger(mode))
            return;
        auto record = std::make_unique<SdExportObject>();
        record->displayName.assign(*name);
        record->mode = mode;
        pendingObjects.push_back(std::move(record));
    }
}

}  // namespace kestrano::sd

#include "sd/sd_export_settings.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/interface_info.h"
#include "host/item_info.h"

namespace kestrano::sd {

namespace {

constexpr const char *kBlockName = "VX_SDExport";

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
    writer.string("File", File);
    writer.integer("StartFrame", StartFrame);
    writer.integer("EndFrame", EndFrame);
    writer.integer("IncFrame", IncFrame);
    writer.real("Scale", Scale);
    writer.integer("AddCam", AddCam);
    writer.hex("Camera", AddCam != 0 ? Camera : KH_NO_ITEM);
    writer.integer("ObjNum", static_cast<std::int32_t>(objects.size()));
    for (const auto &record : objects) {
        writer.hex("ObjId", record->item);
        writer.integer("ObjMode", record->mode);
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
        if (key == "End")
            return;
        if (key == "File") {
            host::parseString(value, File);
        } else if (key == "StartFrame") {
            host::parseInteger(value, StartFrame);
        } else if (key == "EndFrame") {
            host::parseInteger(value, EndFrame);
        } else if (key == "IncFrame") {
            host::parseInteger(value, IncFrame);
        } else if (key == "Scale") {
            host::parseReal(value, Scale);
        } else if (key == "AddCam") {
            host::parseInteger(value, AddCam);
        } else if (key == "Camera") {
            host::parseHex(value, Camera);
        } else if (key == "ObjNum") {
            std::int32_t count = 0;
            host::parseInteger(value, count);
            // Every group counted is read: each is lines of the file, and a
            // count larger than the groups meets the block's own "End".
            for (std::int32_t i = 0; i < count; ++i)
                if (!loadObjectGroup(reader))
                    return;
        }
    }
}

bool SdExportSettings::loadObjectGroup(host::BlockReader &reader) {
    auto record = std::make_unique<SdExportObject>();
    bool keyed = false;
    while (std::optional<std::string> line = reader.readLine()) {
        const auto [word, rest] = host::splitSetting(*line);
        if (word == "End") {
            if (!keyed)
                return false;  // the block's own end
            pendingObjects.push_back(std::move(record));
            return true;
        }
        if (word == "ObjId") {
            host::parseHex(rest, record->item);
            keyed = true;
        } else if (word == "ObjMode") {
            host::parseInteger(rest, record->mode);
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
    for (std::int32_t *value : {&StartFrame, &EndFrame, &IncFrame, &AddCam})
        if (!reader.readInteger(*value))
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

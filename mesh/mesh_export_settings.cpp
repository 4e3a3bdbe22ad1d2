#include "mesh/mesh_export_settings.h"

#include <optional>
#include <string>

#include "host/content_path.h"
#include "host/interface_info.h"

namespace kestrano::mesh {

namespace {

struct IntegerKey {
    const char *key;
    std::int32_t MeshExportSettings::*field;
};

// In saved order.
constexpr IntegerKey kIntegerKeys[] = {
    {"Padding", &MeshExportSettings::Padding},
    {"StartFrame", &MeshExportSettings::StartFrame},
    {"EndFrame", &MeshExportSettings::EndFrame},
    {"IncFrame", &MeshExportSettings::IncFrame},
    {"TextureExport", &MeshExportSettings::TextureExport},
    {"VelocityExport", &MeshExportSettings::VelocityExport},
    {"RecalcVelocity", &MeshExportSettings::RecalcVelocity},
    {"NumFluids", &MeshExportSettings::NumFluids},
};

}  // namespace

MeshExportSettings defaultMeshExportSettings() {
    MeshExportSettings s;
    if (const std::string content = host::contentFolder(); !content.empty())
        s.Dir.assign(content);
    if (int start = s.StartFrame, end = s.EndFrame; host::previewRange(start, end)) {
        s.StartFrame = start;
        s.EndFrame = end;
    }
    return s;
}

void saveMeshExportBlock(const MeshExportSettings &s, host::BlockWriter &writer) {
    writer.tag(kMeshExportBlock);
    writer.hex("Item", s.Item);
    writer.string("Dir", s.Dir);
    writer.string("Name", s.Name);
    for (const IntegerKey &key : kIntegerKeys)
        writer.integer(key.key, s.*key.field);
    writer.end();
}

void loadMeshExportBlock(MeshExportSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> tag = reader.readLine();
    if (!tag || *tag != kMeshExportBlock)
        return;
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "Item")
            return void(host::parseHex(value, s.Item));
        if (key == "Dir")
            return host::parseString(value, s.Dir);
        if (key == "Name")
            return host::parseString(value, s.Name);
        for (const IntegerKey &integer : kIntegerKeys)
            if (key == integer.key)
                return void(host::parseInteger(value, s.*integer.field));
    });
}

}  // namespace kestrano::mesh

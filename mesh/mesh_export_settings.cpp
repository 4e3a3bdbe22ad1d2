/*
 * Sets up, writes and reads the export settings through the one row table kRows, so a field left
 * out of that table gets no initial value and is neither saved nor loaded.
 */
#include "mesh/mesh_export_settings.h"

#include <optional>
#include <string>

#include "host/content_path.h"
#include "host/interface_info.h"

namespace kestrano::mesh {

MeshExportSettings::MeshExportSettings() {
    host::applyInitialValues<MeshExportSettings>(mesh_export_settings::kRows, *this);
}

MeshExportSettings defaultMeshExportSettings() {
    MeshExportSettings s;
    if (const std::string content = host::contentFolder(); !content.empty())
        s.Dir.assign(content);
    // The row defaults 0 and 60 go in first and are replaced only when previewRange returns true,
    // so both ends of the range change together or not at all.
    if (int start = s.StartFrame, end = s.EndFrame; host::previewRange(start, end)) {
        s.StartFrame = start;
        s.EndFrame = end;
    }
    return s;
}

void saveMeshExportBlock(const MeshExportSettings &s, host::BlockWriter &writer) {
    writer.tag(kMeshExportBlock);
    host::writeSettings<MeshExportSettings>(writer, mesh_export_settings::kRows, s);
    writer.end();
}

void loadMeshExportBlock(MeshExportSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> tag = reader.readLine();
    if (!tag || *tag != kMeshExportBlock)
        return;
    reader.readSettings([&](std::string_view key, std::string_view value) {
        host::readSetting<MeshExportSettings>(mesh_export_settings::kRows, s, key, value);
    });
}

}  // namespace kestrano::mesh

/*
 * Saves the tab's settings as keyed entries and reads them back either from those keys or from the
 * older layout, where position alone tells the fields apart.
 */
#include "manager/mesh_import_tab.h"

#include <optional>
#include <string>

namespace kestrano::manager {

void MeshImportTab::saveKeys(host::BlockWriter &writer) const {
    writer.string("File", File);
    writer.string("Dir", Dir);
    writer.string("Name", Name);
    writer.integer("Padding", Padding);
    writer.string("ObjDir", ObjDir);
}

// Keys may come in any order; an unknown one is ignored and a missing one leaves its field as it
// was.
void MeshImportTab::loadKeys(host::BlockReader &reader) {
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "File") host::parseString(value, File);
        else if (key == "Dir") host::parseString(value, Dir);
        else if (key == "Name") host::parseString(value, Name);
        else if (key == "ObjDir") host::parseString(value, ObjDir);
        else if (key == "Padding") host::parseInteger(value, Padding);
    });
}

void MeshImportTab::loadPositional(host::BlockReader &reader, const KhLoadState &state) {
    for (core::StringSetting *text : {&File, &Dir, &Name}) {
        std::optional<std::string> line = reader.readLine();
        if (!line) return;
        text->assign(*line);
    }
    // The integer comes through the host's readInts, between the third and fourth strings; without
    // it ObjDir is not read either.
    int value = 0;
    if (state.readInts == nullptr || state.readInts(state.host, &value, 1) != 1) return;
    Padding = value;
    if (std::optional<std::string> line = reader.readLine()) ObjDir.assign(*line);
}

}  // namespace kestrano::manager

#pragma once
// The manager's "Mesh Import" tab: the mesh sequence it hands to the next
// mesh importer, and the objects that carry one.

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "hostapi/states.h"

namespace kestrano::manager {

class MeshImportTab {
public:
    MeshImportTab() = default;
    MeshImportTab(const MeshImportTab &) = delete;
    MeshImportTab &operator=(const MeshImportTab &) = delete;

    /// The tab's keys inside the manager's "VX_MeshImport" wrapper.
    void saveKeys(host::BlockWriter &writer) const;
    void loadKeys(host::BlockReader &reader);
    /// The older layout: three strings, an integer and a string.
    void loadPositional(host::BlockReader &reader, const KhLoadState &state);

    std::int32_t Type = 0;
    core::StringSetting File;
    core::StringSetting Dir;
    core::StringSetting Name;
    std::int32_t Padding = 1;
    core::StringSetting ObjDir;
    core::StringSetting SurfaceFile;
};

}  // namespace kestrano::manager

#pragma once
// The manager's tabs, in the order of the tab control and of the saved block.

namespace kestrano::module {

/// Each tab's place among the rows.
enum ManagerTabIndex : int {
    ParticleImportTabIndex = 0,
    ParticleExportTabIndex = 1,
    SdImportTabIndex = 2,
    SdExportTabIndex = 3,
    MeshImportTabIndex = 4,
    MeshExportTabIndex = 5,
};

}  // namespace kestrano::module

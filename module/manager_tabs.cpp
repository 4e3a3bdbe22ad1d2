// The composition root of the manager's tabs: a new tab is one row here. The
// order is the saved block's, which scenes rely on: append, never reorder.

#include "module/manager_tabs.h"

#include <array>

#include "manager/manager_tab.h"
#include "mesh/mesh_export_tab.h"
#include "mesh/mesh_import_tab.h"
#include "particle_export/particle_export_tab.h"
#include "particle_import/particle_import_tab.h"
#include "sd/sd_export_tab.h"
#include "sd/sd_import_tab.h"

namespace kestrano::manager {
namespace {

template <typename Tab>
std::unique_ptr<ManagerTab> makeTab() {
    return std::make_unique<Tab>();
}

constexpr std::array kRows = {
    ManagerTabRow{makeTab<particle_import::ParticleImportTab>},
    ManagerTabRow{makeTab<particle_export::ParticleExportTab>},
    ManagerTabRow{makeTab<sd::SdImportTab>},
    ManagerTabRow{makeTab<sd::SdExportTab>},
    ManagerTabRow{makeTab<mesh::MeshImportTab>},
    ManagerTabRow{makeTab<mesh::MeshExportTab>},
};
static_assert(kRows.size() == module::MeshExportTabIndex + 1, "every index names a row");

}  // namespace

std::span<const ManagerTabRow> managerTabRows() { return kRows; }

}  // namespace kestrano::manager

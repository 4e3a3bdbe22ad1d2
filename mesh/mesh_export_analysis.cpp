/*
 * Turns the export record of an object into the counts, patch points and remarks that the mesh
 * export needs. The remarks are not shown here: the result carries a key for them and a function
 * that shows them, so the caller decides when, or whether, the user sees them.
 */
#include <string>

#include "host/host_messages.h"
#include "host/item_info.h"
#include "mesh/mesh_export_tab.h"
#include "sd/sd_export_object.h"

namespace kestrano::mesh {

namespace {

// One bit per kind of remark, so that a key stands for exactly one combination.
enum RemarkBits : std::uint32_t { NotTriangles = 1, Curves = 2, Patches = 4, Metaballs = 8, Bones = 16 };

void showRemarks(const sd::SdExportObject &record) {
    core::MessageSink &messages = host::hostMessages();
    if (!record.allTriangles)
        messages.warning("Non-triangulated polygons will be triangulated for export to Voluxa.");
    std::string kinds;
    // Joins the kinds present with commas; curves and bones together give "curve, bone".
    const auto gather = [&](bool has, const char *kind) {
        if (!has)
            return;
        if (!kinds.empty())
            kinds += ", ";
        kinds += kind;
    };
    gather(record.hasCurves, "curve");
    gather(record.hasPatches, "subdivision control cage");
    gather(record.hasMetaballs, "metaball");
    gather(record.hasBones, "bone");
    if (kinds.empty())
        return;
    const std::string first =
        "The object " + std::string(host::itemName(record.item)) + " contains " + kinds + " polygons.";
    messages.error(first, "These polygons will not be exported to Voluxa.");
}

}  // namespace

mesh::ExportAnalysis analyseForMeshExport(KhItemId object, const host::MeshAccess *mesh) {
    const sd::SdExportObject record = sd::buildSdExportObject(object, sd::kSdExportMatrix, mesh);
    mesh::ExportAnalysis analysis;
    analysis.vertexCount = record.vertexCount;
    analysis.faceCount = record.faceCount;
    analysis.patchPoints.assign(record.patchPoints.begin(), record.patchPoints.end());
    // Zero means there is nothing to remark. The triangle bit is set when the flag is false: an
    // object with untriangulated polygons and bones gets 1 + 16 = 17.
    analysis.remarkKey = (record.allTriangles ? 0u : NotTriangles) | (record.hasCurves ? Curves : 0u) |
                         (record.hasPatches ? Patches : 0u) | (record.hasMetaballs ? Metaballs : 0u) |
                         (record.hasBones ? Bones : 0u);
    // The record is captured by copy, because the local one is gone by the time the caller runs
    // this.
    analysis.showRemarks = [record] { showRemarks(record); };
    return analysis;
}

}  // namespace kestrano::mesh

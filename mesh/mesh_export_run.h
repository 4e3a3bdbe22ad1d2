#pragma once
// The Mesh Export tab's run: the scene stepped through the chosen frames, one
// mesh .bin frame file written for each, and the scene back at its frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/mesh_access.h"
#include "hostapi/scene.h"
#include "mesh/mesh_export_settings.h"

namespace kestrano::mesh {

/// The object analysis as one frame of the run needs it.
struct ExportAnalysis {
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::vector<std::int32_t> patchPoints;
    /// What the remarks say, so that each distinct remark is shown once a run.
    std::uint32_t remarkKey = 0;
    std::function<void()> showRemarks;
};

/// Analyses the object's mesh at the current frame (`mesh` is the one the
/// frame is written from, or null for an object without one).
using AnalyseObject = std::function<ExportAnalysis(KhItemId object, const host::MeshAccess *mesh)>;

/// The run, with its checks and messages. Returns the number of frames written.
int runMeshExport(const MeshExportSettings &settings, const AnalyseObject &analyse);

}  // namespace kestrano::mesh

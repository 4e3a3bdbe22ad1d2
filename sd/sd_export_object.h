#pragma once
// One object listed for SD export, with what its mesh holds: how many points
// and triangles go into the file, and which of its polygons cannot.

#include <string_view>
#include <vector>

#include "host/mesh_access.h"
#include "hostapi/scene.h"
#include "sd_format/sd_text.h"

namespace kestrano::sd {

/// How an object's motion is written: rigidly, or point by point.
inline constexpr int kSdExportMatrix = 0;
inline constexpr int kSdExportVertex = 1;

struct SdExportObject {
    KhItemId item = KH_NO_ITEM;
    int mode = kSdExportMatrix;
    /// Every face polygon has exactly three points.
    bool allTriangles = true;
    bool hasCurves = false;
    /// Subdivision-patch polygons: their cage points are not exported.
    bool hasPatches = false;
    bool hasMetaballs = false;
    /// An active bone, or skelegon polygons.
    bool hasBones = false;
    /// No points or no polygons.
    bool isEmpty = false;
    /// The distinct points of patch polygons, ascending.
    std::vector<int> patchPoints;
    /// The points written: the object's points less `patchPoints`.
    int vertexCount = 0;
    /// The triangles written: face polygons of n >= 3 points give n - 2 each.
    int faceCount = 0;
    /// Set when an add finds the object listed already.
    bool alreadyListed = false;
    /// The item's name, with " (!)" when not every face is a triangle. A
    /// record waiting for its scene holds the saved name here instead.
    SdText<128> displayName;
    /// "Vertices: %d, Faces: %d".
    SdText<132> description;

    /// True when `point` is one of `patchPoints`.
    bool isPatchPoint(int point) const;
};

/// The flags and counts of `record` from the polygons of `mesh` (borrowed);
/// `item`, `mode` and `isEmpty` are left as they are, and `hasBones` is set
/// by skelegons but never cleared. A host
/// that tells no polygon types has faces only.
void analyseSdExportMesh(const host::MeshAccess &mesh, SdExportObject &record);

/// The item's record from the host now: bones ("LW Bone Info 5"), points
/// and polygons ("LW Object Info 9", the mesh as it is shown), display name
/// and description. `mesh` is the mesh to count (borrowed; the one the
/// caller will write, so that the counts match it), or null to take and
/// release the object's own. Throws std::bad_alloc when memory runs out.
SdExportObject buildSdExportObject(KhItemId item, int mode, const host::MeshAccess *mesh = nullptr);

/// The texts shown for the record, from its name and counts.
void describeSdExportObject(SdExportObject &record, std::string_view itemName);

}  // namespace kestrano::sd

/*
 * Measures what an object's mesh puts into an SD file and turns that into a record for the list.
 * buildSdExportObject looks for bones, takes the caller's mesh or the object's own, and has
 * analyseSdExportMesh count it. describeSdExportObject comes last because its texts depend on
 * those counts and flags. The counting rules here must match the writing of the geometry, which
 * relies on vertexCount, faceCount and patchPoints.
 */
#include "sd/sd_export_object.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/bone_info.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/mesh_access.h"
#include "hostapi/object_import.h"

namespace kestrano::sd {

namespace {

unsigned int typeOf(const host::MeshAccess &mesh, int polygon) { return mesh.polygonType(polygon); }

// Walks the object's bones and stops at the first active one; without the host's item or bone
// information the answer is false.
bool hasActiveBone(KhItemId object) {
    if (!host::hasItemInfo() || !host::hasBoneInfo())
        return false;
    for (KhItemId bone = host::firstItem(KH_ITEM_BONE, object); bone != KH_NO_ITEM; bone = host::nextItem(bone))
        if (host::boneFlags(bone) & KH_BONE_ACTIVE)
            return true;
    return false;
}

}  // namespace

bool SdExportObject::isPatchPoint(int point) const {
    // The binary search needs patchPoints in ascending order, which analyseSdExportMesh sets up.
    return std::binary_search(patchPoints.begin(), patchPoints.end(), point);
}

void analyseSdExportMesh(const host::MeshAccess &mesh, SdExportObject &record) {
    record.allTriangles = true;
    record.hasCurves = record.hasPatches = record.hasMetaballs = false;
    record.patchPoints.clear();
    record.vertexCount = 0;
    record.faceCount = 0;
    const int points = mesh.pointCount();
    const int polygons = mesh.polygonCount();
    const auto sizeOf = [&](int polygon) { return mesh.polygonSize(polygon); };

    // Patches get a pass of their own, because the second pass runs only if points remain once all
    // patch points are known.
    for (int p = 0; p < polygons; ++p) {
        if (typeOf(mesh, p) != KH_POLYGON_PATCH)
            continue;
        record.hasPatches = true;
        const int size = sizeOf(p);
        for (int c = 0; c < size; ++c) {
            const int point = mesh.polygonPoint(p, c);
            // A corner naming no point of the mesh is not a point to leave out.
            if (point >= 0 && point < points)
                record.patchPoints.push_back(point);
        }
    }
    // Neighbouring patches share corners, so the list is sorted and stripped of repeats; otherwise
    // a shared point would be subtracted twice from vertexCount.
    std::sort(record.patchPoints.begin(), record.patchPoints.end());
    record.patchPoints.erase(std::unique(record.patchPoints.begin(), record.patchPoints.end()),
                             record.patchPoints.end());
    record.vertexCount = points - static_cast<int>(record.patchPoints.size());
    // When every point belongs to a patch, no face can be written and faceCount stays 0.
    if (record.vertexCount == 0)
        return;

    for (int p = 0; p < polygons; ++p) {
        switch (typeOf(mesh, p)) {
        case KH_POLYGON_FACE: {
            const int size = sizeOf(p);
            // A face of one or two points gives no triangle and leaves allTriangles as it was.
            if (size < 3)
                break;
            // A triangle adds 1, a quad 2 and a pentagon 3, as many as a fan from the first corner
            // gives.
            record.faceCount += size - 2;
            if (size != 3)
                record.allTriangles = false;
            break;
        }
        case KH_POLYGON_CURVE: record.hasCurves = true; break;
        case KH_POLYGON_METABALL: record.hasMetaballs = true; break;
        case KH_POLYGON_BONE: record.hasBones = true; break;
        default: break;
        }
    }
}

void describeSdExportObject(SdExportObject &record, std::string_view itemName) {
    if (record.allTriangles) {
        record.displayName.assign(itemName);
    } else {
        // The mark must show however long the name is.
        constexpr std::string_view kMark = " (!)";
        // The name is cut to leave room for the four characters of the mark: "Box" becomes "Box
        // (!)", and a very long name loses its tail instead.
        const std::size_t room = decltype(record.displayName)::kMaxLength - kMark.size();
        std::string marked(itemName.substr(0, std::min(itemName.size(), room)));
        marked += kMark;
        record.displayName.assign(marked);
    }
    char text[132];
    std::snprintf(text, sizeof text, "Vertices: %d, Faces: %d", record.vertexCount, record.faceCount);
    record.description.assign(text);
}

SdExportObject buildSdExportObject(KhItemId item, int mode, const host::MeshAccess *mesh) {
    SdExportObject record;
    record.item = item;
    record.mode = mode;
    // This must come before the mesh is analysed, which can set hasBones but does not clear it.
    record.hasBones = hasActiveBone(item);

    // Declared outside the branch because mesh may point to it until the counting is done.
    host::MeshAccess own;
    if (mesh == nullptr) {
        own = host::MeshAccess::ofObject(item, false);
        if (own)
            mesh = &own;
    }
    if (mesh != nullptr && *mesh) {
        record.isEmpty = mesh->pointCount() <= 0 || mesh->polygonCount() <= 0;
        analyseSdExportMesh(*mesh, record);
    } else {
        record.isEmpty = true;
    }

    describeSdExportObject(record, host::itemName(item));
    return record;
}

}  // namespace kestrano::sd

// Object items, the scene's object files, mesh access and the object-import
// record as the host lays them out.

#include <gtest/gtest.h>

#include "hostapi/mesh_access.h"
#include "hostapi/object_import.h"
#include "hostapi/objects.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

TEST(ObjectsLayout, ObjectInfoSceneObjectsAndMeshInfoAreLaidOutAsPublished) {
    const RecordLayout records[] = {
        // ObjectInfo: 34 functions, the file name first, the instancer last.
        pointerTable("KhObjectService", sizeof(KhObjectService), 34,
                     {KH_SLOT(KhObjectService, fileName, 0),
                      KH_SLOT(KhObjectService, pointCount, 1),
                      KH_SLOT(KhObjectService, polygonCount, 2),
                      KH_SLOT(KhObjectService, shadowOptions, 3),
                      KH_SLOT(KhObjectService, dissolve, 4),
                      KH_SLOT(KhObjectService, meshInfo, 5),
                      KH_SLOT(KhObjectService, flags, 6),
                      KH_SLOT(KhObjectService, fog, 7),
                      KH_SLOT(KhObjectService, displacementMap, 8),
                      KH_SLOT(KhObjectService, clipMap, 9),
                      KH_SLOT(KhObjectService, patchLevel, 10),
                      KH_SLOT(KhObjectService, metaballResolution, 11),
                      KH_SLOT(KhObjectService, boneSource, 12),
                      KH_SLOT(KhObjectService, morphTarget, 13),
                      KH_SLOT(KhObjectService, morphAmount, 14),
                      KH_SLOT(KhObjectService, edgeOptions, 15),
                      KH_SLOT(KhObjectService, edgeColor, 16),
                      KH_SLOT(KhObjectService, subdivisionOrder, 17),
                      KH_SLOT(KhObjectService, polygonSize, 18),
                      KH_SLOT(KhObjectService, excluded, 19),
                      KH_SLOT(KhObjectService, matteColor, 20),
                      KH_SLOT(KhObjectService, thickness, 21),
                      KH_SLOT(KhObjectService, edgeZScale, 22),
                      KH_SLOT(KhObjectService, shrinkEdgesDistance, 23),
                      KH_SLOT(KhObjectService, maxDissolveDistance, 24),
                      KH_SLOT(KhObjectService, bumpDistance, 25),
                      KH_SLOT(KhObjectService, groupIndex, 26),
                      KH_SLOT(KhObjectService, displacementMapOrder, 27),
                      KH_SLOT(KhObjectService, bumpOrder, 28),
                      KH_SLOT(KhObjectService, nodeEditor, 29),
                      KH_SLOT(KhObjectService, nodeOrder, 30),
                      KH_SLOT(KhObjectService, bounds, 31),
                      KH_SLOT(KhObjectService, shadowOffsetDistance, 32),
                      KH_SLOT(KhObjectService, instancer, 33)}),
        // ObjectFuncs: 14 functions, then the int maxPointsPerPoly, the
        // record padded to pointer alignment.
        {"KhSceneObjectsService",
         sizeof(KhSceneObjectsService),
         {120, 60, 120, 60},
         {KH_SLOT(KhSceneObjectsService, objectCount, 0), KH_SLOT(KhSceneObjectsService, fileName, 1),
          KH_SLOT(KhSceneObjectsService, maxLayers, 2), KH_SLOT(KhSceneObjectsService, layerExists, 3),
          KH_SLOT(KhSceneObjectsService, pivotPoint, 4), KH_SLOT(KhSceneObjectsService, layerMesh, 5),
          KH_SLOT(KhSceneObjectsService, vertexMapCount, 6), KH_SLOT(KhSceneObjectsService, vertexMapName, 7),
          KH_SLOT(KhSceneObjectsService, vertexMapDimension, 8), KH_SLOT(KhSceneObjectsService, vertexMapType, 9),
          KH_SLOT(KhSceneObjectsService, layerName, 10), KH_SLOT(KhSceneObjectsService, layerVisible, 11),
          KH_SLOT(KhSceneObjectsService, userName, 12), KH_SLOT(KhSceneObjectsService, referenceName, 13),
          KH_FIELD(KhSceneObjectsService, maxPointsPerPolygon, (PerTarget{112, 56, 112, 56}))}},
        // MeshInfo: the private pointer, then 32 functions up to the
        // adjacent-polygon queries.
        pointerTable("KhMeshInfo", sizeof(KhMeshInfo), 33,
                     {KH_SLOT(KhMeshInfo, priv, 0),
                      KH_SLOT(KhMeshInfo, destroy, 1),
                      KH_SLOT(KhMeshInfo, numPoints, 2),
                      KH_SLOT(KhMeshInfo, numPolygons, 3),
                      KH_SLOT(KhMeshInfo, scanPoints, 4),
                      KH_SLOT(KhMeshInfo, scanPolygons, 5),
                      KH_SLOT(KhMeshInfo, basePosition, 6),
                      KH_SLOT(KhMeshInfo, otherPosition, 7),
                      KH_SLOT(KhMeshInfo, lookUpMap, 8),
                      KH_SLOT(KhMeshInfo, selectMap, 9),
                      KH_SLOT(KhMeshInfo, pointValue, 10),
                      KH_SLOT(KhMeshInfo, polygonType, 11),
                      KH_SLOT(KhMeshInfo, polygonSize, 12),
                      KH_SLOT(KhMeshInfo, polygonVertex, 13),
                      KH_SLOT(KhMeshInfo, polygonTag, 14),
                      KH_SLOT(KhMeshInfo, pointPolygonValue, 15),
                      KH_SLOT(KhMeshInfo, polygonFlags, 16),
                      KH_SLOT(KhMeshInfo, pointValueOfMap, 17),
                      KH_SLOT(KhMeshInfo, pointPolygonValueOfMap, 18),
                      KH_SLOT(KhMeshInfo, polygonTypeFlags, 19),
                      KH_SLOT(KhMeshInfo, polygonBaseNormal, 20),
                      KH_SLOT(KhMeshInfo, polygonOtherNormal, 21),
                      KH_SLOT(KhMeshInfo, pointBaseNormal, 22),
                      KH_SLOT(KhMeshInfo, pointOtherNormal, 23),
                      KH_SLOT(KhMeshInfo, createIterator, 24),
                      KH_SLOT(KhMeshInfo, destroyIterator, 25),
                      KH_SLOT(KhMeshInfo, iterate, 26),
                      KH_SLOT(KhMeshInfo, resetIterator, 27),
                      KH_SLOT(KhMeshInfo, setEvent, 28),
                      KH_SLOT(KhMeshInfo, findMap, 29),
                      KH_SLOT(KhMeshInfo, mapDimension, 30),
                      KH_SLOT(KhMeshInfo, pointPolygonCount, 31),
                      KH_SLOT(KhMeshInfo, pointPolygons, 32)}),
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

TEST(ObjectsLayout, ObjectImportIsLaidOutAsPublished) {
    // ObjectImport: int result (padded to a pointer on 64 bits), file name,
    // monitor, failure buffer, int length (padded again), data, then 17
    // functions from done to switchLayer.
    const RecordLayout record{"KhObjectImport",
                              sizeof(KhObjectImport),
                              {184, 92, 184, 92},
                              {KH_FIELD(KhObjectImport, result, everywhere(0)),
                               KH_FIELD(KhObjectImport, fileName, (PerTarget{8, 4, 8, 4})),
                               KH_FIELD(KhObjectImport, monitor, (PerTarget{16, 8, 16, 8})),
                               KH_FIELD(KhObjectImport, failure, (PerTarget{24, 12, 24, 12})),
                               KH_FIELD(KhObjectImport, failureLength, (PerTarget{32, 16, 32, 16})),
                               KH_FIELD(KhObjectImport, data, (PerTarget{40, 20, 40, 20})),
                               KH_FIELD(KhObjectImport, done, (PerTarget{48, 24, 48, 24})),
                               KH_FIELD(KhObjectImport, layer, (PerTarget{56, 28, 56, 28})),
                               KH_FIELD(KhObjectImport, pivot, (PerTarget{64, 32, 64, 32})),
                               KH_FIELD(KhObjectImport, parent, (PerTarget{72, 36, 72, 36})),
                               KH_FIELD(KhObjectImport, layerFlags, (PerTarget{80, 40, 80, 40})),
                               KH_FIELD(KhObjectImport, point, (PerTarget{88, 44, 88, 44})),
                               KH_FIELD(KhObjectImport, vertexMap, (PerTarget{96, 48, 96, 48})),
                               KH_FIELD(KhObjectImport, vertexMapValue, (PerTarget{104, 52, 104, 52})),
                               KH_FIELD(KhObjectImport, polygon, (PerTarget{112, 56, 112, 56})),
                               KH_FIELD(KhObjectImport, polygonTag, (PerTarget{120, 60, 120, 60})),
                               KH_FIELD(KhObjectImport, surface, (PerTarget{128, 64, 128, 64})),
                               KH_FIELD(KhObjectImport, vertexMapPolygonValue, (PerTarget{136, 68, 136, 68})),
                               KH_FIELD(KhObjectImport, vertexMapSubPatch, (PerTarget{144, 72, 144, 72})),
                               KH_FIELD(KhObjectImport, vertexMapSketchColor, (PerTarget{152, 76, 152, 76})),
                               KH_FIELD(KhObjectImport, currentVertexMap, (PerTarget{160, 80, 160, 80})),
                               KH_FIELD(KhObjectImport, loadImage, (PerTarget{168, 84, 168, 84})),
                               KH_FIELD(KhObjectImport, switchLayer, (PerTarget{176, 88, 176, 88}))}};
    expectPublishedLayout(record);
}

// The type codes and results are the host's own numbers.
TEST(ObjectsLayout, CodesAreTheHostsValues) {
    struct Code {
        const char *name;
        unsigned int actual, published;
    } const codes[] = {
        {"TXUV", KH_VMAP_TEXTURE, 0x54585556u},
        {"WGHT", KH_VMAP_WEIGHT, 0x57474854u},
        {"MORF", KH_VMAP_MORPH, 0x4D4F5246u},
        {"FACE", KH_POLYGON_FACE, 0x46414345u},
        {"CURV", KH_POLYGON_CURVE, 0x43555256u},
        {"PTCH", KH_POLYGON_PATCH, 0x50544348u},
        {"SUBD", KH_POLYGON_SUBDIVISION, 0x53554244u},
        {"MBAL", KH_POLYGON_METABALL, 0x4D42414Cu},
        {"BONE", KH_POLYGON_BONE, 0x424F4E45u},
        {"SURF", KH_POLYGON_TAG_SURFACE, 0x53555246u},
        {"loaded", KH_OBJECT_LOADED, 0},
        {"not recognised", KH_OBJECT_NOT_RECOGNISED, 1},
        {"bad file", KH_OBJECT_BAD_FILE, 2},
        {"aborted", KH_OBJECT_ABORTED, 3},
        {"failed", KH_OBJECT_FAILED, 99},
    };
    for (const Code &c : codes)
        EXPECT_EQ(c.actual, c.published) << c.name;
}

}  // namespace
}  // namespace kestrano::test

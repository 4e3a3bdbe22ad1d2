// The item, interface, scene, time, camera, bone, directory, command,
// message and progress services as the host's published headers lay them
// out. The all-pointer tables count slots; the records of data are numbered
// field by field from the published declarations: i386 Linux aligns a double
// inside a record to 4 bytes, Windows (both compilers) to 8.

#include <gtest/gtest.h>

#include "hostapi/commands.h"
#include "hostapi/messages.h"
#include "hostapi/progress.h"
#include "hostapi/scene.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

TEST(SceneLayout, ServiceTablesHaveThePublishedSlots) {
    const RecordLayout records[] = {
        // LWItemInfo of "LW Item Info 6": 37 functions.
        pointerTable("KhItemService", sizeof(KhItemService), 37,
                     {KH_SLOT(KhItemService, first, 0),
                      KH_SLOT(KhItemService, next, 1),
                      KH_SLOT(KhItemService, firstChild, 2),
                      KH_SLOT(KhItemService, nextChild, 3),
                      KH_SLOT(KhItemService, parent, 4),
                      KH_SLOT(KhItemService, target, 5),
                      KH_SLOT(KhItemService, goal, 6),
                      KH_SLOT(KhItemService, type, 7),
                      KH_SLOT(KhItemService, name, 8),
                      KH_SLOT(KhItemService, param, 9),
                      KH_SLOT(KhItemService, limits, 10),
                      KH_SLOT(KhItemService, getTag, 11),
                      KH_SLOT(KhItemService, setTag, 12),
                      KH_SLOT(KhItemService, channelGroup, 13),
                      KH_SLOT(KhItemService, serverName, 14),
                      KH_SLOT(KhItemService, serverFlags, 15),
                      KH_SLOT(KhItemService, controller, 16),
                      KH_SLOT(KhItemService, flags, 17),
                      KH_SLOT(KhItemService, lookAhead, 18),
                      KH_SLOT(KhItemService, goalStrength, 19),
                      KH_SLOT(KhItemService, stiffness, 20),
                      KH_SLOT(KhItemService, axisLocks, 21),
                      KH_SLOT(KhItemService, maxLookSteps, 22),
                      KH_SLOT(KhItemService, reliableDistance, 23),
                      KH_SLOT(KhItemService, goalObjective, 24),
                      KH_SLOT(KhItemService, ikFkBlending, 25),
                      KH_SLOT(KhItemService, ikInitialState, 26),
                      KH_SLOT(KhItemService, ikInitialStateFrame, 27),
                      KH_SLOT(KhItemService, ikSoft, 28),
                      KH_SLOT(KhItemService, pole, 29),
                      KH_SLOT(KhItemService, sameItem, 30),
                      KH_SLOT(KhItemService, sameItemBlend, 31),
                      KH_SLOT(KhItemService, sameItemBlendMethod, 32),
                      KH_SLOT(KhItemService, sameItemFlags, 33),
                      KH_SLOT(KhItemService, selected, 34),
                      KH_SLOT(KhItemService, follow, 35),
                      KH_SLOT(KhItemService, controllerTransform, 36)}),
        // LWCameraInfo, through fovAngles; later versions only add slots after it.
        pointerTable("KhCameraService", sizeof(KhCameraService), 6,
                     {KH_SLOT(KhCameraService, zoomFactor, 0), KH_SLOT(KhCameraService, focalLength, 1),
                      KH_SLOT(KhCameraService, focalDistance, 2), KH_SLOT(KhCameraService, fStop, 3),
                      KH_SLOT(KhCameraService, blurLength, 4), KH_SLOT(KhCameraService, fovAngles, 5)}),
        // LWBoneInfo of "LW Bone Info 5": 15 functions.
        pointerTable(
            "KhBoneService", sizeof(KhBoneService), 15,
            {KH_SLOT(KhBoneService, flags, 0), KH_SLOT(KhBoneService, restParam, 1),
             KH_SLOT(KhBoneService, restLength, 2), KH_SLOT(KhBoneService, limits, 3),
             KH_SLOT(KhBoneService, weightMap, 4), KH_SLOT(KhBoneService, strength, 5),
             KH_SLOT(KhBoneService, falloff, 6), KH_SLOT(KhBoneService, jointCompensation, 7),
             KH_SLOT(KhBoneService, muscleFlex, 8), KH_SLOT(KhBoneService, type, 9), KH_SLOT(KhBoneService, twist, 10),
             KH_SLOT(KhBoneService, transform, 11), KH_SLOT(KhBoneService, muscleBulge, 12),
             KH_SLOT(KhBoneService, muscleBulgeMap, 13), KH_SLOT(KhBoneService, displacementMap, 14)}),
        // LWMessageFuncs of "Info Messages 3": 8 functions.
        pointerTable("KhMessageService", sizeof(KhMessageService), 8,
                     {KH_SLOT(KhMessageService, info, 0), KH_SLOT(KhMessageService, error, 1),
                      KH_SLOT(KhMessageService, warning, 2), KH_SLOT(KhMessageService, okCancel, 3),
                      KH_SLOT(KhMessageService, yesNo, 4), KH_SLOT(KhMessageService, yesNoCancel, 5),
                      KH_SLOT(KhMessageService, yesNoAll, 6), KH_SLOT(KhMessageService, askName, 7)}),
        // LWLMonFuncs: 7 functions.
        pointerTable("KhProgressService", sizeof(KhProgressService), 7,
                     {KH_SLOT(KhProgressService, create, 0), KH_SLOT(KhProgressService, setup, 1),
                      KH_SLOT(KhProgressService, setWindowPosition, 2), KH_SLOT(KhProgressService, init, 3),
                      KH_SLOT(KhProgressService, step, 4), KH_SLOT(KhProgressService, done, 5),
                      KH_SLOT(KhProgressService, destroy, 6)}),
        // "Directory Info" and "LW Command Interface" answer a function itself.
        pointerTable("KhDirectoryFunc", sizeof(KhDirectoryFunc), 1, {}),
        pointerTable("KhCommandFunc", sizeof(KhCommandFunc), 1, {}),
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

TEST(SceneLayout, DataRecordsHaveThePublishedFields) {
    const RecordLayout records[] = {
        // LWTimeInfo: a double, then an int.
        {"KhTimeInfo",
         sizeof(KhTimeInfo),
         {16, 12, 16, 16},
         {KH_FIELD(KhTimeInfo, time, everywhere(0)), KH_FIELD(KhTimeInfo, frame, everywhere(8))}},
        // LWInterfaceInfo of "LW Interface Info 7": data and functions mixed.
        {"KhInterfaceService",
         sizeof(KhInterfaceService),
         {128, 84, 128, 88},
         {KH_FIELD(KhInterfaceService, currentTime, everywhere(0)),
          KH_FIELD(KhInterfaceService, selectedItems, everywhere(8)),
          KH_FIELD(KhInterfaceService, itemFlags, (PerTarget{16, 12, 16, 12})),
          KH_FIELD(KhInterfaceService, previewStart, (PerTarget{24, 16, 24, 16})),
          KH_FIELD(KhInterfaceService, previewEnd, (PerTarget{28, 20, 28, 20})),
          KH_FIELD(KhInterfaceService, previewStep, (PerTarget{32, 24, 32, 24})),
          KH_FIELD(KhInterfaceService, dynamicUpdate, (PerTarget{36, 28, 36, 28})),
          KH_FIELD(KhInterfaceService, schematicPosition, (PerTarget{40, 32, 40, 32})),
          KH_FIELD(KhInterfaceService, itemVisibility, (PerTarget{48, 36, 48, 36})),
          KH_FIELD(KhInterfaceService, displayFlags, (PerTarget{56, 40, 56, 40})),
          KH_FIELD(KhInterfaceService, generalFlags, (PerTarget{60, 44, 60, 44})),
          KH_FIELD(KhInterfaceService, boundingBoxThreshold, (PerTarget{64, 48, 64, 48})),
          KH_FIELD(KhInterfaceService, itemColorIndex, (PerTarget{72, 52, 72, 52})),
          KH_FIELD(KhInterfaceService, setItemColorIndex, (PerTarget{80, 56, 80, 56})),
          KH_FIELD(KhInterfaceService, setItemColorCustom, (PerTarget{88, 60, 88, 60})),
          KH_FIELD(KhInterfaceService, alertLevel, (PerTarget{96, 64, 96, 64})),
          KH_FIELD(KhInterfaceService, autoKeyCreate, (PerTarget{100, 68, 100, 68})),
          KH_FIELD(KhInterfaceService, defaultItemTypeColor, (PerTarget{104, 72, 104, 72})),
          KH_FIELD(KhInterfaceService, itemColorRgba, (PerTarget{112, 76, 112, 76})),
          KH_FIELD(KhInterfaceService, itemIconScale, (PerTarget{120, 80, 120, 80}))}},
        // LWSceneInfo of "LW Scene Info 9".
        {"KhSceneInfo",
         sizeof(KhSceneInfo),
         {368, 308, 368, 336},
         {KH_FIELD(KhSceneInfo, name, everywhere(0)),
          KH_FIELD(KhSceneInfo, filename, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhSceneInfo, numPoints, (PerTarget{16, 8, 16, 8})),
          KH_FIELD(KhSceneInfo, numPolygons, (PerTarget{20, 12, 20, 12})),
          KH_FIELD(KhSceneInfo, renderType, (PerTarget{24, 16, 24, 16})),
          KH_FIELD(KhSceneInfo, renderOptions, (PerTarget{28, 20, 28, 20})),
          KH_FIELD(KhSceneInfo, frameStart, (PerTarget{32, 24, 32, 24})),
          KH_FIELD(KhSceneInfo, frameEnd, (PerTarget{36, 28, 36, 28})),
          KH_FIELD(KhSceneInfo, frameStep, (PerTarget{40, 32, 40, 32})),
          KH_FIELD(KhSceneInfo, framesPerSecond, (PerTarget{48, 36, 48, 40})),
          KH_FIELD(KhSceneInfo, frameWidth, (PerTarget{56, 44, 56, 48})),
          KH_FIELD(KhSceneInfo, frameHeight, (PerTarget{60, 48, 60, 52})),
          KH_FIELD(KhSceneInfo, pixelAspect, (PerTarget{64, 52, 64, 56})),
          KH_FIELD(KhSceneInfo, minSamplesPerPixel, (PerTarget{72, 60, 72, 64})),
          KH_FIELD(KhSceneInfo, maxSamplesPerPixel, (PerTarget{76, 64, 76, 68})),
          KH_FIELD(KhSceneInfo, limitedRegion, (PerTarget{80, 68, 80, 72})),
          KH_FIELD(KhSceneInfo, recursionDepth, (PerTarget{96, 84, 96, 88})),
          KH_FIELD(KhSceneInfo, renderCamera, (PerTarget{104, 88, 104, 92})),
          KH_FIELD(KhSceneInfo, numThreads, (PerTarget{112, 92, 112, 96})),
          KH_FIELD(KhSceneInfo, animationFilename, (PerTarget{120, 96, 120, 100})),
          KH_FIELD(KhSceneInfo, rgbPrefix, (PerTarget{128, 100, 128, 104})),
          KH_FIELD(KhSceneInfo, alphaPrefix, (PerTarget{136, 104, 136, 108})),
          KH_FIELD(KhSceneInfo, antialiasing, (PerTarget{144, 108, 144, 112})),
          KH_FIELD(KhSceneInfo, enhancedAntialiasing, (PerTarget{148, 112, 148, 116})),
          KH_FIELD(KhSceneInfo, adaptiveSampling, (PerTarget{152, 116, 152, 120})),
          KH_FIELD(KhSceneInfo, adaptiveThreshold, (PerTarget{156, 120, 156, 124})),
          KH_FIELD(KhSceneInfo, filter, (PerTarget{160, 124, 160, 128})),
          KH_FIELD(KhSceneInfo, doubleSidedAreaLights, (PerTarget{164, 128, 164, 132})),
          KH_FIELD(KhSceneInfo, loadInProgress, (PerTarget{168, 132, 168, 136})),
          KH_FIELD(KhSceneInfo, radiosityType, (PerTarget{172, 136, 172, 140})),
          KH_FIELD(KhSceneInfo, radiosityIndirectBounceCount, (PerTarget{176, 140, 176, 144})),
          KH_FIELD(KhSceneInfo, radiosityRaysPerEvaluation1, (PerTarget{180, 144, 180, 148})),
          KH_FIELD(KhSceneInfo, radiosityRaysPerEvaluation2, (PerTarget{184, 148, 184, 152})),
          KH_FIELD(KhSceneInfo, radiosityIntensity, (PerTarget{192, 152, 192, 160})),
          KH_FIELD(KhSceneInfo, radiosityAngularTolerance, (PerTarget{200, 160, 200, 168})),
          KH_FIELD(KhSceneInfo, radiosityMinimumPixelSpacing, (PerTarget{208, 168, 208, 176})),
          KH_FIELD(KhSceneInfo, radiosityMaximumPixelSpacing, (PerTarget{216, 176, 216, 184})),
          KH_FIELD(KhSceneInfo, radiosityMultiplier, (PerTarget{224, 184, 224, 192})),
          KH_FIELD(KhSceneInfo, radiosityFilename, (PerTarget{232, 192, 232, 200})),
          KH_FIELD(KhSceneInfo, causticsIntensity, (PerTarget{240, 196, 240, 208})),
          KH_FIELD(KhSceneInfo, causticsAccuracy, (PerTarget{248, 204, 248, 216})),
          KH_FIELD(KhSceneInfo, causticsSoftness, (PerTarget{252, 208, 252, 220})),
          KH_FIELD(KhSceneInfo, radiosityFlags, (PerTarget{256, 212, 256, 224})),
          KH_FIELD(KhSceneInfo, dynamicRangeMinimum, (PerTarget{264, 216, 264, 232})),
          KH_FIELD(KhSceneInfo, dynamicRangeMaximum, (PerTarget{272, 224, 272, 240})),
          KH_FIELD(KhSceneInfo, saturation, (PerTarget{280, 232, 280, 248})),
          KH_FIELD(KhSceneInfo, pixelFilterForceMultithreaded, (PerTarget{288, 240, 288, 256})),
          KH_FIELD(KhSceneInfo, hasMultithreadedFilters, (PerTarget{292, 244, 292, 260})),
          KH_FIELD(KhSceneInfo, useZMinMax, (PerTarget{296, 248, 296, 264})),
          KH_FIELD(KhSceneInfo, zMinimum, (PerTarget{304, 252, 304, 272})),
          KH_FIELD(KhSceneInfo, zMaximum, (PerTarget{312, 260, 312, 280})),
          KH_FIELD(KhSceneInfo, renderMode, (PerTarget{320, 268, 320, 288})),
          KH_FIELD(KhSceneInfo, calculateAllNormals, (PerTarget{324, 272, 324, 292})),
          KH_FIELD(KhSceneInfo, enableLensFlares, (PerTarget{328, 276, 328, 296})),
          KH_FIELD(KhSceneInfo, lensFlareIntensity, (PerTarget{336, 280, 336, 304})),
          KH_FIELD(KhSceneInfo, buffersInUse, (PerTarget{344, 288, 344, 312})),
          KH_FIELD(KhSceneInfo, animationPass, (PerTarget{352, 292, 352, 316})),
          KH_FIELD(KhSceneInfo, rayCutoff, (PerTarget{356, 296, 356, 320})),
          KH_FIELD(KhSceneInfo, shadingSamples, (PerTarget{360, 300, 360, 324})),
          KH_FIELD(KhSceneInfo, lightSamples, (PerTarget{364, 304, 364, 328}))}},
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

}  // namespace
}  // namespace kestrano::test

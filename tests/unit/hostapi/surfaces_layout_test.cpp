// The surface, texture, image, envelope, channel, vertex-parameter and node
// tables, and the nodal access record a node's evaluation receives, as the
// host lays them out.

#include <gtest/gtest.h>

#include "hostapi/envelopes.h"
#include "hostapi/nodes.h"
#include "hostapi/surfaces.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

// A caller reaches a host function by its position in the table, so the order of members in these
// structs is the contract. Every entry is one pointer wide, so a single slot number serves all
// targets: getNodeEditor at slot 23 begins at byte 184 with 8-byte pointers and at byte 92 with
// 4-byte ones. Two swapped members with matching signatures would still compile and then call the
// wrong function; the slot numbers written out here are what catches that.
TEST(SurfacesLayout, SurfaceTextureAndImageTablesKeepThePublishedSlots) {
    // In each entry the string, the sizeof and the type given to KH_SLOT must name the same
    // struct, and nothing ties the string to the other two, so change all three when copying an
    // entry. The number after the sizeof counts the slots, so the last slot listed is one less: 24
    // and 23 for surfaces, 23 and 22 for textures, 5 and 4 for images. Where an entry's note says
    // "up to" a member, the struct covers only the beginning of the host's table, so a further
    // member goes after that one and raises the count.
    const RecordLayout records[] = {
        // LWSurfaceFuncs, up to getNodeEditor.
        pointerTable("KhSurfaceService", sizeof(KhSurfaceService), 24,
                     {KH_SLOT(KhSurfaceService, create, 0),
                      KH_SLOT(KhSurfaceService, first, 1),
                      KH_SLOT(KhSurfaceService, next, 2),
                      KH_SLOT(KhSurfaceService, byName, 3),
                      KH_SLOT(KhSurfaceService, byObject, 4),
                      KH_SLOT(KhSurfaceService, name, 5),
                      KH_SLOT(KhSurfaceService, sceneObject, 6),
                      KH_SLOT(KhSurfaceService, getInt, 7),
                      KH_SLOT(KhSurfaceService, getFloat, 8),
                      KH_SLOT(KhSurfaceService, getEnvelope, 9),
                      KH_SLOT(KhSurfaceService, getTexture, 10),
                      KH_SLOT(KhSurfaceService, getImage, 11),
                      KH_SLOT(KhSurfaceService, channelGroup, 12),
                      KH_SLOT(KhSurfaceService, getColorVertexMap, 13),
                      KH_SLOT(KhSurfaceService, setColorVertexMap, 14),
                      KH_SLOT(KhSurfaceService, createLibrary, 15),
                      KH_SLOT(KhSurfaceService, destroyLibrary, 16),
                      KH_SLOT(KhSurfaceService, copyLibrary, 17),
                      KH_SLOT(KhSurfaceService, objectLibrary, 18),
                      KH_SLOT(KhSurfaceService, loadLibrary, 19),
                      KH_SLOT(KhSurfaceService, saveLibrary, 20),
                      KH_SLOT(KhSurfaceService, libraryCount, 21),
                      KH_SLOT(KhSurfaceService, libraryByIndex, 22),
                      KH_SLOT(KhSurfaceService, getNodeEditor, 23)}),
        // LWTextureFuncs, up to evaluateUV.
        pointerTable("KhTextureService", sizeof(KhTextureService), 23,
                     {KH_SLOT(KhTextureService, contextCreate, 0),
                      KH_SLOT(KhTextureService, contextDestroy, 1),
                      KH_SLOT(KhTextureService, contextAddParam, 2),
                      KH_SLOT(KhTextureService, create, 3),
                      KH_SLOT(KhTextureService, destroy, 4),
                      KH_SLOT(KhTextureService, copy, 5),
                      KH_SLOT(KhTextureService, newTime, 6),
                      KH_SLOT(KhTextureService, cleanup, 7),
                      KH_SLOT(KhTextureService, load, 8),
                      KH_SLOT(KhTextureService, save, 9),
                      KH_SLOT(KhTextureService, evaluate, 10),
                      KH_SLOT(KhTextureService, setEnvelopeGroup, 11),
                      KH_SLOT(KhTextureService, firstLayer, 12),
                      KH_SLOT(KhTextureService, lastLayer, 13),
                      KH_SLOT(KhTextureService, nextLayer, 14),
                      KH_SLOT(KhTextureService, addLayer, 15),
                      KH_SLOT(KhTextureService, setLayerType, 16),
                      KH_SLOT(KhTextureService, layerType, 17),
                      KH_SLOT(KhTextureService, layerEvaluate, 18),
                      KH_SLOT(KhTextureService, layerEnvelopeGroup, 19),
                      KH_SLOT(KhTextureService, setParam, 20),
                      KH_SLOT(KhTextureService, getParam, 21),
                      KH_SLOT(KhTextureService, evaluateUv, 22)}),
        // LWImageList, up to filename.
        pointerTable(
            "KhImageService", sizeof(KhImageService), 5,
            {KH_SLOT(KhImageService, first, 0), KH_SLOT(KhImageService, next, 1), KH_SLOT(KhImageService, load, 2),
             KH_SLOT(KhImageService, name, 3), KH_SLOT(KhImageService, fileName, 4)}),
    };
    // Each record goes through the same check, so another table needs only another entry in the
    // array above, not another loop.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// The size and the slots guard against different mistakes. A member added or left out changes the
// sizeof: 20 pointers make 160 bytes on a 64-bit target and 80 on a 32-bit one. Two members that
// change places leave the size as it was and show only in their slot numbers.
TEST(SurfacesLayout, EnvelopeChannelAndVertexParameterTablesKeepThePublishedSlots) {
    // Many neighbours here come in pairs that are easy to confuse, such as nextGroup and
    // nextChannel at 0 and 1, keySet and keyGet at 15 and 16, or getValue and setValue at 6 and 7.
    // The channel and vertex-parameter tables both have 15 slots, so their sizes are equal too and
    // only the slots tell one from the other.
    const RecordLayout records[] = {
        // LWEnvelopeFuncs.
        pointerTable("KhEnvelopeService", sizeof(KhEnvelopeService), 20,
                     {KH_SLOT(KhEnvelopeService, create, 0),       KH_SLOT(KhEnvelopeService, destroy, 1),
                      KH_SLOT(KhEnvelopeService, createGroup, 2),  KH_SLOT(KhEnvelopeService, destroyGroup, 3),
                      KH_SLOT(KhEnvelopeService, copy, 4),         KH_SLOT(KhEnvelopeService, load, 5),
                      KH_SLOT(KhEnvelopeService, save, 6),         KH_SLOT(KhEnvelopeService, evaluate, 7),
                      KH_SLOT(KhEnvelopeService, edit, 8),         KH_SLOT(KhEnvelopeService, age, 9),
                      KH_SLOT(KhEnvelopeService, createKey, 10),   KH_SLOT(KhEnvelopeService, destroyKey, 11),
                      KH_SLOT(KhEnvelopeService, findKey, 12),     KH_SLOT(KhEnvelopeService, nextKey, 13),
                      KH_SLOT(KhEnvelopeService, previousKey, 14), KH_SLOT(KhEnvelopeService, keySet, 15),
                      KH_SLOT(KhEnvelopeService, keyGet, 16),      KH_SLOT(KhEnvelopeService, setEnvelopeEvent, 17),
                      KH_SLOT(KhEnvelopeService, groupSet, 18),    KH_SLOT(KhEnvelopeService, groupGet, 19)}),
        // LWChannelInfo, version 2.
        pointerTable("KhChannelService", sizeof(KhChannelService), 15,
                     {KH_SLOT(KhChannelService, nextGroup, 0), KH_SLOT(KhChannelService, nextChannel, 1),
                      KH_SLOT(KhChannelService, groupName, 2), KH_SLOT(KhChannelService, channelName, 3),
                      KH_SLOT(KhChannelService, groupParent, 4), KH_SLOT(KhChannelService, channelParent, 5),
                      KH_SLOT(KhChannelService, channelType, 6), KH_SLOT(KhChannelService, channelEvaluate, 7),
                      KH_SLOT(KhChannelService, channelEnvelope, 8), KH_SLOT(KhChannelService, setChannelEvent, 9),
                      KH_SLOT(KhChannelService, server, 10), KH_SLOT(KhChannelService, serverFlags, 11),
                      KH_SLOT(KhChannelService, serverInstance, 12), KH_SLOT(KhChannelService, serverApply, 13),
                      KH_SLOT(KhChannelService, serverRemove, 14)}),
        // LWVParmFuncs.
        pointerTable(
            "KhVParmService", sizeof(KhVParmService), 15,
            {KH_SLOT(KhVParmService, create, 0), KH_SLOT(KhVParmService, destroy, 1), KH_SLOT(KhVParmService, setup, 2),
             KH_SLOT(KhVParmService, copy, 3), KH_SLOT(KhVParmService, load, 4), KH_SLOT(KhVParmService, save, 5),
             KH_SLOT(KhVParmService, getValue, 6), KH_SLOT(KhVParmService, setValue, 7),
             KH_SLOT(KhVParmService, getState, 8), KH_SLOT(KhVParmService, setState, 9),
             KH_SLOT(KhVParmService, editEnvelope, 10), KH_SLOT(KhVParmService, editTexture, 11),
             KH_SLOT(KhVParmService, initSpot, 12), KH_SLOT(KhVParmService, getEnvelopes, 13),
             KH_SLOT(KhVParmService, getTexture, 14)}),
    };
    // The sizes and offsets come from the compiler that builds the test, so a run proves the
    // tables for that target alone. KhChannelService, for instance, is 120 bytes with 8-byte
    // pointers and 60 with 4-byte ones, and one build sees one of these.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// The input and output tables share many member names but not their positions. The input table has
// evaluate and check at 2 and 3 where the output table has setValue, getValue and getType at 2 to
// 4, so first is slot 4 in one and 5 in the other, and count is 7 against 8. They meet again at
// node, slot 11 in both, and part once more at name, 13 against 12. Slot numbers can't be carried
// over from one to the other.
TEST(SurfacesLayout, NodeTablesKeepThePublishedSlots) {
    // The counts belong to the versions named beside the entries. To follow a longer version of a
    // table, add the new members at the end of the struct, raise the count and list the new slots;
    // the numbers already here must stay, because the earlier functions keep their places.
    const RecordLayout records[] = {
        // LWNodeFuncs.
        pointerTable("KhNodeService", sizeof(KhNodeService), 7,
                     {KH_SLOT(KhNodeService, nodeName, 0), KH_SLOT(KhNodeService, serverUserName, 1),
                      KH_SLOT(KhNodeService, channelGroup, 2), KH_SLOT(KhNodeService, setNodeColor, 3),
                      KH_SLOT(KhNodeService, setNodeColor3, 4), KH_SLOT(KhNodeService, setPreviewType, 5),
                      KH_SLOT(KhNodeService, updatePreview, 6)}),
        // LWNodeInputFuncs, version 3.
        pointerTable("KhNodeInputService", sizeof(KhNodeInputService), 15,
                     {KH_SLOT(KhNodeInputService, create, 0), KH_SLOT(KhNodeInputService, destroy, 1),
                      KH_SLOT(KhNodeInputService, evaluate, 2), KH_SLOT(KhNodeInputService, check, 3),
                      KH_SLOT(KhNodeInputService, first, 4), KH_SLOT(KhNodeInputService, next, 5),
                      KH_SLOT(KhNodeInputService, previous, 6), KH_SLOT(KhNodeInputService, count, 7),
                      KH_SLOT(KhNodeInputService, byIndex, 8), KH_SLOT(KhNodeInputService, index, 9),
                      KH_SLOT(KhNodeInputService, disconnect, 10), KH_SLOT(KhNodeInputService, node, 11),
                      KH_SLOT(KhNodeInputService, connectedOutput, 12), KH_SLOT(KhNodeInputService, name, 13),
                      KH_SLOT(KhNodeInputService, createCustom, 14)}),
        // LWNodeOutputFuncs, version 2.
        pointerTable("KhNodeOutputService", sizeof(KhNodeOutputService), 14,
                     {KH_SLOT(KhNodeOutputService, create, 0), KH_SLOT(KhNodeOutputService, destroy, 1),
                      KH_SLOT(KhNodeOutputService, setValue, 2), KH_SLOT(KhNodeOutputService, getValue, 3),
                      KH_SLOT(KhNodeOutputService, getType, 4), KH_SLOT(KhNodeOutputService, first, 5),
                      KH_SLOT(KhNodeOutputService, next, 6), KH_SLOT(KhNodeOutputService, previous, 7),
                      KH_SLOT(KhNodeOutputService, count, 8), KH_SLOT(KhNodeOutputService, byIndex, 9),
                      KH_SLOT(KhNodeOutputService, index, 10), KH_SLOT(KhNodeOutputService, node, 11),
                      KH_SLOT(KhNodeOutputService, name, 12), KH_SLOT(KhNodeOutputService, createCustom, 13)}),
        // LWNodeEditorFuncs, version 3, up to cleanup.
        pointerTable("KhNodeEditorService", sizeof(KhNodeEditorService), 10,
                     {KH_SLOT(KhNodeEditorService, create, 0), KH_SLOT(KhNodeEditorService, destroy, 1),
                      KH_SLOT(KhNodeEditorService, rename, 2), KH_SLOT(KhNodeEditorService, setUpdateFunc, 3),
                      KH_SLOT(KhNodeEditorService, copy, 4), KH_SLOT(KhNodeEditorService, save, 5),
                      KH_SLOT(KhNodeEditorService, load, 6), KH_SLOT(KhNodeEditorService, init, 7),
                      KH_SLOT(KhNodeEditorService, newTime, 8), KH_SLOT(KhNodeEditorService, cleanup, 9)}),
    };
    // For the last entry this covers ten pointers, with cleanup at slot 9: byte 72 of 80 on a
    // 64-bit target, byte 36 of 40 on a 32-bit one.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// LWNodalAccess: two ints, vectors and matrices of doubles, then pointers,
// ints, floats and doubles mixed. Where a double follows an odd number of
// 32-bit words on a 32-bit target, i386 Linux packs it at 4 bytes and Windows
// pads to 8: the two 32-bit columns part at incomingEta.
TEST(SurfacesLayout, NodalAccessIsLaidOutAsPublished) {
    using A = KhNodalAccess;
    // A PerTarget holds one offset per target: the first and third are 64-bit, the second is the
    // 32-bit column that packs doubles at 4 bytes, the fourth the one that pads to 8. Up to
    // illuminate at 328 no pointer comes before a field, so one number holds everywhere.
    // Illuminate takes 8 or 4 bytes, which puts illuminateSample at 336 or 332. Polygon ends at
    // 448 + 4 = 452; the second column keeps incomingEta there and the fourth rounds up to 456.
    // The parentheses around PerTarget keep its commas from splitting the macro's arguments.
    const RecordLayout record{"KhNodalAccess",
                              sizeof(A),
                              {696, 572, 696, 576},
                              {KH_FIELD(A, screenX, everywhere(0)),
                               KH_FIELD(A, screenY, everywhere(4)),
                               KH_FIELD(A, objectPosition, everywhere(8)),
                               KH_FIELD(A, worldPosition, everywhere(32)),
                               KH_FIELD(A, geometricNormal, everywhere(56)),
                               KH_FIELD(A, normal, everywhere(80)),
                               KH_FIELD(A, unbumpedNormal, everywhere(104)),
                               KH_FIELD(A, raySource, everywhere(128)),
                               KH_FIELD(A, rayLength, everywhere(152)),
                               KH_FIELD(A, spotSize, everywhere(160)),
                               KH_FIELD(A, cosine, everywhere(168)),
                               KH_FIELD(A, bumpHeight, everywhere(176)),
                               KH_FIELD(A, objectTransform, everywhere(184)),
                               KH_FIELD(A, worldTransform, everywhere(256)),
                               KH_FIELD(A, illuminate, everywhere(328)),
                               KH_FIELD(A, illuminateSample, (PerTarget{336, 332, 336, 332})),
                               KH_FIELD(A, rayTrace, (PerTarget{344, 336, 344, 336})),
                               KH_FIELD(A, rayCast, (PerTarget{352, 340, 352, 340})),
                               KH_FIELD(A, rayShade, (PerTarget{360, 344, 360, 344})),
                               KH_FIELD(A, rayTraceMode, (PerTarget{368, 348, 368, 348})),
                               KH_FIELD(A, bounces, (PerTarget{376, 352, 376, 352})),
                               KH_FIELD(A, sourceItem, (PerTarget{384, 356, 384, 356})),
                               KH_FIELD(A, objectItem, (PerTarget{392, 360, 392, 360})),
                               KH_FIELD(A, polygonIndex, (PerTarget{400, 364, 400, 364})),
                               KH_FIELD(A, points, (PerTarget{408, 368, 408, 368})),
                               KH_FIELD(A, weights, (PerTarget{440, 384, 440, 384})),
                               KH_FIELD(A, pointWorldPositions, (PerTarget{456, 400, 456, 400})),
                               KH_FIELD(A, polygon, (PerTarget{504, 448, 504, 448})),
                               KH_FIELD(A, incomingEta, (PerTarget{512, 452, 512, 456})),
                               KH_FIELD(A, threadIndex, (PerTarget{520, 460, 520, 464})),
                               KH_FIELD(A, flags, (PerTarget{524, 464, 524, 468})),
                               KH_FIELD(A, randomData, (PerTarget{528, 468, 528, 472})),
                               KH_FIELD(A, randomFloat, (PerTarget{536, 472, 536, 476})),
                               KH_FIELD(A, illuminateNormal, (PerTarget{544, 476, 544, 480})),
                               KH_FIELD(A, illuminateSampleNormal, (PerTarget{552, 480, 552, 484})),
                               KH_FIELD(A, subSampleX, (PerTarget{560, 484, 560, 488})),
                               KH_FIELD(A, subSampleY, (PerTarget{568, 492, 568, 496})),
                               KH_FIELD(A, rayDirection, (PerTarget{576, 500, 576, 504})),
                               KH_FIELD(A, rayTraceData, (PerTarget{600, 524, 600, 528})),
                               KH_FIELD(A, rayTraceShade, (PerTarget{608, 528, 608, 532})),
                               KH_FIELD(A, render, (PerTarget{616, 532, 616, 536})),
                               KH_FIELD(A, getBufferValue, (PerTarget{624, 536, 624, 540})),
                               KH_FIELD(A, setBufferValue, (PerTarget{632, 540, 632, 544})),
                               KH_FIELD(A, outputSize, (PerTarget{640, 544, 640, 548})),
                               KH_FIELD(A, vertexIndexes, (PerTarget{648, 548, 648, 552})),
                               KH_FIELD(A, instance, (PerTarget{656, 552, 656, 556})),
                               KH_FIELD(A, samplerState, (PerTarget{664, 556, 664, 560})),
                               KH_FIELD(A, getSamplerRange, (PerTarget{672, 560, 672, 564})),
                               KH_FIELD(A, getSample2D, (PerTarget{680, 564, 680, 568})),
                               KH_FIELD(A, getSample1D, (PerTarget{688, 568, 688, 572}))}};
    // Past incomingEta the 32-bit columns stay 4 bytes apart, because the later doubles in the
    // fourth already fall on multiples of 8: subSampleX at 488, subSampleY at 496, rayDirection at
    // 504. The last pointer ends at 568 + 4 = 572 in the second column and at 572 + 4 = 576 in the
    // fourth, which is 72 times 8 and needs no padding at the end. One build can bear out only its
    // own column, so a change to the struct needs a run on each target.
    expectPublishedLayout(record);
}

// The host's own numbers, which travel through int parameters unchecked.
TEST(SurfacesLayout, TheHostsCodesKeepTheirPublishedValues) {
    // The value column is the constant as the headers define it and the published column is the
    // number the host expects, typed in by hand so that the two can disagree. Families of codes
    // overlap: 9 is KH_KEY_PARAM_3, KH_ENVELOPE_EVENT_RENAME and KH_TEXTURE_IMAGE, and 0 is
    // KH_KEY_VALUE, KH_ENVELOPE_EVENT_DESTROY and KH_LAYER_IMAGE. A code from the wrong family, or
    // one that has shifted, is therefore still a plausible int to the compiler.
    struct Code {
        const char *name;
        int value, published;
    } codes[] = {
        {"KH_ENVELOPE_PERCENT", KH_ENVELOPE_PERCENT, 4},
        {"KH_KEY_VALUE", KH_KEY_VALUE, 0},
        {"KH_KEY_TIME", KH_KEY_TIME, 1},
        {"KH_KEY_PARAM_3", KH_KEY_PARAM_3, 9},
        {"KH_ENVELOPE_EVENT_DESTROY", KH_ENVELOPE_EVENT_DESTROY, 0},
        {"KH_CHANNEL_EVENT_VALUE", KH_CHANNEL_EVENT_VALUE, 5},
        {"KH_ENVELOPE_EVENT_RENAME", KH_ENVELOPE_EVENT_RENAME, 9},
        {"KH_LAYER_IMAGE", KH_LAYER_IMAGE, 0},
        {"KH_LAYER_GRADIENT", KH_LAYER_GRADIENT, 2},
        {"KH_TEXTURE_PROJECTION", KH_TEXTURE_PROJECTION, 4},
        {"KH_TEXTURE_AXIS", KH_TEXTURE_AXIS, 5},
        {"KH_TEXTURE_IMAGE", KH_TEXTURE_IMAGE, 9},
        {"KH_TEXTURE_VERTEX_MAP", KH_TEXTURE_VERTEX_MAP, 10},
        {"KH_PROJECTION_CUBIC", KH_PROJECTION_CUBIC, 3},
        {"KH_PROJECTION_UV", KH_PROJECTION_UV, 5},
        {"KH_CONNECTION_COLOR", KH_CONNECTION_COLOR, 1},
        {"KH_CONNECTION_SCALAR", KH_CONNECTION_SCALAR, 2},
        {"KH_CONNECTION_VECTOR", KH_CONNECTION_VECTOR, 3},
        {"KH_CONNECTION_INTEGER", KH_CONNECTION_INTEGER, 4},
        {"KH_NODE_PREVIEW_OFF", KH_NODE_PREVIEW_OFF, 2},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports all the codes that are off. The
    // name is streamed because the failing expression reads the same for each row.
    for (const Code &code : codes)
        EXPECT_EQ(code.value, code.published) << code.name;
}

}  // namespace
}  // namespace kestrano::test

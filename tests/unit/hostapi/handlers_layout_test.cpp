// The handler records the host passes to activations and the tables of
// callbacks they point at, as the host lays them out.

#include <gtest/gtest.h>

#include "hostapi/custom_draw.h"
#include "hostapi/generic.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/module.h"
#include "hostapi/nodes.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

// These tables are reached by position: one side fills the slots and the other calls or reads
// whatever is stored at the agreed place. The test therefore fixes the slot of each member and the
// total count. A count that is too low matters as well, since a reader expecting the longer table
// would run past the end of the shorter one.
TEST(HandlersLayout, CallbackTablesAreLaidOutAsPublished) {
    // Slots are pointer-wide, so with priv in front create is at byte 8 on 64-bit targets and at
    // byte 4 on 32-bit ones; leaving priv out would make every callback answer for its neighbour.
    // KhLayoutGeneric has a similar trap in the middle: data in slot 2 separates the scene
    // functions from the three command functions.
    const RecordLayout records[] = {
        // LWInstanceFuncs: the host's priv first, then the six callbacks.
        pointerTable(
            "KhInstanceFuncs", sizeof(KhInstanceFuncs), 7,
            {KH_SLOT(KhInstanceFuncs, priv, 0), KH_SLOT(KhInstanceFuncs, create, 1),
             KH_SLOT(KhInstanceFuncs, destroy, 2), KH_SLOT(KhInstanceFuncs, copy, 3), KH_SLOT(KhInstanceFuncs, load, 4),
             KH_SLOT(KhInstanceFuncs, save, 5), KH_SLOT(KhInstanceFuncs, describe, 6)}),
        // LWItemFuncs of the 11.x headers, with changeName.
        pointerTable("KhItemFuncs", sizeof(KhItemFuncs), 3,
                     {KH_SLOT(KhItemFuncs, useItems, 0), KH_SLOT(KhItemFuncs, changeId, 1),
                      KH_SLOT(KhItemFuncs, changeName, 2)}),
        // LWNameChangeData: two names, then the item.
        pointerTable(
            "KhNameChange", sizeof(KhNameChange), 3,
            {KH_SLOT(KhNameChange, oldName, 0), KH_SLOT(KhNameChange, newName, 1), KH_SLOT(KhNameChange, item, 2)}),
        // LWRenderFuncs.
        pointerTable(
            "KhRenderFuncs", sizeof(KhRenderFuncs), 3,
            {KH_SLOT(KhRenderFuncs, init, 0), KH_SLOT(KhRenderFuncs, cleanup, 1), KH_SLOT(KhRenderFuncs, newTime, 2)}),
        // LWInterface.
        pointerTable("KhInterface", sizeof(KhInterface), 4,
                     {KH_SLOT(KhInterface, instance, 0), KH_SLOT(KhInterface, panel, 1),
                      KH_SLOT(KhInterface, options, 2), KH_SLOT(KhInterface, command, 3)}),
        // LWLayoutGeneric: the two scene functions, data, then the command functions.
        pointerTable("KhLayoutGeneric", sizeof(KhLayoutGeneric), 6,
                     {KH_SLOT(KhLayoutGeneric, saveScene, 0), KH_SLOT(KhLayoutGeneric, loadScene, 1),
                      KH_SLOT(KhLayoutGeneric, data, 2), KH_SLOT(KhLayoutGeneric, lookup, 3),
                      KH_SLOT(KhLayoutGeneric, execute, 4), KH_SLOT(KhLayoutGeneric, evaluate, 5)}),
    };
    // Sizes and offsets are compared together, so a member appended at the end is noticed too,
    // although it moves nothing else.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// Handlers resemble each other without being interchangeable. evaluate is in slot 3 for
// displacement, custom object and node handlers, but in slot 2 for object replacement, which has
// no rend table. flags is in slot 4 for the first two and in slot 6 for nodes, after two more
// functions.
TEST(HandlersLayout, HandlerRecordsHoldPointersToTheHostsTables) {
    // In the master handler the int at 16 leaves four unused bytes on 64-bit targets, so event
    // starts at 24, flags at 32, and the size is 40. On 32-bit targets the int is as wide as a
    // pointer and five members of 4 bytes make 20.
    const RecordLayout records[] = {
        // LWDisplacementHandler: inst, item, rend, evaluate, flags.
        pointerTable("KhDisplacementHandler", sizeof(KhDisplacementHandler), 5,
                     {KH_SLOT(KhDisplacementHandler, inst, 0), KH_SLOT(KhDisplacementHandler, item, 1),
                      KH_SLOT(KhDisplacementHandler, rend, 2), KH_SLOT(KhDisplacementHandler, evaluate, 3),
                      KH_SLOT(KhDisplacementHandler, flags, 4)}),
        // LWCustomObjHandler: the same shape.
        pointerTable("KhCustomObjectHandler", sizeof(KhCustomObjectHandler), 5,
                     {KH_SLOT(KhCustomObjectHandler, inst, 0), KH_SLOT(KhCustomObjectHandler, item, 1),
                      KH_SLOT(KhCustomObjectHandler, rend, 2), KH_SLOT(KhCustomObjectHandler, evaluate, 3),
                      KH_SLOT(KhCustomObjectHandler, flags, 4)}),
        // LWObjReplacementHandler: inst, item, evaluate.
        pointerTable("KhObjectReplacementHandler", sizeof(KhObjectReplacementHandler), 3,
                     {KH_SLOT(KhObjectReplacementHandler, inst, 0), KH_SLOT(KhObjectReplacementHandler, item, 1),
                      KH_SLOT(KhObjectReplacementHandler, evaluate, 2)}),
        // LWNodeHandler: inst, item, rend, evaluate, customPreview,
        // GLTextureEvaluate, flags.
        pointerTable("KhNodeHandler", sizeof(KhNodeHandler), 7,
                     {KH_SLOT(KhNodeHandler, inst, 0), KH_SLOT(KhNodeHandler, item, 1), KH_SLOT(KhNodeHandler, rend, 2),
                      KH_SLOT(KhNodeHandler, evaluate, 3), KH_SLOT(KhNodeHandler, customPreview, 4),
                      KH_SLOT(KhNodeHandler, glTextureEvaluate, 5), KH_SLOT(KhNodeHandler, flags, 6)}),
        // LWMasterHandler: two table pointers, the int type, then two
        // functions, the first of them aligned to a pointer after the int.
        {"KhMasterHandler",
         sizeof(KhMasterHandler),
         {40, 20, 40, 20},
         {KH_FIELD(KhMasterHandler, inst, everywhere(0)), KH_FIELD(KhMasterHandler, item, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhMasterHandler, type, (PerTarget{16, 8, 16, 8})),
          KH_FIELD(KhMasterHandler, event, (PerTarget{24, 12, 24, 12})),
          KH_FIELD(KhMasterHandler, flags, (PerTarget{32, 16, 32, 16}))}},
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// Access records mix doubles, ints and pointers, so their offsets cannot be given as slot numbers.
// In the displacement record two vectors of 3 * 8 bytes put point at 48. Two pointers follow, and
// worldNormal starts at 64 on 64-bit targets and at 56 on 32-bit ones. As 56 is a multiple of 8,
// both 32-bit targets agree although their alignment of doubles differs.
TEST(HandlersLayout, AccessRecordsAreLaidOutAsPublished) {
    // In the replacement record the item and two frames end at 12 on 32-bit targets. Linux puts
    // the first time there, Windows moves it to 16, and the later fields stay 4 apart. On Windows
    // force ends at 52 and the size is rounded up to 56, a multiple of the doubles' alignment; on
    // Linux it ends at 48 exactly. The custom object record splits the same way: its ten functions
    // end at 52, so viewPosition is at 52 or 56 and the size 124 or 128.
    const RecordLayout records[] = {
        // LWDisplacementAccess: two vectors of three doubles, the point and
        // mesh pointers, the world normal.
        {"KhDisplacementAccess",
         sizeof(KhDisplacementAccess),
         {88, 80, 88, 80},
         {KH_FIELD(KhDisplacementAccess, original, everywhere(0)),
          KH_FIELD(KhDisplacementAccess, source, everywhere(24)), KH_FIELD(KhDisplacementAccess, point, everywhere(48)),
          KH_FIELD(KhDisplacementAccess, info, (PerTarget{56, 52, 56, 52})),
          KH_FIELD(KhDisplacementAccess, worldNormal, (PerTarget{64, 56, 64, 56}))}},
        // LWObjReplacementAccess: the item, two frames, two times (i386 Linux
        // aligns the doubles to 4, Windows to 8), two types, two names, force.
        {"KhObjectReplacementAccess",
         sizeof(KhObjectReplacementAccess),
         {64, 48, 64, 56},
         {KH_FIELD(KhObjectReplacementAccess, object, everywhere(0)),
          KH_FIELD(KhObjectReplacementAccess, currentFrame, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhObjectReplacementAccess, newFrame, (PerTarget{12, 8, 12, 8})),
          KH_FIELD(KhObjectReplacementAccess, currentTime, (PerTarget{16, 12, 16, 16})),
          KH_FIELD(KhObjectReplacementAccess, newTime, (PerTarget{24, 20, 24, 24})),
          KH_FIELD(KhObjectReplacementAccess, currentType, (PerTarget{32, 28, 32, 32})),
          KH_FIELD(KhObjectReplacementAccess, newType, (PerTarget{36, 32, 36, 36})),
          KH_FIELD(KhObjectReplacementAccess, currentFileName, (PerTarget{40, 36, 40, 40})),
          KH_FIELD(KhObjectReplacementAccess, newFileName, (PerTarget{48, 40, 48, 44})),
          KH_FIELD(KhObjectReplacementAccess, force, (PerTarget{56, 44, 56, 48}))}},
        // LWCustomObjAccess: view and flags, the display data, ten drawing
        // functions, the view position and direction (three doubles each),
        // six more functions.
        {"KhCustomObjectAccess",
         sizeof(KhCustomObjectAccess),
         {192, 124, 192, 128},
         {KH_FIELD(KhCustomObjectAccess, view, everywhere(0)),
          KH_FIELD(KhCustomObjectAccess, flags, everywhere(4)),
          KH_FIELD(KhCustomObjectAccess, dispData, everywhere(8)),
          KH_FIELD(KhCustomObjectAccess, setColor, (PerTarget{16, 12, 16, 12})),
          KH_FIELD(KhCustomObjectAccess, setPattern, (PerTarget{24, 16, 24, 16})),
          KH_FIELD(KhCustomObjectAccess, setTexture, (PerTarget{32, 20, 32, 20})),
          KH_FIELD(KhCustomObjectAccess, setUvs, (PerTarget{40, 24, 40, 24})),
          KH_FIELD(KhCustomObjectAccess, point, (PerTarget{48, 28, 48, 28})),
          KH_FIELD(KhCustomObjectAccess, line, (PerTarget{56, 32, 56, 32})),
          KH_FIELD(KhCustomObjectAccess, triangle, (PerTarget{64, 36, 64, 36})),
          KH_FIELD(KhCustomObjectAccess, quad, (PerTarget{72, 40, 72, 40})),
          KH_FIELD(KhCustomObjectAccess, circle, (PerTarget{80, 44, 80, 44})),
          KH_FIELD(KhCustomObjectAccess, text, (PerTarget{88, 48, 88, 48})),
          KH_FIELD(KhCustomObjectAccess, viewPosition, (PerTarget{96, 52, 96, 56})),
          KH_FIELD(KhCustomObjectAccess, viewDirection, (PerTarget{120, 76, 120, 80})),
          KH_FIELD(KhCustomObjectAccess, setCoordinateItem, (PerTarget{144, 100, 144, 104})),
          KH_FIELD(KhCustomObjectAccess, polygon, (PerTarget{152, 104, 152, 108})),
          KH_FIELD(KhCustomObjectAccess, indexedPolygon, (PerTarget{160, 108, 160, 112})),
          KH_FIELD(KhCustomObjectAccess, setDrawMode, (PerTarget{168, 112, 168, 116})),
          KH_FIELD(KhCustomObjectAccess, disk, (PerTarget{176, 116, 176, 120})),
          KH_FIELD(KhCustomObjectAccess, setPart, (PerTarget{184, 120, 184, 124}))}},
        // LWMasterAccess: the int event code, then five pointers.
        {"KhMasterAccess",
         sizeof(KhMasterAccess),
         {48, 24, 48, 24},
         {KH_FIELD(KhMasterAccess, eventCode, everywhere(0)),
          KH_FIELD(KhMasterAccess, eventData, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhMasterAccess, data, (PerTarget{16, 8, 16, 8})),
          KH_FIELD(KhMasterAccess, lookup, (PerTarget{24, 12, 24, 12})),
          KH_FIELD(KhMasterAccess, execute, (PerTarget{32, 16, 32, 16})),
          KH_FIELD(KhMasterAccess, evaluate, (PerTarget{40, 20, 40, 20}))}},
        // LWEventNotifyPluginChange: two names and the unsigned event.
        {"KhPluginChange",
         sizeof(KhPluginChange),
         {24, 12, 24, 12},
         {KH_FIELD(KhPluginChange, className, everywhere(0)),
          KH_FIELD(KhPluginChange, serverName, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhPluginChange, action, (PerTarget{16, 8, 16, 8}))}},
    };
    // A failure in the fourth column alone usually means a double whose alignment was taken from
    // 32-bit Linux.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// These constants are compared one by one with literals, since they are exchanged with the host as
// bare numbers. Equal numbers in different families are unrelated: 3 is both the selection event
// and the bad-local activation result.
TEST(HandlersLayout, TheHostsCodesAreUsedAsTheyStand) {
    // LWCSYS_WORLD, LWINIT_ modes, LWDMF_WORLD, LWMAST_ types, LWEVNT_ codes, AFUNC_BADLOCAL.
    EXPECT_EQ(KH_DRAW_WORLD, 0);
    // World is 0 and object is 1, so a coordinate system left at zero means world.
    EXPECT_EQ(KH_DRAW_OBJECT, 1);
    EXPECT_EQ(KH_RENDER_INTERACTIVE, 0);
    EXPECT_EQ(KH_RENDER_FINAL, 1);
    // Written as 1u because the flag is unsigned; a plain 1 would compare signed with unsigned.
    EXPECT_EQ(KH_DISPLACE_WORLD, 1u);
    EXPECT_EQ(KH_MASTER_SCENE, 0);
    EXPECT_EQ(KH_MASTER_LAYOUT, 1);
    // The event codes are not consecutive: they jump from 3 to 258, and 280 is missing between
    // saving a scene and adding an item. Each one needs its own explicit value, as a list that
    // simply counts up would drift at the first gap.
    EXPECT_EQ(KH_MASTER_EVENT_TIME_CHANGED, 2);
    EXPECT_EQ(KH_MASTER_EVENT_SELECTION_CHANGED, 3);
    EXPECT_EQ(KH_MASTER_EVENT_ITEM_CHANGED, 258);
    EXPECT_EQ(KH_MASTER_EVENT_SCENE_LOADED, 278);
    EXPECT_EQ(KH_MASTER_EVENT_SCENE_SAVING, 279);
    EXPECT_EQ(KH_MASTER_EVENT_ITEM_ADDED, 281);
    EXPECT_EQ(KH_MASTER_EVENT_ITEM_REMOVED, 282);
    EXPECT_EQ(KH_MASTER_EVENT_SERVER_CHANGED, 290);
    // Applied starts at 1, so a zero matches neither of these two actions.
    EXPECT_EQ(KH_SERVER_APPLIED, 1);
    EXPECT_EQ(KH_SERVER_REMOVED, 2);
    // This is a result that an activation returns to the host, the opposite direction from the
    // event codes above.
    EXPECT_EQ(KH_ACTIVATE_BAD_LOCAL, 3);
}

}  // namespace
}  // namespace kestrano::test

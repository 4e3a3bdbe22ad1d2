// The classic panel service, its control record, value records and control
// descriptions as the host lays them out, and the codes it reads.

#include <gtest/gtest.h>

#include "hostapi/classic_panels.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

// The tests here compare the compiled size and field offsets of each record with literal numbers,
// because the host and the module share these records as plain memory: a moved field compiles
// without complaint and is then read from the wrong place. This first one covers the two records
// made of pointer-wide slots. The numbers on the right are the contract; when a check fails, it is
// the declaration that has to follow them, not the other way round.
TEST(ClassicPanelsLayout, ServiceTableAndControlRecordHoldThePublishedSlots) {
    // A slot number counts pointers from the start of the record. addControl in slot 8 is at byte
    // 64 on a 64-bit target and at byte 32 on a 32-bit one, and thirteen slots make 104 or 52
    // bytes. A member inserted or swapped in the middle shifts the ones after it, so a call
    // through the table would land in a neighbouring function. In the control record the host's
    // own data pointer comes last, after the three functions.
    const RecordLayout records[] = {
        pointerTable("KhClassicPanelService", sizeof(KhClassicPanelService), 13,
                     {KH_SLOT(KhClassicPanelService, create, 0), KH_SLOT(KhClassicPanelService, destroy, 1),
                      KH_SLOT(KhClassicPanelService, open, 2), KH_SLOT(KhClassicPanelService, handle, 3),
                      KH_SLOT(KhClassicPanelService, draw, 4), KH_SLOT(KhClassicPanelService, close, 5),
                      KH_SLOT(KhClassicPanelService, get, 6), KH_SLOT(KhClassicPanelService, set, 7),
                      KH_SLOT(KhClassicPanelService, addControl, 8), KH_SLOT(KhClassicPanelService, nextControl, 9),
                      KH_SLOT(KhClassicPanelService, drawFunctions, 10), KH_SLOT(KhClassicPanelService, userData, 11),
                      KH_SLOT(KhClassicPanelService, global, 12)}),
        pointerTable("KhClassicControl", sizeof(KhClassicControl), 4,
                     {KH_SLOT(KhClassicControl, draw, 0), KH_SLOT(KhClassicControl, get, 1),
                      KH_SLOT(KhClassicControl, set, 2), KH_SLOT(KhClassicControl, hostData, 3)}),
    };
    // A record is covered once it is in the array above; the loop needs no change when one is
    // added.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// A 32-bit type code first in every value; doubles align to 4 bytes only on
// 32-bit Linux.
TEST(ClassicPanelsLayout, ValueRecordsAreLaidOutAsPublished) {
    // Lists of four numbers follow one target order: the first and third are 64-bit, the second is
    // 32-bit Linux and the fourth 32-bit Windows. Take KhPanFloatValue: the code fills 4 bytes,
    // the doubles then start at 8 and 16, giving 24. On 32-bit Linux nothing is padded, so they
    // start at 4 and 12 and the size is 20. The vector records hold three values but a single
    // default: 8 + 3 * 8 = 32 is where the float default starts, and 8 more bytes end the record
    // at 40.
    const RecordLayout records[] = {
        {"KhPanStringValue",
         sizeof(KhPanStringValue),
         {24, 12, 24, 12},
         {KH_FIELD(KhPanStringValue, type, everywhere(0)), KH_FIELD(KhPanStringValue, buffer, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhPanStringValue, length, (PerTarget{16, 8, 16, 8}))}},
        {"KhPanIntValue",
         sizeof(KhPanIntValue),
         everywhere(12),
         {KH_FIELD(KhPanIntValue, type, everywhere(0)), KH_FIELD(KhPanIntValue, value, everywhere(4)),
          KH_FIELD(KhPanIntValue, defaultValue, everywhere(8))}},
        {"KhPanFloatValue",
         sizeof(KhPanFloatValue),
         {24, 20, 24, 24},
         {KH_FIELD(KhPanFloatValue, type, everywhere(0)), KH_FIELD(KhPanFloatValue, value, (PerTarget{8, 4, 8, 8})),
          KH_FIELD(KhPanFloatValue, defaultValue, (PerTarget{16, 12, 16, 16}))}},
        {"KhPanIntVectorValue",
         sizeof(KhPanIntVectorValue),
         everywhere(20),
         {KH_FIELD(KhPanIntVectorValue, type, everywhere(0)), KH_FIELD(KhPanIntVectorValue, value, everywhere(4)),
          KH_FIELD(KhPanIntVectorValue, defaultValue, everywhere(16))}},
        {"KhPanFloatVectorValue",
         sizeof(KhPanFloatVectorValue),
         {40, 36, 40, 40},
         {KH_FIELD(KhPanFloatVectorValue, type, everywhere(0)),
          KH_FIELD(KhPanFloatVectorValue, value, (PerTarget{8, 4, 8, 8})),
          KH_FIELD(KhPanFloatVectorValue, defaultValue, (PerTarget{32, 28, 32, 32}))}},
        {"KhPanCustomValue",
         sizeof(KhPanCustomValue),
         everywhere(20),
         {KH_FIELD(KhPanCustomValue, type, everywhere(0)), KH_FIELD(KhPanCustomValue, value, everywhere(4))}},
        {"KhPanPointerValue",
         sizeof(KhPanPointerValue),
         {16, 8, 16, 8},
         {KH_FIELD(KhPanPointerValue, type, everywhere(0)),
          KH_FIELD(KhPanPointerValue, pointer, (PerTarget{8, 4, 8, 4}))}},
        // The union is as large as its float vector.
        {"KhPanValue",
         sizeof(KhPanValue),
         {40, 36, 40, 40},
         {KH_FIELD(KhPanValue, type, everywhere(0)), KH_FIELD(KhPanValue, string, everywhere(0)),
          KH_FIELD(KhPanValue, integer, everywhere(0)), KH_FIELD(KhPanValue, real, everywhere(0)),
          KH_FIELD(KhPanValue, intVector, everywhere(0)), KH_FIELD(KhPanValue, floatVector, everywhere(0)),
          KH_FIELD(KhPanValue, pointer, everywhere(0)), KH_FIELD(KhPanValue, custom, everywhere(0))}},
    };
    // The union's members are expected at offset 0, and so is the type code inside each of them.
    // That is what lets the code be read through any member before it is known which one is in
    // use; a field placed ahead of a type code would break this.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// Descriptions also start with the type code, followed by ints and pointers. They contain no
// doubles, so the two 32-bit columns are always equal here, unlike those of the value records; a
// difference between them would point to a wrongly typed field.
TEST(ClassicPanelsLayout, ControlDescriptionsAreLaidOutAsPublished) {
    // Padding appears where a pointer follows an odd number of ints. The tree description has
    // three ints, 12 bytes, so on 64-bit targets its first pointer moves up to 16; four pointers
    // then end at 48. On 32-bit targets there is no gap: 12 + 4 * 4 = 28. The list box has five
    // ints, 20 bytes, so its name function sits at 24 or 20. The item description is padded for
    // another reason, its pointer coming straight after the type code: offset 8 or 4. Records of
    // ints alone, such as the range, are the same size everywhere.
    const RecordLayout records[] = {
        {"KhPanStringDesc",
         sizeof(KhPanStringDesc),
         everywhere(8),
         {KH_FIELD(KhPanStringDesc, type, everywhere(0)), KH_FIELD(KhPanStringDesc, width, everywhere(4))}},
        {"KhPanChoiceDesc",
         sizeof(KhPanChoiceDesc),
         {24, 12, 24, 12},
         {KH_FIELD(KhPanChoiceDesc, type, everywhere(0)), KH_FIELD(KhPanChoiceDesc, items, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhPanChoiceDesc, vertical, (PerTarget{16, 8, 16, 8}))}},
        {"KhPanTextDesc",
         sizeof(KhPanTextDesc),
         {16, 8, 16, 8},
         {KH_FIELD(KhPanTextDesc, type, everywhere(0)), KH_FIELD(KhPanTextDesc, text, (PerTarget{8, 4, 8, 4}))}},
        {"KhPanRangeDesc",
         sizeof(KhPanRangeDesc),
         everywhere(16),
         {KH_FIELD(KhPanRangeDesc, type, everywhere(0)), KH_FIELD(KhPanRangeDesc, width, everywhere(4)),
          KH_FIELD(KhPanRangeDesc, min, everywhere(8)), KH_FIELD(KhPanRangeDesc, max, everywhere(12))}},
        {"KhPanAreaDesc",
         sizeof(KhPanAreaDesc),
         everywhere(12),
         {KH_FIELD(KhPanAreaDesc, type, everywhere(0)), KH_FIELD(KhPanAreaDesc, width, everywhere(4)),
          KH_FIELD(KhPanAreaDesc, height, everywhere(8))}},
        {"KhPanItemDesc",
         sizeof(KhPanItemDesc),
         {40, 24, 40, 24},
         {KH_FIELD(KhPanItemDesc, type, everywhere(0)), KH_FIELD(KhPanItemDesc, global, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhPanItemDesc, itemType, (PerTarget{16, 8, 16, 8})),
          KH_FIELD(KhPanItemDesc, list, (PerTarget{24, 12, 24, 12})),
          KH_FIELD(KhPanItemDesc, count, (PerTarget{32, 16, 32, 16})),
          KH_FIELD(KhPanItemDesc, width, (PerTarget{36, 20, 36, 20}))}},
        {"KhPanPopupDesc",
         sizeof(KhPanPopupDesc),
         {24, 16, 24, 16},
         {KH_FIELD(KhPanPopupDesc, type, everywhere(0)), KH_FIELD(KhPanPopupDesc, width, everywhere(4)),
          KH_FIELD(KhPanPopupDesc, count, everywhere(8)), KH_FIELD(KhPanPopupDesc, name, (PerTarget{16, 12, 16, 12}))}},
        {"KhPanListBoxDesc",
         sizeof(KhPanListBoxDesc),
         {32, 24, 32, 24},
         {KH_FIELD(KhPanListBoxDesc, type, everywhere(0)), KH_FIELD(KhPanListBoxDesc, width, everywhere(4)),
          KH_FIELD(KhPanListBoxDesc, visibleRows, everywhere(8)), KH_FIELD(KhPanListBoxDesc, top, everywhere(12)),
          KH_FIELD(KhPanListBoxDesc, count, everywhere(16)),
          KH_FIELD(KhPanListBoxDesc, name, (PerTarget{24, 20, 24, 20}))}},
        {"KhPanMultiListDesc",
         sizeof(KhPanMultiListDesc),
         {40, 28, 40, 28},
         {KH_FIELD(KhPanMultiListDesc, type, everywhere(0)), KH_FIELD(KhPanMultiListDesc, width, everywhere(4)),
          KH_FIELD(KhPanMultiListDesc, visibleRows, everywhere(8)), KH_FIELD(KhPanMultiListDesc, top, everywhere(12)),
          KH_FIELD(KhPanMultiListDesc, count, everywhere(16)),
          KH_FIELD(KhPanMultiListDesc, cell, (PerTarget{24, 20, 24, 20})),
          KH_FIELD(KhPanMultiListDesc, columnWidth, (PerTarget{32, 24, 32, 24}))}},
        {"KhPanFormDesc",
         sizeof(KhPanFormDesc),
         {24, 16, 24, 16},
         {KH_FIELD(KhPanFormDesc, type, everywhere(0)), KH_FIELD(KhPanFormDesc, width, everywhere(4)),
          KH_FIELD(KhPanFormDesc, height, everywhere(8)), KH_FIELD(KhPanFormDesc, form, (PerTarget{16, 12, 16, 12}))}},
        {"KhPanTreeDesc",
         sizeof(KhPanTreeDesc),
         {48, 28, 48, 28},
         {KH_FIELD(KhPanTreeDesc, type, everywhere(0)), KH_FIELD(KhPanTreeDesc, width, everywhere(4)),
          KH_FIELD(KhPanTreeDesc, height, everywhere(8)), KH_FIELD(KhPanTreeDesc, count, (PerTarget{16, 12, 16, 12})),
          KH_FIELD(KhPanTreeDesc, leaf, (PerTarget{24, 16, 24, 16})),
          KH_FIELD(KhPanTreeDesc, info, (PerTarget{32, 20, 32, 20})),
          KH_FIELD(KhPanTreeDesc, move, (PerTarget{40, 24, 40, 24}))}},
        // The union is as large as its tree description.
        {"KhPanControlDesc",
         sizeof(KhPanControlDesc),
         {48, 28, 48, 28},
         {KH_FIELD(KhPanControlDesc, type, everywhere(0)), KH_FIELD(KhPanControlDesc, string, everywhere(0)),
          KH_FIELD(KhPanControlDesc, choice, everywhere(0)), KH_FIELD(KhPanControlDesc, text, everywhere(0)),
          KH_FIELD(KhPanControlDesc, range, everywhere(0)), KH_FIELD(KhPanControlDesc, area, everywhere(0)),
          KH_FIELD(KhPanControlDesc, item, everywhere(0)), KH_FIELD(KhPanControlDesc, popup, everywhere(0)),
          KH_FIELD(KhPanControlDesc, listBox, everywhere(0)), KH_FIELD(KhPanControlDesc, formPanel, everywhere(0)),
          KH_FIELD(KhPanControlDesc, tree, everywhere(0)), KH_FIELD(KhPanControlDesc, multiList, everywhere(0))}},
    };
    // The union comes last in the array, and its 48 or 28 bytes equal the tree entry's. A larger
    // member added to the union would change its size and be caught here even if that member had
    // no entry of its own.
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// Compares constants with literal numbers. The families reuse the same small values, so the
// compiler cannot notice one used in place of another: 1 is a string type, a render draw mode and
// a blocking open flag. Panel and control attributes agree in places, width being 2 in both, and
// differ in others: user data is 12 for a panel and 16 for a control.
TEST(ClassicPanelsLayout, CodesAreTheHostsOwn) {
    // A local type is enough, since the table is used in this test alone. The name is carried
    // along because a failed comparison would otherwise show two bare numbers.
    struct Code {
        const char *name;
        // long long holds plain, enumerated and unsigned constants alike, so both sides of the
        // comparison have one type and no signed-unsigned mismatch arises.
        long long ours;
        long long published;
    };
    // The table lists selected codes, and the numbering has gaps, for example from type 3 to type
    // 9. The constants therefore need explicit values; counting up from the first would give wrong
    // ones. The flags are single bits that can be combined: blocking, 1, together with no buttons,
    // 64, makes 65.
    const Code codes[] = {
        {"KH_PAN_TYPE_STRING", KH_PAN_TYPE_STRING, 1},
        {"KH_PAN_TYPE_INTEGER", KH_PAN_TYPE_INTEGER, 2},
        {"KH_PAN_TYPE_FLOAT", KH_PAN_TYPE_FLOAT, 3},
        {"KH_PAN_TYPE_CHOICE", KH_PAN_TYPE_CHOICE, 9},
        {"KH_PAN_TYPE_AREA", KH_PAN_TYPE_AREA, 19},
        {"KH_PAN_TYPE_FORM_PANEL", KH_PAN_TYPE_FORM_PANEL, 20},
        {"KH_PAN_TYPE_MULTI_LIST", KH_PAN_TYPE_MULTI_LIST, 22},
        {"KH_PAN_TYPE_POINTER", KH_PAN_TYPE_POINTER, 23},
        {"KH_PAN_X", KH_PAN_X, 0},
        {"KH_PAN_WIDTH", KH_PAN_WIDTH, 2},
        {"KH_PAN_HEIGHT", KH_PAN_HEIGHT, 3},
        {"KH_PAN_USER_DRAW", KH_PAN_USER_DRAW, 7},
        {"KH_PAN_TITLE", KH_PAN_TITLE, 11},
        {"KH_PAN_USER_DATA", KH_PAN_USER_DATA, 12},
        {"KH_PAN_VERSION", KH_PAN_VERSION, 18},
        {"KH_PAN_MOUSE_WHEEL", KH_PAN_MOUSE_WHEEL, 24},
        {"KH_CTL_X", KH_CTL_X, 0},
        {"KH_CTL_Y", KH_CTL_Y, 1},
        {"KH_CTL_WIDTH", KH_CTL_WIDTH, 2},
        {"KH_CTL_HEIGHT", KH_CTL_HEIGHT, 3},
        {"KH_CTL_VALUE", KH_CTL_VALUE, 4},
        {"KH_CTL_HOT_X", KH_CTL_HOT_X, 5},
        {"KH_CTL_HOT_HEIGHT", KH_CTL_HOT_HEIGHT, 8},
        {"KH_CTL_MOUSE_X", KH_CTL_MOUSE_X, 10},
        {"KH_CTL_MOUSE_Y", KH_CTL_MOUSE_Y, 11},
        {"KH_CTL_FLAGS", KH_CTL_FLAGS, 12},
        {"KH_CTL_USER_EVENT", KH_CTL_USER_EVENT, 14},
        {"KH_CTL_LABEL", KH_CTL_LABEL, 15},
        {"KH_CTL_USER_DATA", KH_CTL_USER_DATA, 16},
        {"KH_CTL_PANEL", KH_CTL_PANEL, 17},
        {"KH_CTL_MOUSE_BUTTON", KH_CTL_MOUSE_BUTTON, 22},
        {"KH_CTL_FLAG_INVISIBLE", KH_CTL_FLAG_INVISIBLE, 0x200},
        {"KH_PAN_DRAW_ERASE", KH_PAN_DRAW_ERASE, 0},
        {"KH_PAN_DRAW_RENDER", KH_PAN_DRAW_RENDER, 1},
        {"KH_PAN_DRAW_REFRESH", KH_PAN_DRAW_REFRESH, 3},
        {"KH_PAN_OPEN_BLOCKING", KH_PAN_OPEN_BLOCKING, 1},
        {"KH_PAN_OPEN_NO_BUTTONS", KH_PAN_OPEN_NO_BUTTONS, 64},
    };
    // EXPECT_EQ is not fatal, so one run reports every code that differs.
    for (const Code &code : codes)
        EXPECT_EQ(code.ours, code.published) << code.name;
}

}  // namespace
}  // namespace kestrano::test

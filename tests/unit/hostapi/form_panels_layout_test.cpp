// The form panel service and the control and data arrays as the host reads
// them.

#include <gtest/gtest.h>

#include "hostapi/form_panels.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

// Controls and data descriptions are passed as arrays, so the size of an entry matters as much as
// its offsets: it is the step from one entry to the next. With a wrong size the first entry would
// still be read correctly and the second would not.
TEST(FormPanelsLayout, ServiceTableAndDescriptionArraysAreLaidOutAsPublished) {
    // LWXPanelControl and LWXPanelDataDesc: a 32-bit id, then two text pointers.
    const PerTarget entrySize{24, 12, 24, 12};
    // The id takes 4 bytes. On 64-bit targets the first text is aligned up to 8 and the second
    // follows at 16, ending at 24; on 32-bit targets they follow without a gap at 4 and 8, ending
    // at 12.
    const PerTarget firstText{8, 4, 8, 4};
    const PerTarget secondText{16, 8, 16, 8};
    // Fourteen slots make 112 or 56 bytes. The hint has an empty field list, so its size alone is
    // checked.
    const RecordLayout records[] = {
        // LWXPanelFuncs: the version (an int, padded to a pointer's width on
        // 64-bit hosts) and then thirteen pointers.
        pointerTable("KhFormPanelService", sizeof(KhFormPanelService), 14,
                     {KH_SLOT(KhFormPanelService, version, 0), KH_SLOT(KhFormPanelService, drawFuncs, 1),
                      KH_SLOT(KhFormPanelService, create, 2), KH_SLOT(KhFormPanelService, destroy, 3),
                      KH_SLOT(KhFormPanelService, describe, 4), KH_SLOT(KhFormPanelService, hint, 5),
                      KH_SLOT(KhFormPanelService, getData, 6), KH_SLOT(KhFormPanelService, setData, 7),
                      KH_SLOT(KhFormPanelService, formGet, 8), KH_SLOT(KhFormPanelService, formSet, 9),
                      KH_SLOT(KhFormPanelService, viewInstance, 10), KH_SLOT(KhFormPanelService, viewRefresh, 11),
                      KH_SLOT(KhFormPanelService, post, 12), KH_SLOT(KhFormPanelService, open, 13)}),
        {"KhXPanelControl",
         sizeof(KhXPanelControl),
         entrySize,
         {KH_FIELD(KhXPanelControl, id, everywhere(0)), KH_FIELD(KhXPanelControl, label, firstText),
          KH_FIELD(KhXPanelControl, controlType, secondText)}},
        {"KhXPanelDataDesc",
         sizeof(KhXPanelDataDesc),
         entrySize,
         {KH_FIELD(KhXPanelDataDesc, id, everywhere(0)), KH_FIELD(KhXPanelDataDesc, name, firstText),
          KH_FIELD(KhXPanelDataDesc, dataType, secondText)}},
        // A hint word is one pointer.
        {"KhPanelHint", sizeof(KhPanelHint), pointerSlot(1), {}},
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

// The labels are short texts for the failure message, not the names of the constants.
TEST(FormPanelsLayout, CodesHaveThePublishedValues) {
    const struct {
        const char *name;
        // The largest values, such as 0x3D020A81, need 30 bits, so they fit an unsigned long even
        // where that type has 32 bits, as on 64-bit Windows.
        unsigned long actual, published;
    } codes[] = {
        {"view", KH_XPANEL_VIEW, 1},
        {"form", KH_XPANEL_FORM, 2},
        {"track", KH_PANEL_EVENT_TRACK, 1},
        {"value", KH_PANEL_EVENT_VALUE, 2},
        {"hit", KH_PANEL_EVENT_HIT, 3},
        {"focus", KH_PANEL_EVENT_FOCUS, 4},
        {"lose focus", KH_PANEL_EVENT_LOSE_FOCUS, 5},
        {"redraw none", KH_PANEL_REDRAW_NONE, 0},
        {"redraw", KH_PANEL_REDRAW_ALL, 2},
        {"redraw full", KH_PANEL_REDRAW_FULL, 3},
        {"load", KH_REQUESTER_LOAD, 0},
        {"save", KH_REQUESTER_SAVE, 1},
        {"folder", KH_REQUESTER_FOLDER, 2},
        {"label", KH_XP_LABEL, 0x3D000B03},
        {"change notify", KH_XP_CHANGE_NOTIFY, 0x3D000F01},
        {"destroy notify", KH_XP_DESTROY_NOTIFY, 0x3D001302},
        {"range", KH_XP_RANGE, 0x3D014304},
        {"min", KH_XP_MIN, 0x3D014002},
        {"max", KH_XP_MAX, 0x3D014102},
        {"step", KH_XP_STEP, 0x3D014202},
        {"popup funcs", KH_XP_POPUP_FUNCS, 0x3D016203},
        {"string list", KH_XP_STRING_LIST, 0x3D014503},
        {"vector labels", KH_XP_VECTOR_LABELS, 0x3D017202},
        {"requester", KH_XP_REQUESTER_CONFIG, 0x3D019105},
        {"enable", KH_XP_ENABLE, 0x3D01F984},
        {"group", KH_XP_GROUP, 0x3D01FE81},
        {"tabs", KH_XP_TABS, 0x3D020A81},
    };
    // Small codes repeat between groups, 1 being a view, a track event and a save requester, so
    // each entry is compared with its own number alone.
    for (const auto &code : codes)
        EXPECT_EQ(code.actual, code.published) << code.name;
}

}  // namespace
}  // namespace kestrano::test

/* "LWPanelServices 2" classic panels: the module places controls at pixel
 * positions, draws and erases them itself, and hears of clicks through one
 * event callback per control. Lists ask the module for their rows whenever
 * they are drawn. */
#ifndef KESTRANO_HOSTAPI_CLASSIC_PANELS_H
#define KESTRANO_HOSTAPI_CLASSIC_PANELS_H

#include "hostapi/module.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A panel the host made (the host's LWPanelID); opaque to the module. */
typedef struct KhClassicPanel KhClassicPanel;
typedef struct KhClassicControl KhClassicControl;

/* Value and description types (the host's LWType codes). */
#define KH_PAN_TYPE_NULL 0
#define KH_PAN_TYPE_STRING 1
#define KH_PAN_TYPE_INTEGER 2
#define KH_PAN_TYPE_FLOAT 3
#define KH_PAN_TYPE_DISTANCE 4
#define KH_PAN_TYPE_INT_VECTOR 5
#define KH_PAN_TYPE_FLOAT_VECTOR 6
#define KH_PAN_TYPE_DISTANCE_VECTOR 7
#define KH_PAN_TYPE_BOOLEAN 8
#define KH_PAN_TYPE_CHOICE 9
#define KH_PAN_TYPE_SURFACE 10
#define KH_PAN_TYPE_FONT 11
#define KH_PAN_TYPE_TEXT 12
#define KH_PAN_TYPE_LAYERS 13
#define KH_PAN_TYPE_CUSTOM 14
#define KH_PAN_TYPE_RANGE 15
#define KH_PAN_TYPE_ITEM 16
#define KH_PAN_TYPE_PERCENT 17
#define KH_PAN_TYPE_POPUP 18
#define KH_PAN_TYPE_AREA 19
#define KH_PAN_TYPE_FORM_PANEL 20
#define KH_PAN_TYPE_TREE 21
#define KH_PAN_TYPE_MULTI_LIST 22
#define KH_PAN_TYPE_POINTER 23

/* Panel attributes for get and set (the host's pTag codes). Sizes and
 * positions travel as a pointer to an int; user data, titles and callbacks
 * travel as the pointer itself. */
#define KH_PAN_X 0
#define KH_PAN_Y 1
#define KH_PAN_WIDTH 2
#define KH_PAN_HEIGHT 3
#define KH_PAN_MOUSE_X 4
#define KH_PAN_MOUSE_Y 5
#define KH_PAN_FLAGS 6
#define KH_PAN_USER_DRAW 7
#define KH_PAN_USER_ACTIVATE 8
#define KH_PAN_USER_OPEN 9
#define KH_PAN_USER_CLOSE 10
#define KH_PAN_TITLE 11
#define KH_PAN_USER_DATA 12
#define KH_PAN_USER_KEYS 13
#define KH_PAN_INSTANCE 14
#define KH_PAN_MOUSE_BUTTON 15
#define KH_PAN_MOUSE_MOVE 16
#define KH_PAN_FUNCTIONS 17
#define KH_PAN_VERSION 18
#define KH_PAN_RESULT 19
#define KH_PAN_HOST_DISPLAY 20
#define KH_PAN_USER_KEY_UPS 21
#define KH_PAN_QUALIFIERS 22
#define KH_PAN_TO_FRONT 23
#define KH_PAN_MOUSE_WHEEL 24

/* Control attributes for a control's get and set (the host's cTag codes),
 * always through a KhPanValue: integers in `integer`, user data and callbacks
 * in `pointer`. */
#define KH_CTL_X 0
#define KH_CTL_Y 1
#define KH_CTL_WIDTH 2
#define KH_CTL_HEIGHT 3
#define KH_CTL_VALUE 4
#define KH_CTL_HOT_X 5
#define KH_CTL_HOT_Y 6
#define KH_CTL_HOT_WIDTH 7
#define KH_CTL_HOT_HEIGHT 8
#define KH_CTL_LABEL_WIDTH 9
#define KH_CTL_MOUSE_X 10
#define KH_CTL_MOUSE_Y 11
#define KH_CTL_FLAGS 12
#define KH_CTL_USER_DRAW 13
#define KH_CTL_USER_EVENT 14
#define KH_CTL_LABEL 15
#define KH_CTL_USER_DATA 16
#define KH_CTL_PANEL 17
#define KH_CTL_PANEL_FUNCTIONS 18
#define KH_CTL_RANGE_MIN 19
#define KH_CTL_RANGE_MAX 20
#define KH_CTL_ACTIVATE 21
#define KH_CTL_MOUSE_BUTTON 22

/* Bits of a control's KH_CTL_FLAGS, read only. */
#define KH_CTL_FLAG_DISABLED 0x100
#define KH_CTL_FLAG_INVISIBLE 0x200

/* Draw modes (the host's DrMode codes). */
#define KH_PAN_DRAW_ERASE 0
#define KH_PAN_DRAW_RENDER 1
#define KH_PAN_DRAW_GHOST 2
#define KH_PAN_DRAW_REFRESH 3

/* Choice layouts of a KhPanChoiceDesc (the host's MxType codes). */
#define KH_PAN_CHOICE_HORIZONTAL 0
#define KH_PAN_CHOICE_VERTICAL 1
#define KH_PAN_CHOICE_POP_DOWN 2

/* Open flags (the host's PANF_ bits). Without KH_PAN_OPEN_BLOCKING the
 * panel stays open after open returns. */
#define KH_PAN_OPEN_BLOCKING 0x1
#define KH_PAN_OPEN_CANCEL 0x2
#define KH_PAN_OPEN_FRAME 0x4
#define KH_PAN_OPEN_MOUSE_TRAP 0x8
#define KH_PAN_OPEN_PASS_ALL_KEYS 0x10
#define KH_PAN_OPEN_ABORT 0x20
#define KH_PAN_OPEN_NO_BUTTONS 0x40
#define KH_PAN_OPEN_RESIZE 0x80

/* Flags of the service's handle (the host's EVNT_ bits). */
#define KH_PAN_EVENTS_BLOCKING 0x1
#define KH_PAN_EVENTS_ALL 0x2

/* The host's LWValString: the module's buffer of `length` bytes. */
typedef struct KhPanStringValue {
    int type;
    char *buffer;
    int length;
} KhPanStringValue;

/* The host's LWValInt. */
typedef struct KhPanIntValue {
    int type;
    int value;
    int defaultValue;
} KhPanIntValue;

/* The host's LWValFloat. */
typedef struct KhPanFloatValue {
    int type;
    double value;
    double defaultValue;
} KhPanFloatValue;

/* The host's LWValIVector. */
typedef struct KhPanIntVectorValue {
    int type;
    int value[3];
    int defaultValue;
} KhPanIntVectorValue;

/* The host's LWValFVector. */
typedef struct KhPanFloatVectorValue {
    int type;
    double value[3];
    double defaultValue;
} KhPanFloatVectorValue;

/* The host's LWValCustom. */
typedef struct KhPanCustomValue {
    int type;
    int value[4];
} KhPanCustomValue;

/* The host's LWValPointer. */
typedef struct KhPanPointerValue {
    int type;
    void *pointer;
} KhPanPointerValue;

/* The host's LWValue: the caller names the type, the callee reads or writes
 * the member of that type. */
typedef union KhPanValue {
    int type;
    KhPanStringValue string;
    KhPanIntValue integer;
    KhPanFloatValue real;
    KhPanIntVectorValue intVector;
    KhPanFloatVectorValue floatVector;
    KhPanPointerValue pointer;
    KhPanCustomValue custom;
} KhPanValue;

/** The number of entries of a list or custom popup. `data` is the panel's
 *  user data (KH_PAN_USER_DATA). */
typedef int (*KhPanListCountFunc)(void *data);
/** The text of an entry of a one-column list or custom popup; the module
 *  keeps it until the next call. */
typedef const char *(*KhPanListNameFunc)(void *data, int index);
/** The text of a cell of a multi-column list (rows 0-based), kept by the
 *  module until the next call; NULL shows nothing. Row -1 asks for the
 *  column's title. */
typedef const char *(*KhPanListCellFunc)(void *data, int row, int column);
/** The pixel width of a multi-column list's column; 0 ends the columns (at
 *  most 8). */
typedef int (*KhPanListColumnWidthFunc)(void *data, int column);
/** Tree callbacks, declared for the description's size only. */
typedef int (*KhPanTreeCountFunc)(void *data, void *node);
typedef void *(*KhPanTreeLeafFunc)(void *data, void *node, int index);
typedef char *(*KhPanTreeInfoFunc)(void *data, void *node, int *nodeFlags);
typedef void (*KhPanTreeMoveFunc)(void *data, void *node, void *parentNode, int index);

/* The host's LWPanStringDesc. */
typedef struct KhPanStringDesc {
    int type;
    int width;
} KhPanStringDesc;

/* The host's LWPanChoiceDesc: `items` ends with NULL and must stay valid as
 * long as the control lives. */
typedef struct KhPanChoiceDesc {
    int type;
    const char **items;
    int vertical;
} KhPanChoiceDesc;

/* The host's LWPanTextDesc. */
typedef struct KhPanTextDesc {
    int type;
    const char **text;
} KhPanTextDesc;

/* The host's LWPanRangeDesc. */
typedef struct KhPanRangeDesc {
    int type;
    int width;
    int min;
    int max;
} KhPanRangeDesc;

/* The host's LWPanAreaDesc. */
typedef struct KhPanAreaDesc {
    int type;
    int width;
    int height;
} KhPanAreaDesc;

/* The host's LWPanLWItemDesc. */
typedef struct KhPanItemDesc {
    int type;
    void *global;
    int itemType;
    char **list;
    int count;
    int width;
} KhPanItemDesc;

/* The host's LWPanPopupDesc. */
typedef struct KhPanPopupDesc {
    int type;
    int width;
    KhPanListCountFunc count;
    KhPanListNameFunc name;
} KhPanPopupDesc;

/* The host's LWPanListBoxDesc: `width` in pixels, `visibleRows` rows in
 * view, `top` the first row in view. */
typedef struct KhPanListBoxDesc {
    int type;
    int width;
    int visibleRows;
    int top;
    KhPanListCountFunc count;
    KhPanListNameFunc name;
} KhPanListBoxDesc;

/* The host's LWPanMultiListBoxDesc. */
typedef struct KhPanMultiListDesc {
    int type;
    int width;
    int visibleRows;
    int top;
    KhPanListCountFunc count;
    KhPanListCellFunc cell;
    KhPanListColumnWidthFunc columnWidth;
} KhPanMultiListDesc;

/* The host's LWPanXPanDesc: `form` is a form panel ("LWXPanel 2") that the
 * module keeps owning. */
typedef struct KhPanFormDesc {
    int type;
    int width;
    int height;
    void *form;
} KhPanFormDesc;

/* The host's LWPanTreeDesc. */
typedef struct KhPanTreeDesc {
    int type;
    int width;
    int height;
    KhPanTreeCountFunc count;
    KhPanTreeLeafFunc leaf;
    KhPanTreeInfoFunc info;
    KhPanTreeMoveFunc move;
} KhPanTreeDesc;

/* The host's LWPanControlDesc: `type` names the member the host reads. */
typedef union KhPanControlDesc {
    int type;
    KhPanStringDesc string;
    KhPanChoiceDesc choice;
    KhPanTextDesc text;
    KhPanRangeDesc range;
    KhPanAreaDesc area;
    KhPanItemDesc item;
    KhPanPopupDesc popup;
    KhPanListBoxDesc listBox;
    KhPanFormDesc formPanel;
    KhPanTreeDesc tree;
    KhPanMultiListDesc multiList;
} KhPanControlDesc;

/** A click or a new value on a control (KH_CTL_USER_EVENT); `userData`
 *  is the control's (KH_CTL_USER_DATA). */
typedef void (*KhPanControlEventFunc)(KhClassicControl *control, void *userData);
/** The module's drawing of a control (KH_CTL_USER_DRAW). */
typedef void (*KhPanControlDrawFunc)(KhClassicControl *control, void *userData, int drawMode);
/** The module's drawing of the panel (KH_PAN_USER_DRAW). */
typedef void (*KhPanDrawFunc)(KhClassicPanel *panel, void *userData, int drawMode);
/** Panel open, close and activation (KH_PAN_USER_OPEN, ...). */
typedef void (*KhPanHookFunc)(KhClassicPanel *panel, void *userData);
/** A key (KH_PAN_USER_KEYS); the host's LWDualKey. */
typedef int (*KhPanKeyFunc)(KhClassicPanel *panel, void *userData, unsigned short key);
/** A mouse button or move (KH_PAN_MOUSE_BUTTON, ...): qualifiers, x, y. */
typedef void (*KhPanMouseFunc)(KhClassicPanel *panel, void *userData, int qualifiers, int x, int y);

/* The host's LWControl: a control the host made, with its own functions.
 * Each function takes the control itself. */
struct KhClassicControl {
    void (*draw)(KhClassicControl *control, int drawMode);
    /** Writes the attribute into the member of `value` that `value->type` names. */
    void (*get)(KhClassicControl *control, int tag, KhPanValue *value);
    void (*set)(KhClassicControl *control, int tag, KhPanValue *value);
    void *hostData;
};

/* The host's LWPanelFuncs ("LWPanelServices 2"). */
typedef struct KhClassicPanelService {
    /** A new panel the module owns until it calls destroy; NULL when none can
     *  be made. `functions` is this table or NULL. */
    KhClassicPanel *(*create)(const char *title, void *functions);
    void (*destroy)(KhClassicPanel *panel);
    /** Shows the panel (KH_PAN_OPEN_ flags); non-zero when shown. */
    int (*open)(KhClassicPanel *panel, int flags);
    /** Runs the panel's pending input after a non-blocking open. */
    int (*handle)(KhClassicPanel *panel, int flags);
    /** Draws the whole panel (a KH_PAN_DRAW_ mode). */
    void (*draw)(KhClassicPanel *panel, int drawMode);
    void (*close)(KhClassicPanel *panel);
    /** Reads or writes a KH_PAN_ attribute; see there for what `value` is. */
    void (*get)(KhClassicPanel *panel, int tag, void *value);
    void (*set)(KhClassicPanel *panel, int tag, void *value);
    /** A new control of the host's type name ("ButtonControl", "PopupControl",
     *  "TabChoiceControl", "MultiListBoxControl", "XPanelControl", ...)
     *  described by `desc`; the panel owns it. NULL when the type is unknown
     *  or the control cannot be made. */
    KhClassicControl *(*addControl)(KhClassicPanel *panel, const char *typeName, KhPanControlDesc *desc,
                                    const char *label);
    /** The control after `control` (the first for NULL), or NULL. */
    KhClassicControl *(*nextControl)(KhClassicPanel *panel, KhClassicControl *control);
    void *drawFunctions; /* the host's DrawFuncs */
    void *userData;      /* the module's, shared by every user of the table */
    /** The global function the host's file requesters look services up with. */
    KhGlobalFunc global;
} KhClassicPanelService;

#ifdef __cplusplus
}
#endif
#endif

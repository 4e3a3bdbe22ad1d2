/* Form panels ("LWXPanel 2"): a panel is made from a control array, given a
 * data description and configured by hint arrays; the host keeps the values
 * of a form panel and tells the module about changes through the change
 * notification named in a hint. */
#ifndef KESTRANO_HOSTAPI_FORM_PANELS_H
#define KESTRANO_HOSTAPI_FORM_PANELS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Panel kinds of create: a view shows values the module keeps (through the
 * get and set functions of describe), a form keeps them itself. */
#define KH_XPANEL_VIEW 1
#define KH_XPANEL_FORM 2

/* Events of the change notification (the host's LWXPEventTypes). */
#define KH_PANEL_EVENT_TRACK 1
#define KH_PANEL_EVENT_VALUE 2
#define KH_PANEL_EVENT_HIT 3
#define KH_PANEL_EVENT_FOCUS 4
#define KH_PANEL_EVENT_LOSE_FOCUS 5

/* Answers of a change notification (the host's LWXPRefreshCode). */
#define KH_PANEL_REDRAW_NONE 0
#define KH_PANEL_REDRAW_DEFAULT 1
#define KH_PANEL_REDRAW_ALL 2
#define KH_PANEL_REDRAW_FULL 3

/* Requester modes of an "sFileName" control. */
#define KH_REQUESTER_LOAD 0
#define KH_REQUESTER_SAVE 1
#define KH_REQUESTER_FOLDER 2

/* Hint tags. A hint array is a list of pointer-sized words: a tag, then its
 * arguments. The low seven bits of a tag count its fixed arguments; 0x80 means
 * a list of ids closed by a 0 word follows them. Ids and numbers travel as
 * pointer-sized integers. KH_XP_END closes the array. */
#define KH_XP_END 0x0u
#define KH_XP_CALL 0xDD002u
#define KH_XP_NEST 0x101u
#define KH_XP_LABEL 0x3D000B03u         /* id, text, 0 */
#define KH_XP_CLASS 0x3D000C02u         /* id, control type */
#define KH_XP_ADD 0x3D000D03u           /* id, control type, value id */
#define KH_XP_DELETE 0x3D000E01u        /* id */
#define KH_XP_CHANGE_NOTIFY 0x3D000F01u /* KhXPanelChangeNotifyFunc */
#define KH_XP_FOCUS 0x3D001201u
#define KH_XP_AUTO_RESTORE 0x3D001481u
#define KH_XP_DESTROY_NOTIFY 0x3D001302u /* KhXPanelDestroyNotifyFunc, 0 */
#define KH_XP_VALUE 0x3D006502u
#define KH_XP_LINK 0x3D006681u
#define KH_XP_IMMEDIATE_UPDATE 0x3D006781u
#define KH_XP_TRACK 0x3D006802u
#define KH_XP_ORIENT 0x3D00CB02u
#define KH_XP_MIN 0x3D014002u   /* control id, minimum */
#define KH_XP_MAX 0x3D014102u   /* control id, maximum */
#define KH_XP_STEP 0x3D014202u  /* control id, step */
#define KH_XP_RANGE 0x3D014304u /* control id, minimum, maximum, step */
#define KH_XP_HARD_MIN_MAX 0x3D014703u
#define KH_XP_CLEAR_MIN_MAX 0x3D014803u
#define KH_XP_SENSITIVITY 0x3D014402u
#define KH_XP_BUTTON_NOTIFY 0x3D015F02u
#define KH_XP_POPUP_COMMAND 0x3D016002u
#define KH_XP_POPUP_FUNCS 0x3D016203u /* control id, KhXPanelPopCountFunc, KhXPanelPopNameFunc */
#define KH_XP_INT_TRANSFORM 0x3D016303u
#define KH_XP_DRAW_FUNC 0x3D016502u
#define KH_XP_ZOOM_FUNC 0x3D016603u
#define KH_XP_TEXT_TRANSFORM_FUNC 0x3D016802u
#define KH_XP_STRING_LIST 0x3D014503u   /* control id, NULL-closed text array, 0 */
#define KH_XP_VECTOR_LABELS 0x3D017202u /* control id, array of three texts */
#define KH_XP_CONTROL_FRONT 0x3D017301u
#define KH_XP_CONTROL_CONFIG 0x3D017403u
#define KH_XP_REQUESTER_CONFIG 0x3D019105u /* control id, mode, title, filter, 0 */
#define KH_XP_ALIAS 0x3D01F481u
#define KH_XP_UNALIAS 0x3D01F581u
#define KH_XP_ENABLE 0x3D01F984u /* value id, message, 0, map; ids enabled by it; 0 */
#define KH_XP_GROUP 0x3D01FE81u  /* group id; member ids; 0 */
#define KH_XP_ORDER 0x3D01FF81u
#define KH_XP_STACK 0x3D020983u
#define KH_XP_TABS 0x3D020A81u /* tab set id; page group ids; 0 */
#define KH_XP_LEFT 0x3D021280u
#define KH_XP_NARROW 0x3D021380u
#define KH_XP_DIVIDER_ADD 0x3D021481u
#define KH_XP_DIVIDER_REMOVE 0x3D021581u
#define KH_XP_BORDER 0x3D021501u
#define KH_XP_DIALOG_TYPE 0x3D02BD01u

/** The host's LWXPanelID: a panel the host made. Opaque. */
typedef struct KhPanel KhPanel;

/** One word of a hint array (the host's LWXPanelHint). */
typedef void *KhPanelHint;

/* One control of create's array (the host's LWXPanelControl). An entry with
 * id 0 closes the array. */
typedef struct KhXPanelControl {
    unsigned int id;
    const char *label;
    const char *controlType; /* "sFileName", "integer", "iPopChoice", "vButton", ... */
} KhXPanelControl;

/* One value of describe's array (the host's LWXPanelDataDesc): a value with
 * the same id as a control is that control's value. Id 0 closes the array. */
typedef struct KhXPanelDataDesc {
    unsigned int id;
    const char *name;
    const char *dataType; /* "string", "integer", "float", "float3", "color", ... */
} KhXPanelDataDesc;

/* A view panel's value access (the host's LWXPanelGetFunc and LWXPanelSetFunc). */
typedef void *KhXPanelGetFunc(void *instance, unsigned int valueId);
typedef int KhXPanelSetFunc(void *instance, unsigned int valueId, void *value);

/** Called after the host destroyed a panel it closed itself (the host's
 *  LWXPanelDestroyNotifyFunc), with the panel's user data (id 0 of setData).
 *  The module must not destroy that panel again. */
typedef void KhXPanelDestroyNotifyFunc(void *panelData);

/** Called after the artist changed a value or pressed a button (the host's
 *  LWXPanelChangeNotifyFunc); answers a KH_PANEL_REDRAW_ code. */
typedef int KhXPanelChangeNotifyFunc(KhPanel *panel, unsigned int controlId, unsigned int valueId, int event);

/* A popup's choices asked for when the host needs them (the host's
 * LWXPanelPopCntFunc and LWXPanelPopNameFunc); `userData` is the control's
 * (setData with the control's id). */
typedef int KhXPanelPopCountFunc(void *userData);
typedef const char *KhXPanelPopNameFunc(void *userData, int index);

/* The host's LWXPanelFuncs. A form panel's values are read with formGet (a
 * pointer to the host's copy: int for "integer" data, double for "float",
 * three doubles for "float3" and "color", text for "string"; NULL for none)
 * and written with formSet (a pointer to the new value, which the host
 * copies). */
typedef struct KhFormPanelService {
    int version;
    const void *drawFuncs; /* the host's LWXPDrawFuncs, for drawn controls; never used */
    /** A new panel of a KH_XPANEL_ kind, which the module destroys (unless the
     *  host destroyed it and called the destroy notification); NULL when refused. */
    KhPanel *(*create)(int kind, KhXPanelControl *controls);
    void (*destroy)(KhPanel *panel);
    void (*describe)(KhPanel *panel, KhXPanelDataDesc *values, KhXPanelGetFunc *get, KhXPanelSetFunc *set);
    /** Applies a hint array; `id` 0 for the panel, else the control or group it applies to. */
    void (*hint)(KhPanel *panel, unsigned int id, KhPanelHint *hints);
    /** User data of a control, or of the panel for id 0. */
    void *(*getData)(KhPanel *panel, unsigned int id);
    void (*setData)(KhPanel *panel, unsigned int id, void *data);
    void *(*formGet)(KhPanel *panel, unsigned int valueId);
    void (*formSet)(KhPanel *panel, unsigned int valueId, void *value);
    void (*viewInstance)(KhPanel *panel, void *instance);
    void (*viewRefresh)(KhPanel *panel);
    /** Shows the panel modally; non-zero for OK. */
    int (*post)(KhPanel *panel);
    /** Shows the panel; it stays open after the call returns, until the artist
     *  closes it. Non-zero when shown. */
    int (*open)(KhPanel *panel);
} KhFormPanelService;

#ifdef __cplusplus
}
#endif
#endif

/* "LWXPanel 2" form panels. */
#ifndef KESTRANO_HOSTAPI_FORM_PANELS_H
#define KESTRANO_HOSTAPI_FORM_PANELS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Change notification events. */
#define KH_PANEL_EVENT_VALUE 1
#define KH_PANEL_EVENT_TRACK 2
#define KH_PANEL_EVENT_HIT 3

/* Control flags. */
#define KH_CONTROL_READ_ONLY 0x1u

/* Requester kinds for "sFileName" controls. */
#define KH_REQUESTER_LOAD 0
#define KH_REQUESTER_SAVE 1
#define KH_REQUESTER_FOLDER 2

/* Redraw answers of a change notification. */
#define KH_PANEL_REDRAW_NONE 0
#define KH_PANEL_REDRAW_ALL 2

typedef struct KhPanel KhPanel;

/** One control. `controlType` is one of the host's type names: "sFileName",
 *  "sInfo", "string", "iSliderText", "integer", "float", "float3", "color",
 *  "iPopChoice", "iPopTransform", "iBoolean", "vButton", ... */
typedef struct KhControlDef {
    unsigned int id;
    const char *label;
    const char *controlType;
    unsigned int flags;
} KhControlDef;

/** Called after the host changed a control's value or a button was pressed;
 *  returns a KH_PANEL_REDRAW_ answer. */
typedef int (*KhPanelNotifyFunc)(void *userData, unsigned int controlId, int event);
/** Asked for every control that has an enable rule; non-zero means enabled. */
typedef int (*KhPanelEnableFunc)(void *userData, unsigned int controlId);
/** Called once when the panel is destroyed, after which the host forgets `userData`. */
typedef void (*KhPanelClosedFunc)(void *userData);

typedef struct KhFormPanelService {
    void *host;
    /** A new panel the module owns until it calls destroy (or the host closes it,
     *  which calls the closed callback and then destroys it). */
    KhPanel *(*create)(void *host, const char *title, const KhControlDef *controls, int count);
    void (*destroy)(void *host, KhPanel *panel);
    void (*setCallbacks)(void *host, KhPanel *panel, void *userData, KhPanelNotifyFunc notify, KhPanelEnableFunc enable,
                         KhPanelClosedFunc closed);

    void (*setIntRange)(void *host, KhPanel *panel, unsigned int id, int min, int max, int step);
    void (*setFloatRange)(void *host, KhPanel *panel, unsigned int id, double min, double max, double step);
    void (*setChoices)(void *host, KhPanel *panel, unsigned int id, const char *const *choices, int count);
    void (*setFileRequester)(void *host, KhPanel *panel, unsigned int id, const char *title, const char *filter,
                             int kind);
    void (*addTab)(void *host, KhPanel *panel, const char *tabName, const unsigned int *ids, int count);
    void (*addGroup)(void *host, KhPanel *panel, const char *groupName, const unsigned int *ids, int count);
    /** The control follows the enable callback; `disabledMessage` is shown when
     *  the artist reaches for it while it is disabled. */
    void (*setEnableRule)(void *host, KhPanel *panel, unsigned int id, const char *disabledMessage);
    /** Names the three components of a vector control ("float3", ...). May be NULL. */
    void (*setComponentLabels)(void *host, KhPanel *panel, unsigned int id, const char *const labels[3]);

    int (*getInt)(void *host, KhPanel *panel, unsigned int id);
    void (*setInt)(void *host, KhPanel *panel, unsigned int id, int value);
    double (*getFloat)(void *host, KhPanel *panel, unsigned int id);
    void (*setFloat)(void *host, KhPanel *panel, unsigned int id, double value);
    void (*getVector)(void *host, KhPanel *panel, unsigned int id, double value[3]);
    void (*setVector)(void *host, KhPanel *panel, unsigned int id, const double value[3]);
    /** Copies the text into `buffer` (at most `size` bytes with the terminator); returns its full length. */
    int (*getString)(void *host, KhPanel *panel, unsigned int id, char *buffer, int size);
    void (*setString)(void *host, KhPanel *panel, unsigned int id, const char *text);

    /** Shows the panel; it stays open after the call returns, until the artist
     *  or the module closes it. Returns non-zero when shown. */
    int (*open)(void *host, KhPanel *panel);
    /** Asks the host to show the current values and enable states again. */
    void (*refresh)(void *host, KhPanel *panel);
} KhFormPanelService;

#ifdef __cplusplus
}
#endif
#endif

/* "LWPanelServices 2" classic panels. */
#ifndef KESTRANO_HOSTAPI_CLASSIC_PANELS_H
#define KESTRANO_HOSTAPI_CLASSIC_PANELS_H

#include "hostapi/form_panels.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "LWPanelServices 2" classic panels: the module places controls at pixel
 * positions, draws and erases them itself, and hears of clicks through one
 * event callback per control. Lists ask the module for their rows whenever
 * they are drawn. */

typedef struct KhClassicPanel KhClassicPanel;
typedef struct KhClassicControl KhClassicControl;

/* Open flags. */
#define KH_CLASSIC_OPEN_NONBLOCKING 0x40

/** A click or a new value on a control; `userData` is the panel's. */
typedef void (*KhClassicEventFunc)(void *userData, KhClassicControl *control);
/** The number of rows a list shows now. */
typedef int (*KhListCountFunc)(void *userData, KhClassicControl *control);
/** The text of one cell (rows 0-based), owned by the module until the next
 *  call; NULL shows nothing. Row -1 asks for the column's title. */
typedef const char *(*KhListTextFunc)(void *userData, KhClassicControl *control, int row, int column);
/** A click on a list: the row (-1 when the click selected none) and column. */
typedef void (*KhListSelectFunc)(void *userData, KhClassicControl *control, int row, int column);

typedef struct KhClassicPanelService {
    void *host;
    /** A new panel the module owns until it calls destroy; NULL when none can be made. */
    KhClassicPanel *(*create)(void *host, const char *title);
    void (*destroy)(void *host, KhClassicPanel *panel);
    void (*setSize)(void *host, KhClassicPanel *panel, int width, int height);
    /** Given to every event callback of the panel. */
    void (*setUserData)(void *host, KhClassicPanel *panel, void *userData);

    /** A row of tabs; its value is the chosen tab's index. */
    KhClassicControl *(*addTabChoice)(void *host, KhClassicPanel *panel, const char *label, const char *const *names,
                                      int count, KhClassicEventFunc event);
    /** A popup of choices; its value is the chosen index. */
    KhClassicControl *(*addPopup)(void *host, KhClassicPanel *panel, const char *label, const char *const *choices,
                                  int count, KhClassicEventFunc event);
    /** A list of `columns` columns of the given pixel widths, `width` pixels
     *  wide with `visibleRows` rows in view. */
    KhClassicControl *(*addList)(void *host, KhClassicPanel *panel, const char *label, int width, int visibleRows,
                                 const int *columnWidths, int columns, KhListCountFunc count, KhListTextFunc text,
                                 KhListSelectFunc select);
    KhClassicControl *(*addButton)(void *host, KhClassicPanel *panel, const char *label, KhClassicEventFunc event);
    /** Embeds a form panel ("XPanelControl"); the module keeps owning `form`. */
    KhClassicControl *(*addFormPanel)(void *host, KhClassicPanel *panel, const char *label, KhPanel *form);

    /** Places a control at panel pixels; new controls are placed by the host. */
    void (*move)(void *host, KhClassicControl *control, int x, int y);
    int (*getInt)(void *host, KhClassicControl *control);
    void (*setInt)(void *host, KhClassicControl *control, int value);
    /** Shows the control, or hides it while keeping its place and value. */
    void (*draw)(void *host, KhClassicControl *control);
    void (*erase)(void *host, KhClassicControl *control);
    /** Shows a control again (a list asks for its rows again). */
    void (*redrawControl)(void *host, KhClassicControl *control);
    /** Shows every drawn control again. */
    void (*redraw)(void *host, KhClassicPanel *panel);
    /** Shows the panel; with KH_CLASSIC_OPEN_NONBLOCKING it stays open after
     *  the call returns. Returns non-zero when shown. */
    int (*open)(void *host, KhClassicPanel *panel, int flags);
} KhClassicPanelService;

#ifdef __cplusplus
}
#endif
#endif

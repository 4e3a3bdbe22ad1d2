/* Handler servers: instances the host creates on items, keeps in scenes and
 * calls at every new time, and interface servers that give them panels. */
#ifndef KESTRANO_HOSTAPI_HANDLERS_H
#define KESTRANO_HOSTAPI_HANDLERS_H

#include "hostapi/panels.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *KhInstance;

/* Render modes handed to render init. */
#define KH_RENDER_INTERACTIVE 0
#define KH_RENDER_FINAL 1

/* What every handler's instance answers. The host owns an instance from create
 * to destroy: create's result is passed to every other call and freed only by
 * destroy, exactly once. Functions returning text give NULL for success or an
 * error text that the module owns. */
typedef struct KhInstanceFuncs {
    /** A new instance for the item the server is applied to (KH_NO_ITEM for
     *  servers without one); NULL with `*error` set when it cannot be made. */
    KhInstance (*create)(void *serverData, KhItemId item, const char **error);
    void (*destroy)(KhInstance instance);
    const char *(*copy)(KhInstance to, KhInstance from);
    const char *(*load)(KhInstance instance, const KhLoadState *state);
    const char *(*save)(KhInstance instance, const KhSaveState *state);
    /** One line for the host's lists, owned by the instance. */
    const char *(*describe)(KhInstance instance);
} KhInstanceFuncs;

typedef struct KhItemFuncs {
    /** Items the instance depends on, closed by KH_NO_ITEM; NULL for none. */
    const KhItemId *(*useItems)(KhInstance instance);
    /** Items were renumbered: pairs of old and new identifiers, closed by KH_NO_ITEM. */
    void (*changeId)(KhInstance instance, const KhItemId *pairs);
} KhItemFuncs;

typedef struct KhRenderFuncs {
    /** Before a render in a KH_RENDER_ mode; 0 for success. */
    int (*init)(KhInstance instance, int mode);
    void (*cleanup)(KhInstance instance);
    /** The scene moved to a frame and time; 0 for success. */
    int (*newTime)(KhInstance instance, int frame, double time);
} KhRenderFuncs;

/* One point of the item being displaced. */
typedef struct KhDisplacementAccess {
    double original[3];
    double source[3];
    unsigned int point;
} KhDisplacementAccess;

/* Displacement handler flags. */
#define KH_DISPLACE_WORLD 0x1u

/* The record a "DisplacementHandler" activation fills. */
typedef struct KhDisplacementHandler {
    KhInstanceFuncs instance;
    KhItemFuncs item;
    KhRenderFuncs render;
    void (*evaluate)(KhInstance instance, KhDisplacementAccess *access);
    unsigned int (*flags)(KhInstance instance);
} KhDisplacementHandler;

/* What an object replacement handler is asked while the host renders: the
 * object, the frame it shows and the one to come. The handler may name the
 * file to load for the new frame (NULL: none, the object stays as it is);
 * the text stays the module's and must stay valid until the next evaluate
 * of the same instance or its destroy. */
typedef struct KhObjectReplacementAccess {
    KhItemId object;
    int currentFrame;
    double currentTime;
    int newFrame;
    double newTime;
    const char *currentFileName;
    const char *newFileName;
    /** Non-zero: load the new file even when it is the current one. */
    int force;
} KhObjectReplacementAccess;

/* The record an "ObjReplacementHandler" activation fills. */
typedef struct KhObjectReplacementHandler {
    KhInstanceFuncs instance;
    KhItemFuncs item;
    void (*evaluate)(KhInstance instance, KhObjectReplacementAccess *access);
} KhObjectReplacementHandler;

/* The record an interface activation ("DisplacementInterface", ...) gets.
 * The host sets `instance`; the module sets `panel` to a form panel it made
 * for that instance (the instance keeps owning it), which the host opens. */
typedef struct KhInterface {
    KhInstance instance;
    KhPanel *panel;
    /** An options requester instead of a panel; NULL when there is none. */
    int (*options)(KhInstance instance);
    /** A command for the instance; NULL when there is none. */
    const char *(*command)(KhInstance instance, const char *text);
} KhInterface;

#ifdef __cplusplus
}
#endif
#endif

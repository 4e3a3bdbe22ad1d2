/* Handler servers: instances the host creates on items, keeps in scenes and
 * calls at every new time, and interface servers that give them panels.
 *
 * A handler's activation receives the host's record of its class. The record
 * holds pointers to tables the host allocated (instance, item and render
 * functions): the module fills the tables through those pointers and sets the
 * record's own function members, and never replaces a pointer. */
#ifndef KESTRANO_HOSTAPI_HANDLERS_H
#define KESTRANO_HOSTAPI_HANDLERS_H

#include "hostapi/panels.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's LWInstance. */
typedef void *KhInstance;

/* Render modes handed to render init (the host's LWINIT_ codes). */
#define KH_RENDER_INTERACTIVE 0
#define KH_RENDER_FINAL 1

/* The host's LWInstanceFuncs: what every handler's instance answers. The host
 * owns an instance from create to destroy: create's result is passed to every
 * other call and freed only by destroy, exactly once. Functions returning
 * text give NULL for success or an error text that the module owns (the
 * host's LWError). */
typedef struct KhInstanceFuncs {
    /** The host's; handed back to create. */
    void *priv;
    /** A new instance. `context` is what the class names: the item the server
     *  is applied to for item handlers, the node for node handlers, NULL for
     *  master handlers. NULL with `*error` set when it cannot be made. */
    KhInstance (*create)(void *priv, void *context, const char **error);
    void (*destroy)(KhInstance instance);
    const char *(*copy)(KhInstance to, KhInstance from);
    const char *(*load)(KhInstance instance, const KhLoadState *state);
    const char *(*save)(KhInstance instance, const KhSaveState *state);
    /** One line for the host's lists, owned by the instance (descln). */
    const char *(*describe)(KhInstance instance);
} KhInstanceFuncs;

/* The host's LWNameChangeData: an item was renamed. */
typedef struct KhNameChange {
    const char *oldName;
    const char *newName;
    KhItemId item;
} KhNameChange;

/* The host's LWItemFuncs. */
typedef struct KhItemFuncs {
    /** Items the instance depends on, closed by KH_NO_ITEM; NULL for none. */
    const KhItemId *(*useItems)(KhInstance instance);
    /** Items were renumbered: pairs of old and new identifiers, closed by KH_NO_ITEM. */
    void (*changeId)(KhInstance instance, const KhItemId *pairs);
    void (*changeName)(KhInstance instance, const KhNameChange *change);
} KhItemFuncs;

/* The host's LWRenderFuncs. */
typedef struct KhRenderFuncs {
    /** Before a render in a KH_RENDER_ mode; NULL for success, else an error text. */
    const char *(*init)(KhInstance instance, int mode);
    void (*cleanup)(KhInstance instance);
    /** The scene moved to a frame and time; NULL for success, else an error text. */
    const char *(*newTime)(KhInstance instance, int frame, double time);
} KhRenderFuncs;

/* The host's LWDisplacementAccess: one point of the item being displaced. */
typedef struct KhDisplacementAccess {
    /** The point as the object holds it, untouched by any handler. */
    double original[3];
    /** Where the point is now; the handler moves it. */
    double source[3];
    /** The host's identifier of the point (its LWPntID). */
    void *point;
    /** The host's mesh of the object (its LWMeshInfo). */
    struct KhMeshInfo *info;
    /** The point's normal in the world, where the handler asked for normals. */
    double worldNormal[3];
} KhDisplacementAccess;

/* Displacement handler flags (the host's LWDMF_ bits). */
#define KH_DISPLACE_WORLD 0x1u

/* The host's LWDisplacementHandler: the record a "DisplacementHandler"
 * activation fills. */
typedef struct KhDisplacementHandler {
    KhInstanceFuncs *inst;
    KhItemFuncs *item;
    KhRenderFuncs *rend;
    void (*evaluate)(KhInstance instance, KhDisplacementAccess *access);
    unsigned int (*flags)(KhInstance instance);
} KhDisplacementHandler;

/* Replacement kinds of the host's LWOBJREP_ codes. */
#define KH_REPLACE_NONE 0
#define KH_REPLACE_PREVIEW 1
#define KH_REPLACE_RENDER 2

/* The host's LWObjReplacementAccess: what an object replacement handler is
 * asked while the host renders: the object, the frame it shows and the one to
 * come. The handler may name the file to load for the new frame (NULL: none,
 * the object stays as it is); the text stays the module's and must stay valid
 * until the next evaluate of the same instance or its destroy. */
typedef struct KhObjectReplacementAccess {
    KhItemId object;
    int currentFrame;
    int newFrame;
    double currentTime;
    double newTime;
    /** KH_REPLACE_ kinds of the current and the new geometry. */
    int currentType;
    int newType;
    const char *currentFileName;
    const char *newFileName;
    /** Non-zero: load the new file even when it is the current one. */
    int force;
} KhObjectReplacementAccess;

/* The host's LWObjReplacementHandler: the record an "ObjReplacementHandler"
 * activation fills. */
typedef struct KhObjectReplacementHandler {
    KhInstanceFuncs *inst;
    KhItemFuncs *item;
    void (*evaluate)(KhInstance instance, KhObjectReplacementAccess *access);
} KhObjectReplacementHandler;

/* The host's LWInterface: the record an interface activation
 * ("DisplacementInterface", ...) gets. The host sets `instance`; the module
 * sets `panel` to a form panel it made for that instance (the instance keeps
 * owning it), which the host opens, or `options`, which the host calls to let
 * the module show its own requester for the instance. */
typedef struct KhInterface {
    KhInstance instance;
    KhPanel *panel;
    /** NULL for success, else an error text; NULL when there is none. */
    const char *(*options)(KhInstance instance);
    /** A command for the instance; NULL when there is none. */
    const char *(*command)(KhInstance instance, const char *text);
} KhInterface;

#ifdef __cplusplus
}
#endif
#endif

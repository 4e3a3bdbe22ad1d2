/* Master handlers: one instance per scene that hears of what happens in the
 * scene, and the interface that opens its panel. */
#ifndef KESTRANO_HOSTAPI_MASTER_H
#define KESTRANO_HOSTAPI_MASTER_H

#include "hostapi/handlers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Event codes of a master event. */
#define KH_MASTER_EVENT_TIME_CHANGED 2
#define KH_MASTER_EVENT_SELECTION_CHANGED 3
#define KH_MASTER_EVENT_ITEM_CHANGED 258
#define KH_MASTER_EVENT_SCENE_LOADED 278
#define KH_MASTER_EVENT_SCENE_SAVING 279
#define KH_MASTER_EVENT_ITEM_ADDED 281
#define KH_MASTER_EVENT_ITEM_REMOVED 282
#define KH_MASTER_EVENT_SERVER_CHANGED 290

/* Server actions of KH_MASTER_EVENT_SERVER_CHANGED. */
#define KH_SERVER_APPLIED 1
#define KH_SERVER_REMOVED 2

/* What happened: item events carry the item; server events the server's
 * class, name and action. Everything is the host's, valid during the call. */
typedef struct KhMasterEvent {
    int code;
    KhItemId item;
    const char *serverClass;
    const char *serverName;
    int serverAction;
} KhMasterEvent;

/* The record a "MasterHandler" activation fills. Instances are made with
 * KH_NO_ITEM. */
typedef struct KhMasterHandler {
    KhInstanceFuncs instance;
    KhItemFuncs item;
    /** An event of the scene; 0 for success. */
    int (*event)(KhInstance instance, const KhMasterEvent *event);
    unsigned int (*flags)(KhInstance instance);
    int type;
} KhMasterHandler;

/* The record a "MasterInterface" activation gets: the module opens its own
 * classic panel for the instance during the activation. */
typedef struct KhMasterInterface {
    KhInstance instance;
} KhMasterInterface;

#ifdef __cplusplus
}
#endif
#endif

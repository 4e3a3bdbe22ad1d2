/* Master handlers: one instance per scene that hears of what happens in the
 * scene, and the interface that opens its panel. */
#ifndef KESTRANO_HOSTAPI_MASTER_H
#define KESTRANO_HOSTAPI_MASTER_H

#include "hostapi/handlers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Event codes of a master event (the host's LWEVNT_ codes). The item events
 * carry the item as their data, the scene events the scene file's name, the
 * server event a KhPluginChange; the others carry nothing. */
#define KH_MASTER_EVENT_TIME_CHANGED 2
#define KH_MASTER_EVENT_SELECTION_CHANGED 3
#define KH_MASTER_EVENT_ITEM_CHANGED 0x102
#define KH_MASTER_EVENT_SCENE_LOADED 0x116
#define KH_MASTER_EVENT_SCENE_SAVING 0x117
#define KH_MASTER_EVENT_ITEM_ADDED 0x119
#define KH_MASTER_EVENT_ITEM_REMOVED 0x11a
#define KH_MASTER_EVENT_SERVER_CHANGED 0x122

/* Server actions of KH_MASTER_EVENT_SERVER_CHANGED (the host's LWEVNT_PLUGIN_ codes). */
#define KH_SERVER_APPLIED 1
#define KH_SERVER_REMOVED 2

/* The host's LWEventNotifyPluginChange: the data of a server event. */
typedef struct KhPluginChange {
    const char *className;
    const char *serverName;
    unsigned int action;
} KhPluginChange;

/* The host's LWMasterAccess: what happened, and the host's command functions.
 * Everything is the host's, valid during the call. */
typedef struct KhMasterAccess {
    int eventCode;
    void *eventData;
    /** Handed back to the command functions. */
    void *data;
    /** The host's LWCommandCode of a command name. */
    int (*lookup)(void *data, const char *name);
    /** Runs a looked-up command on the host's DynaValue arguments (not used
     *  by this module: `argv` and `result` are left untyped). */
    int (*execute)(void *data, int command, int argc, const void *argv, void *result);
    /** Runs a command line; the host's command result code. */
    int (*evaluate)(void *data, const char *command);
} KhMasterAccess;

/* Master types (the host's LWMAST_ codes). */
#define KH_MASTER_SCENE 0
#define KH_MASTER_LAYOUT 1

/* The host's LWMasterHandler: the record a "MasterHandler" activation fills.
 * Instances are made with a NULL context. */
typedef struct KhMasterHandler {
    KhInstanceFuncs *inst;
    KhItemFuncs *item;
    /** A KH_MASTER_ type. */
    int type;
    /** An event of the scene; the host reads no meaning into the result. */
    double (*event)(KhInstance instance, const KhMasterAccess *access);
    unsigned int (*flags)(KhInstance instance);
} KhMasterHandler;

#ifdef __cplusplus
}
#endif
#endif

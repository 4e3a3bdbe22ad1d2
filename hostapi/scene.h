/* Items, scene and interface state: "LW Item Info 6", "LW Interface Info 7",
 * "LW Scene Info 9", "LW Time Info", "LW Camera Info 7", "LW Bone Info 5" and
 * "Directory Info". */
#ifndef KESTRANO_HOSTAPI_SCENE_H
#define KESTRANO_HOSTAPI_SCENE_H

#include <stdint.h>

#include "hostapi/envelopes.h"
#include "hostapi/item_id.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KH_ITEM_OBJECT 0
#define KH_ITEM_LIGHT 1
#define KH_ITEM_CAMERA 2
#define KH_ITEM_BONE 3

/* Item parameters of "LW Item Info 6" param: vectors at a time. */
#define KH_ITEM_PARAM_POSITION 1
#define KH_ITEM_PARAM_RIGHT 2
#define KH_ITEM_PARAM_UP 3
#define KH_ITEM_PARAM_FORWARD 4
#define KH_ITEM_PARAM_ROTATION 5
#define KH_ITEM_PARAM_SCALE 6
#define KH_ITEM_PARAM_PIVOT 7
#define KH_ITEM_PARAM_WORLD_POSITION 8

/* Item flags of "LW Interface Info 7". */
#define KH_ITEM_FLAG_SELECTED 0x1u

typedef struct KhItemService {
    void *host;
    /** The first item of a type (children of `parent` for bones), or KH_NO_ITEM. */
    KhItemId (*first)(void *host, int itemType, KhItemId parent);
    /** The next item of the same type, or KH_NO_ITEM after the last. */
    KhItemId (*next)(void *host, KhItemId item);
    /** The item's name, owned by the host; "" for an unknown item. */
    const char *(*name)(void *host, KhItemId item);
    /** KH_ITEM_ type, or -1 for an unknown item. */
    int (*type)(void *host, KhItemId item);
    KhItemId (*parent)(void *host, KhItemId item);
    /** Name of the item's `index`-th server (counted from 1) of a class, or NULL. */
    const char *(*serverName)(void *host, KhItemId item, const char *className, int index);
    /** A KH_ITEM_PARAM_ vector of the item at a time in seconds: the right, up
     *  and forward axes are unit vectors in world space. */
    void (*param)(void *host, KhItemId item, int param, double time, double value[3]);
    /** The item's own channel group. */
    KhChannelGroup *(*channelGroup)(void *host, KhItemId item);
} KhItemService;

typedef struct KhInterfaceService {
    void *host;
    void (*previewRange)(void *host, int *start, int *end);
    /** KH_ITEM_FLAG_ bits of an item. */
    unsigned int (*itemFlags)(void *host, KhItemId item);
    /** The item's display colour (red, green, blue, alpha, each 0 to 1) in
     *  a drawing state (1: as drawn unselected); zeros for an unknown item. */
    void (*itemColor)(void *host, KhItemId item, int state, float rgba[4]);
} KhInterfaceService;

typedef struct KhSceneService {
    void *host;
    const char *(*sceneName)(void *host);
    double (*framesPerSecond)(void *host);
    /** Non-zero while a render is under way. */
    int (*rendering)(void *host);
} KhSceneService;

typedef struct KhTimeService {
    void *host;
    double (*time)(void *host);
    int (*frame)(void *host);
} KhTimeService;

typedef struct KhDirectoryService {
    void *host;
    /** The folder of a kind ("Content"), owned by the host; NULL when unknown. */
    const char *(*directory)(void *host, const char *kind);
} KhDirectoryService;

typedef struct KhCameraService {
    void *host;
    /** The camera's horizontal and vertical field-of-view angles in radians
     *  at a time in seconds; 0 for an item that is not a camera. */
    void (*fovAngles)(void *host, KhItemId camera, double time, double *horizontal, double *vertical);
} KhCameraService;

/* Bone flags of "LW Bone Info 5". */
#define KH_BONE_ACTIVE 0x1u

typedef struct KhBoneService {
    void *host;
    /** KH_BONE_ bits of a bone; 0 for an item that is not a bone. */
    unsigned int (*flags)(void *host, KhItemId bone);
} KhBoneService;

#ifdef __cplusplus
}
#endif
/* The object services need the item identifier above. */
#include "hostapi/objects.h"

#endif

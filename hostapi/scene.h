/* Items, scene and interface state: "LW Item Info 6", "LW Interface Info 7",
 * "LW Scene Info 9", "LW Time Info", "LW Camera Info 7", "LW Bone Info 5" and
 * "Directory Info".
 *
 * The item, camera and bone services are tables of functions; the scene and
 * time services are records of data that the host keeps current while the
 * module runs, so a reader takes the values as they are at the moment it
 * reads them. The interface record mixes both. */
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

/* Drawing states of "LW Interface Info 7" itemColor. */
#define KH_ITEM_COLOR_CURRENT 0
#define KH_ITEM_COLOR_NORMAL 1
#define KH_ITEM_COLOR_SELECTED 2

/* The host's LWItemInfo. Every call answers safely for an unknown item:
 * no item, "", -1 or nothing written. */
typedef struct KhItemService {
    /** The first item of a type (bones: those of the object `parent`), or KH_NO_ITEM. */
    KhItemId (*first)(int itemType, KhItemId parent);
    /** The next item of the same type, or KH_NO_ITEM after the last. */
    KhItemId (*next)(KhItemId item);
    KhItemId (*firstChild)(KhItemId parent);
    KhItemId (*nextChild)(KhItemId parent, KhItemId previousChild);
    KhItemId (*parent)(KhItemId item);
    KhItemId (*target)(KhItemId item);
    KhItemId (*goal)(KhItemId item);
    /** KH_ITEM_ type, or -1 for an unknown item. */
    int (*type)(KhItemId item);
    /** The item's name, owned by the host. */
    const char *(*name)(KhItemId item);
    /** A KH_ITEM_PARAM_ vector of the item at a time in seconds: the right, up
     *  and forward axes are unit vectors in world space. */
    void (*param)(KhItemId item, int param, double time, double value[3]);
    unsigned int (*limits)(KhItemId item, int param, double minimum[3], double maximum[3]);
    const char *(*getTag)(KhItemId item, int tag);
    void (*setTag)(KhItemId item, int tag, const char *text);
    /** The item's own channel group. */
    KhChannelGroup *(*channelGroup)(KhItemId item);
    /** Name of the item's `index`-th server (counted from 1) of a class, or NULL. */
    const char *(*serverName)(KhItemId item, const char *className, int index);
    unsigned int (*serverFlags)(KhItemId item, const char *className, int index);
    void (*controller)(KhItemId item, int param, int types[3]);
    unsigned int (*flags)(KhItemId item);
    double (*lookAhead)(KhItemId item);
    double (*goalStrength)(KhItemId item, double time);
    void (*stiffness)(KhItemId item, int param, double value[3]);
    unsigned int (*axisLocks)(KhItemId item, int param);
    unsigned int (*maxLookSteps)(KhItemId item);
    double (*reliableDistance)(KhItemId item);
    unsigned int (*goalObjective)(KhItemId item);
    double (*ikFkBlending)(KhItemId item, double time);
    unsigned int (*ikInitialState)(KhItemId item);
    int (*ikInitialStateFrame)(KhItemId item, double time);
    unsigned int (*ikSoft)(KhItemId item, double time, unsigned int *distanceType, double *minimum, double *maximum);
    KhItemId (*pole)(KhItemId item);
    KhItemId (*sameItem)(KhItemId item, int param);
    double (*sameItemBlend)(KhItemId item, int param, double time);
    unsigned int (*sameItemBlendMethod)(KhItemId item, int param);
    unsigned int (*sameItemFlags)(KhItemId item, int param);
    unsigned int (*selected)(KhItemId item);
    void (*follow)(KhItemId item, int param, int follow[3], void *textures[3]);
    void (*controllerTransform)(KhItemId item, int param, double multiply[3], double add[3]);
} KhItemService;

/* The host's LWInterfaceInfo: Layout's interface state. The data fields are
 * kept current by the host. */
typedef struct KhInterfaceService {
    double currentTime;
    /** The selected items, ended by KH_NO_ITEM; owned by the host. */
    const KhItemId *selectedItems;
    /** KH_ITEM_FLAG_ bits of an item; 0 for an unknown item. */
    unsigned int (*itemFlags)(KhItemId item);
    int previewStart;
    int previewEnd;
    int previewStep;
    int dynamicUpdate;
    void (*schematicPosition)(KhItemId item, double *x, double *y);
    int (*itemVisibility)(KhItemId item);
    unsigned int displayFlags;
    unsigned int generalFlags;
    int boundingBoxThreshold;
    /** The item's colour as an index of the host's palette. */
    int (*itemColorIndex)(KhItemId item);
    void (*setItemColorIndex)(KhItemId item, int color);
    void (*setItemColorCustom)(KhItemId item, double *color);
    int alertLevel;
    int autoKeyCreate;
    void (*defaultItemTypeColor)(int itemType, float *color, int set);
    /** The item's display colour (red, green, blue, alpha, each 0 to 1) in a
     *  KH_ITEM_COLOR_ drawing state; zeros for an unknown item. */
    void (*itemColorRgba)(KhItemId item, unsigned int state, float rgba[4]);
    float (*itemIconScale)(KhItemId item);
} KhInterfaceService;

/* Rendering modes of "LW Scene Info 9" renderMode. */
#define KH_RENDERING_NONE 0
#define KH_RENDERING_SCENE 2
#define KH_RENDERING_FRAME 4

/* The host's LWSceneInfo: data the host fills and keeps current; the module
 * only reads it. */
typedef struct KhSceneInfo {
    const char *name;
    const char *filename;
    int numPoints;
    int numPolygons;
    int renderType;
    int renderOptions;
    int frameStart;
    int frameEnd;
    int frameStep;
    double framesPerSecond;
    int frameWidth;
    int frameHeight;
    double pixelAspect;
    int minSamplesPerPixel;
    int maxSamplesPerPixel;
    int limitedRegion[4];
    int recursionDepth;
    KhItemId (*renderCamera)(double time);
    int numThreads;
    const char *animationFilename;
    const char *rgbPrefix;
    const char *alphaPrefix;
    int antialiasing;
    int enhancedAntialiasing;
    int adaptiveSampling;
    float adaptiveThreshold;
    int filter;
    int doubleSidedAreaLights;
    int loadInProgress;
    int radiosityType;
    int radiosityIndirectBounceCount;
    int radiosityRaysPerEvaluation1;
    int radiosityRaysPerEvaluation2;
    double radiosityIntensity;
    double radiosityAngularTolerance;
    double radiosityMinimumPixelSpacing;
    double radiosityMaximumPixelSpacing;
    double radiosityMultiplier;
    const char *radiosityFilename;
    double causticsIntensity;
    int causticsAccuracy;
    int causticsSoftness;
    int radiosityFlags;
    double dynamicRangeMinimum;
    double dynamicRangeMaximum;
    double saturation;
    int pixelFilterForceMultithreaded;
    int hasMultithreadedFilters;
    int useZMinMax;
    double zMinimum;
    double zMaximum;
    /** A KH_RENDERING_ mode; KH_RENDERING_NONE while no render is under way. */
    int renderMode;
    int calculateAllNormals;
    int enableLensFlares;
    double lensFlareIntensity;
    int *buffersInUse;
    int animationPass;
    float rayCutoff;
    unsigned int shadingSamples;
    unsigned int lightSamples;
} KhSceneInfo;

/* The host's LWTimeInfo: the current time in seconds and frame, kept current. */
typedef struct KhTimeInfo {
    double time;
    int frame;
} KhTimeInfo;

/* The host's LWCameraInfo, through the last slot the module calls; later
 * versions only add slots after these. */
typedef struct KhCameraService {
    double (*zoomFactor)(KhItemId camera, double time);
    double (*focalLength)(KhItemId camera, double time);
    double (*focalDistance)(KhItemId camera, double time);
    double (*fStop)(KhItemId camera, double time);
    double (*blurLength)(KhItemId camera, double time);
    /** The camera's horizontal and vertical field-of-view angles in radians
     *  at a time in seconds; 0 for an item that is not a camera. */
    void (*fovAngles)(KhItemId camera, double time, double *horizontal, double *vertical);
} KhCameraService;

/* Bone flags of "LW Bone Info 5". */
#define KH_BONE_ACTIVE 0x1u

/* The host's LWBoneInfo. */
typedef struct KhBoneService {
    /** KH_BONE_ bits of a bone; 0 for an item that is not a bone. */
    unsigned int (*flags)(KhItemId bone);
    void (*restParam)(KhItemId bone, int param, double value[3]);
    double (*restLength)(KhItemId bone);
    void (*limits)(KhItemId bone, double *inner, double *outer);
    const char *(*weightMap)(KhItemId bone);
    double (*strength)(KhItemId bone);
    int (*falloff)(KhItemId bone);
    void (*jointCompensation)(KhItemId bone, double *self, double *parent);
    void (*muscleFlex)(KhItemId bone, double *self, double *parent);
    int (*type)(KhItemId bone);
    double (*twist)(KhItemId bone);
    int (*transform)(KhItemId bone, int transform, int relativeTo, float matrix[3][3], float position[3], float end[3]);
    void (*muscleBulge)(KhItemId bone, double *self, double *parent);
    void (*muscleBulgeMap)(KhItemId bone, void **self, void **parent);
    void (*displacementMap)(KhItemId bone, void **self, void **parent);
} KhBoneService;

/* The host's LWDirInfoFunc: "Directory Info" answers this function itself.
 * The folder of a kind ("Content"), owned by the host; NULL when unknown. */
typedef const char *(*KhDirectoryFunc)(const char *kind);

#ifdef __cplusplus
}
#endif
/* The object services need the item identifier above. */
#include "hostapi/objects.h"

#endif

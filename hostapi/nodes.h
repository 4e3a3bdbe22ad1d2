/* "NodeEditorFuncs 3", "NodeFuncs", "NodeInputFuncs 3" and "NodeOutputFuncs 2":
 * shading nodes placed in a surface's node editor. */
#ifndef KESTRANO_HOSTAPI_NODES_H
#define KESTRANO_HOSTAPI_NODES_H

#include "hostapi/envelopes.h"
#include "hostapi/handlers.h"
#include "hostapi/item_id.h"
#include "hostapi/surfaces.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's identifiers; each is a plain pointer the host hands out. */
typedef struct KhNode KhNode;
typedef struct KhNodeOutput KhNodeOutput;
typedef struct KhNodeInput KhNodeInput;
/* The value one evaluation asks a node for; set through NodeOutputFuncs. */
typedef struct KhNodeValue KhNodeValue;
/* The host's LWVertexIndexes (handed along, never read by the module). */
struct KhVertexIndexes;

/* Connection types of inputs and outputs (the host's ConnectionType), and the
 * values they carry. */
#define KH_CONNECTION_COLOR 1    /* three doubles */
#define KH_CONNECTION_SCALAR 2   /* one double */
#define KH_CONNECTION_VECTOR 3   /* three doubles */
#define KH_CONNECTION_INTEGER 4  /* one 32-bit int */
#define KH_CONNECTION_FUNCTION 5 /* the host's function record */
#define KH_CONNECTION_MATERIAL 6 /* the host's material record */

/* Preview types of a node in the editor. */
#define KH_NODE_PREVIEW_RENDER 0
#define KH_NODE_PREVIEW_CUSTOM 1
#define KH_NODE_PREVIEW_OFF 2

/* Events an input's event function is told of. */
#define KH_NODE_INPUT_CONNECT 0
#define KH_NODE_INPUT_DISCONNECT 1
#define KH_NODE_INPUT_NODE_DESTROYED 2

/* The spot's rendering calls. A ray that hits nothing gives a negative length. */
typedef double KhRayCastFunc(const double position[3], const double direction[3]);
typedef double KhRayTraceFunc(const double position[3], const double direction[3], double color[3]);
typedef int KhIlluminateFunc(void *light, const double position[3], double direction[3], double color[3]);

/* The host's LWNodalAccess: one shaded spot. The ray calls are there only
 * while the host renders with ray tracing at hand. */
typedef struct KhNodalAccess {
    int screenX, screenY;
    double objectPosition[3];
    double worldPosition[3];
    double geometricNormal[3];
    double normal[3];
    double unbumpedNormal[3];
    double raySource[3];
    double rayLength;
    double spotSize;
    double cosine;
    double bumpHeight;
    double objectTransform[9];
    double worldTransform[9];
    KhIlluminateFunc *illuminate;
    void *illuminateSample; /* illuminateSample */
    KhRayTraceFunc *rayTrace;
    KhRayCastFunc *rayCast;
    void *rayShade;     /* rayShade */
    void *rayTraceMode; /* rayTraceMode */
    int bounces;
    KhItemId sourceItem;
    KhItemId objectItem;
    int polygonIndex;
    void *points[4];
    float weights[4];
    float pointWorldPositions[4][3];
    void *polygon;
    double incomingEta;
    int threadIndex;
    int flags;
    void *randomData;
    void *randomFloat;            /* randomFloat */
    void *illuminateNormal;       /* illuminateNormal */
    void *illuminateSampleNormal; /* illuminateSampleNormal */
    double subSampleX, subSampleY;
    double rayDirection[3];
    void *rayTraceData;  /* rayTraceData */
    void *rayTraceShade; /* rayTraceShade */
    void *render;
    void *getBufferValue; /* getVal */
    void *setBufferValue; /* setVal */
    int outputSize;
    struct KhVertexIndexes *vertexIndexes;
    void *instance;
    void *samplerState;
    void *getSamplerRange; /* getSamplerRange */
    void *getSample2D;     /* getSample2D */
    void *getSample1D;     /* getSample1D */
} KhNodalAccess;

typedef int KhNodeInputEvent(void *userData, KhNodeInput *input, int event, int connectionType);

/* The host's LWNodeFuncs. */
typedef struct KhNodeService {
    const char *(*nodeName)(KhNode *node);
    const char *(*serverUserName)(KhNode *node);
    /** The node's channel group; its parents lead to the surface's group. */
    KhChannelGroup *(*channelGroup)(KhNode *node);
    void (*setNodeColor)(KhNode *node, int color[3]);
    void (*setNodeColor3)(KhNode *node, int red, int green, int blue);
    /** A KH_NODE_PREVIEW_ type. */
    void (*setPreviewType)(KhNode *node, int previewType);
    void (*updatePreview)(KhNode *node);
} KhNodeService;

/* The host's LWNodeInputFuncs, version 3. No server of the module has inputs. */
typedef struct KhNodeInputService {
    KhNodeInput *(*create)(KhNode *node, int connectionType, const char *name, KhNodeInputEvent *event);
    void (*destroy)(KhNode *node, KhNodeInput *input);
    int (*evaluate)(KhNodeInput *input, KhNodalAccess *access, void *value);
    int (*check)(KhNodeInput *input);
    KhNodeInput *(*first)(KhNode *node);
    KhNodeInput *(*next)(KhNodeInput *input);
    KhNodeInput *(*previous)(KhNodeInput *input);
    int (*count)(KhNode *node);
    KhNodeInput *(*byIndex)(KhNode *node, int index);
    int (*index)(KhNode *node, KhNodeInput *input);
    void (*disconnect)(KhNode *node, KhNodeInput *input);
    KhNode *(*node)(KhNodeInput *input);
    KhNodeOutput *(*connectedOutput)(KhNodeInput *input);
    const char *(*name)(KhNodeInput *input);
    KhNodeInput *(*createCustom)(KhNode *node, int connectionType, const char *name, KhNodeInputEvent *event,
                                 unsigned int customType, unsigned int size);
} KhNodeInputService;

/* The host's LWNodeOutputFuncs, version 2. */
typedef struct KhNodeOutputService {
    /** A new output of a KH_CONNECTION_ type on the node, owned by the node. */
    KhNodeOutput *(*create)(KhNode *node, int connectionType, const char *name);
    void (*destroy)(KhNode *node, KhNodeOutput *output);
    /** Hands the host the value of the output being evaluated: `data` points
     *  to the output's connection type's form, which the host copies. */
    void (*setValue)(KhNodeValue *value, void *data);
    void *(*getValue)(KhNodeValue *value);
    int (*getType)(KhNodeValue *value);
    KhNodeOutput *(*first)(KhNode *node);
    KhNodeOutput *(*next)(KhNodeOutput *output);
    KhNodeOutput *(*previous)(KhNodeOutput *output);
    int (*count)(KhNode *node);
    KhNodeOutput *(*byIndex)(KhNode *node, int index);
    int (*index)(KhNode *node, KhNodeOutput *output);
    KhNode *(*node)(KhNodeOutput *output);
    const char *(*name)(KhNodeOutput *output);
    KhNodeOutput *(*createCustom)(KhNode *node, int connectionType, const char *name, unsigned int customType,
                                  unsigned int size);
} KhNodeOutputService;

/* The host's LWNodeEditorFuncs, version 3, up to cleanup. */
typedef struct KhNodeEditorService {
    void *create;        /* create: takes the host's root node record */
    void *destroy;       /* destroy */
    void *rename;        /* rename */
    void *setUpdateFunc; /* setUpdateFunc */
    const char *(*copy)(KhNodeEditor *to, KhNodeEditor *from);
    const char *(*save)(KhNodeEditor *editor, const KhSaveState *state);
    const char *(*load)(KhNodeEditor *editor, const KhLoadState *state);
    const char *(*init)(KhNodeEditor *editor, int mode);
    /** Tells the editor's nodes of a new frame and time. */
    const char *(*newTime)(KhNodeEditor *editor, int frame, double time);
    void (*cleanup)(KhNodeEditor *editor);
} KhNodeEditorService;

/* The host's LWNodeHandler: the record a "NodeHandler" activation fills.
 * Nodes are made through the instance table's create, whose context is the
 * node. */
typedef struct KhNodeHandler {
    KhInstanceFuncs *inst;
    KhItemFuncs *item;
    KhRenderFuncs *rend;
    /** Evaluates one output at a spot: hands the output's value to the host
     *  through NodeOutputFuncs setValue on `value` (the host's KhNodeValue),
     *  or sets nothing to leave the host's default. */
    void (*evaluate)(KhInstance instance, const KhNodalAccess *access, KhNodeOutput *output, void *value);
    /** Draws the node's own preview of that size in the node editor. */
    void (*customPreview)(KhInstance instance, int width, int height);
    /** The image a node shows in the viewport's textures (the host's
     *  LWNodeOGLTextureOutput record, not used here); NULL for none. */
    void (*glTextureEvaluate)(KhInstance instance, const KhNodalAccess *access, void *textureOutput);
    unsigned int (*flags)(KhInstance instance);
} KhNodeHandler;

#ifdef __cplusplus
}
#endif
#endif

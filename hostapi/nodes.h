/* "NodeEditorFuncs 3", "NodeFuncs", "NodeInputFuncs 3" and "NodeOutputFuncs 2":
 * shading nodes placed in a surface's node editor. */
#ifndef KESTRANO_HOSTAPI_NODES_H
#define KESTRANO_HOSTAPI_NODES_H

#include "hostapi/envelopes.h"
#include "hostapi/handlers.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KhNode KhNode;
typedef struct KhNodeOutput KhNodeOutput;

/* Connection types of outputs and the values they carry. */
#define KH_CONNECTION_SCALAR 1  /* one double */
#define KH_CONNECTION_VECTOR 2  /* three doubles */
#define KH_CONNECTION_INTEGER 3 /* one 32-bit int */

typedef struct KhNodeService {
    void *host;
    /** The node's channel group; its parents lead to the surface's group. */
    KhChannelGroup *(*channelGroup)(void *host, KhNode *node);
    void (*setPreviewType)(void *host, KhNode *node, int previewType);
} KhNodeService;

typedef struct KhNodeOutputService {
    void *host;
    /** A new output of a KH_CONNECTION_ type on the node, owned by the node. */
    KhNodeOutput *(*create)(void *host, KhNode *node, int connectionType, const char *name);
    void (*destroy)(void *host, KhNode *node, KhNodeOutput *output);
} KhNodeOutputService;

/* The node editors of surfaces. */
typedef struct KhNodeEditorService {
    void *host;
    /** Tells the nodes of a surface's editor of a new frame and time. */
    void (*newTime)(void *host, struct KhSurface *surface, int frame, double time);
} KhNodeEditorService;

/* No built server uses it yet. */
typedef struct KhNodeInputService {
    void *host;
} KhNodeInputService;

/* One shaded spot. `rayInfo` is non-NULL whenever the host shades for real. */
typedef struct KhShadingAccess {
    double worldPosition[3];
    double normal[3];
    void *rayInfo;
} KhShadingAccess;

/* The host's LWNodeHandler: the record a "NodeHandler" activation fills.
 * Nodes are made through the instance table's create, whose context is the
 * node. */
typedef struct KhNodeHandler {
    KhInstanceFuncs *inst;
    KhItemFuncs *item;
    KhRenderFuncs *rend;
    /** Evaluates one output at a spot: writes the output's value (its
     *  connection type's form) into `value` and returns non-zero, or returns 0
     *  to leave the host's default. */
    int (*evaluate)(KhInstance instance, const KhShadingAccess *access, KhNodeOutput *output, void *value);
    /** Draws the node's own preview of that size in the node editor. */
    void (*customPreview)(KhInstance instance, int width, int height);
    unsigned int (*flags)(KhInstance instance);
} KhNodeHandler;

#ifdef __cplusplus
}
#endif
#endif

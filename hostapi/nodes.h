/* "NodeEditorFuncs 3", "NodeFuncs", "NodeInputFuncs 3" and "NodeOutputFuncs 2". */
#ifndef KESTRANO_HOSTAPI_NODES_H
#define KESTRANO_HOSTAPI_NODES_H
#ifdef __cplusplus
extern "C" {
#endif
/* No built server uses them yet; they gain operations as servers need them. */
typedef struct KhNodeEditorService { void *host; } KhNodeEditorService;
typedef struct KhNodeService { void *host; } KhNodeService;
typedef struct KhNodeInputService { void *host; } KhNodeInputService;
typedef struct KhNodeOutputService { void *host; } KhNodeOutputService;
#ifdef __cplusplus
}
#endif
#endif

#pragma once
// The module's way to the host's shading nodes and node editors ("NodeFuncs",
// "NodeOutputFuncs 2", "NodeEditorFuncs 3"). Every call answers safely
// (nothing or nullptr) when the host lacks the service or the slot.

#include "hostapi/nodes.h"

namespace kestrano::host {

/// A new output of a KH_CONNECTION_ type on the node, owned by the node; nullptr when refused.
KhNodeOutput *createNodeOutput(KhNode *node, int connectionType, const char *name);
/// The node's channel group, or nullptr.
KhChannelGroup *nodeChannelGroup(KhNode *node);
/// A KH_NODE_PREVIEW_ type.
void setNodePreviewType(KhNode *node, int previewType);
/// Hands the host the value of the output being evaluated, in its connection
/// type's form. For the shading path: one look-up, one call.
void setNodeOutputValue(KhNodeValue *value, const void *data);
/// Tells the nodes of a node editor of a new frame and time.
void nodeEditorNewTime(KhNodeEditor *editor, int frame, double time);

}  // namespace kestrano::host

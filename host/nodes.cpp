/*
 * Forwards node, output and editor calls to three separate host services, each looked up per call.
 * A call goes through only when the service, its slot and the node, value or editor are all
 * non-null.
 */
#include "host/nodes.h"

#include "host/host_services.h"

namespace kestrano::host {

KhNodeOutput *createNodeOutput(KhNode *node, int connectionType, const char *name) {
    const KhNodeOutputService *o = hostServices().nodeOutputs;
    // The name is passed on untested, so a null one reaches the host as it is.
    return o != nullptr && o->create != nullptr && node != nullptr ? o->create(node, connectionType, name) : nullptr;
}

KhChannelGroup *nodeChannelGroup(KhNode *node) {
    const KhNodeService *n = hostServices().nodes;
    return n != nullptr && n->channelGroup != nullptr && node != nullptr ? n->channelGroup(node) : nullptr;
}

void setNodePreviewType(KhNode *node, int previewType) {
    const KhNodeService *n = hostServices().nodes;
    // The functions without a result skip the call silently, so a caller cannot tell whether the
    // host received it.
    if (n != nullptr && n->setPreviewType != nullptr && node != nullptr)
        n->setPreviewType(node, previewType);
}

void setNodeOutputValue(KhNodeValue *value, const void *data) {
    const KhNodeOutputService *o = hostServices().nodeOutputs;
    // The host copies the value and never writes through the pointer.
    if (o != nullptr && o->setValue != nullptr && value != nullptr)
        o->setValue(value, const_cast<void *>(data));
}

void nodeEditorNewTime(KhNodeEditor *editor, int frame, double time) {
    const KhNodeEditorService *e = hostServices().nodeEditor;
    if (e != nullptr && e->newTime != nullptr && editor != nullptr)
        e->newTime(editor, frame, time);
}

}  // namespace kestrano::host

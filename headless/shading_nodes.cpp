/*
 * Places nodes made by module servers in surfaces' node editors and drives them through the
 * servers' callbacks. Placing a node stores its handler record, instance and serial on the
 * editor's node model, and the later calls work from that model, so no list of nodes is kept here.
 * Callbacks may change the editor's nodes while they run, so several methods hold a handle or
 * serial across a callback and look the node up again afterwards.
 */
#include "headless/shading_nodes.h"

#include <utility>
#include <vector>

#include "headless/callback_records.h"
#include "headless/host_error.h"
#include "hostapi/commands.h"
#include "hostapi/panels.h"
#include "hostapi/services.h"

namespace kestrano::headless {

ShadingNodes::ShadingNodes(Scene &scene, Surfaces &surfaces, NodeEditor &editor, ModuleServers &servers,
                           MessageLog &messages, FormPanels &panels, std::uint64_t &serials)
    : scene_(scene),
      surfaces_(surfaces),
      editor_(editor),
      servers_(servers),
      messages_(messages),
      panels_(panels),
      serials_(serials) {}

// The object, file, surface and server are checked before anything is changed, so a throw from
// these checks leaves the editor as it was. Surfaces are looked up by file name, so objects with
// the same file reach the same surface.
NodeModel &ShadingNodes::add(KhItemId object, const std::string &surfaceName, const std::string &server) {
    const SceneItem *item = scene_.find(object);
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("Nodes go into a surface of an object.");
    const std::string *file = surfaces_.objectFile(object);
    if (!file)
        throw HostError("The object " + item->name + " has no file name: set one first.");
    SurfaceModel *surface = surfaces_.find(*file, surfaceName);
    if (!surface)
        throw HostError("The object " + item->name + " has no surface " + surfaceName + ".");
    if (!servers_.has(KH_CLASS_NODE_HANDLER, server))
        throw HostError("No loaded module has the node " + server + ".");

    // The node has to exist before its instance, because create receives the node's handle as its
    // context. Until the end of this method it is provisional and is taken out again on failure.
    NodeModel &node = editor_.addNode(*surface, server);
    KhNodeHandler &record = newHandlerRecord<KhNodeHandler>(servers_.records());
    int activated =
        servers_.activate(KH_CLASS_NODE_HANDLER, server, ModuleServers::offeredVersion(KH_CLASS_NODE_HANDLER), &record);
    const char *error = nullptr;
    KhInstance instance = nullptr;
    // A node handler's context is its node.
    if (activated == KH_ACTIVATE_OK && record.inst->create)
        instance = record.inst->create(record.inst->priv, NodeEditor::handle(node), &error);
    // The create callback may have sent commands; the node is looked up again.
    NodeModel *placed = editor_.node(NodeEditor::handle(node));
    // Either half can be missing: an instance whose node has gone is destroyed, and a node left
    // without an instance is removed.
    if (!instance || !placed) {
        if (instance && record.inst->destroy)
            record.inst->destroy(instance);
        if (placed)
            editor_.removeNode(*placed);
        std::string reason = activated != KH_ACTIVATE_OK ? "activation gave " + std::to_string(activated)
                             : !record.inst->create      ? std::string("the server filled no node create callback")
                             : error                     ? std::string(error)
                                                         : std::string("the server made no node");
        if (error)
            messages_.add(MessageKind::Error, error, nullptr);
        throw HostError("The node " + server + " was not placed: " + reason + ".");
    }
    placed->handler = record;
    placed->instance = instance;
    // The serial is given only to a node that was placed, and newTime uses it to find the node
    // again.
    placed->serial = serials_++;
    return *placed;
}

NodeModel &ShadingNodes::named(std::string_view name) const {
    NodeModel *node = editor_.find(name);
    if (!node)
        throw HostError("There is no node " + std::string(name) + ".");
    return *node;
}

ShadeResult ShadingNodes::shade(std::string_view nodeName, std::string_view outputName,
                                const std::array<double, 3> &position, bool rayCalls) {
    NodeModel &node = named(nodeName);
    NodeOutputModel *output = node.output(outputName);
    if (!output)
        throw HostError("The node " + node.name + " has no output " + std::string(outputName) + ".");
    return editor_.shade(node, *output, position, rayCalls);
}

int ShadingNodes::edit(std::string_view nodeName) {
    NodeModel &node = named(nodeName);
    // The node's instance goes in as the first field, which tells the interface server what to
    // edit. The record is kept in the servers' store, not on this call's stack.
    KhInterface &local = servers_.records().keep(KhInterface{node.instance, nullptr, nullptr, nullptr});
    int activated = servers_.activate(KH_CLASS_NODE_INTERFACE, node.server,
                                      ModuleServers::offeredVersion(KH_CLASS_NODE_INTERFACE), &local);
    if (activated != KH_ACTIVATE_OK)
        throw HostError("The node's interface " + node.server + " gave " + std::to_string(activated) + ".");
    // An interface without a panel counts as success, with nothing to open.
    if (!local.panel)
        return KH_COMMAND_OK;
    NodeModel *still = editor_.node(NodeEditor::handle(node));
    if (!still)
        throw HostError("The node went away while its interface was activated.");
    // The panel is noted on the node before it is opened, so closePanel can find it later.
    still->panel = local.panel;
    KhFormPanelService *service = panels_.service();
    if (!service->open(local.panel))
        throw HostError("The node's interface gave a panel this host cannot open.");
    return KH_COMMAND_OK;
}

void ShadingNodes::remove(std::string_view nodeName) {
    NodeModel &node = named(nodeName);
    // The instance goes first, since destroying it needs the handler and panel held in the node
    // model.
    destroy(node);
    editor_.removeNode(node);
}

void ShadingNodes::closePanel(NodeModel &node) {
    if (!node.panel)
        return;
    // The node's pointer is cleared before the panel is closed, so a repeated call finds nothing
    // to do.
    FormPanelModel *panel = panels_.model(std::exchange(node.panel, nullptr));
    if (panel && panel->isOpen())
        panels_.close(panel);
}

void ShadingNodes::destroy(NodeModel &node) {
    closePanel(node);
    // Clearing the instance before the callback means it is destroyed at most once, even if
    // destroy is called for this node again.
    KhInstance instance = std::exchange(node.instance, nullptr);
    if (instance && node.handler.inst && node.handler.inst->destroy)
        node.handler.inst->destroy(instance);
}

// All panels are closed before the first instance is destroyed. The node models stay in the editor
// without an instance, and newTime passes over them.
void ShadingNodes::destroyAll() {
    for (const auto &node : editor_.nodes())
        closePanel(*node);
    // A destroy callback could remove nodes; the list is taken first.
    std::vector<KhNode *> handles;
    for (const auto &node : editor_.nodes())
        handles.push_back(NodeEditor::handle(*node));
    for (KhNode *handle : handles)
        if (NodeModel *node = editor_.node(handle))
            destroy(*node);
}

void ShadingNodes::newTime(int frame, double time) {
    // Serials are collected first because a newTime callback may change the node list. With
    // serials 4, 5 and 6, if node 4's callback removes 5, then 6 is still called; a node added
    // during the pass waits for the next one.
    std::vector<std::uint64_t> order;
    for (const auto &node : editor_.nodes())
        if (node->instance)
            order.push_back(node->serial);
    for (std::uint64_t serial : order)
        for (const auto &node : editor_.nodes())
            if (node->serial == serial) {
                if (node->instance && node->handler.rend && node->handler.rend->newTime)
                    node->handler.rend->newTime(node->instance, frame, time);
                // Leaving the inner loop right after the callback keeps it from stepping through a
                // list that the callback may have changed.
                break;
            }
}

}  // namespace kestrano::headless

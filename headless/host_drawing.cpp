// Custom objects drawing in viewport redraws, snapshots of a redraw, and
// shading nodes placed in surfaces' node editors.
#include <algorithm>
#include <utility>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/snapshot_png.h"
#include "hostapi/services.h"

namespace kestrano::headless {

// Activates the server and creates its instance on the item. The caller's entry is filled, and a
// serial used up, only on success; on failure it is left as it was.
bool Host::createCustomObject(KhItemId item, const std::string &name, AppliedServer &server)
{
    KhCustomObjectHandler &record = customObjectRecords_.emplace_back();
    KhInstance instance = activateAndCreate(KH_CLASS_CUSTOM_OBJECT_HANDLER, name, &record, record.instance, item);
    if (!instance)
        return false;
    server.name = name;
    server.serial = nextSerial_++;
    server.instance = instance;
    // What every handler answers is kept with the item's servers; the drawing
    // callbacks by the instance's serial.
    server.funcs.instance = record.instance;
    server.funcs.item = record.item;
    server.funcs.render = record.render;
    // Keyed by serial so that redraw() can find the drawing callbacks without holding a pointer
    // into the scene's lists.
    customObjects_[server.serial] = record;
    return true;
}

// Records one drawing of every viewport and returns the redraw count. With 2 viewports and 3
// instances there are up to 6 evaluate calls, the 3 for view 0 coming before those for view 1.
int Host::redraw()
{
    // A redraw inside a redraw (a drawing callback sending "RedrawNow") would
    // forget the calls of the one in progress: it is left out.
    if (drawingNow_)
        return drawing_.redraws();
    drawing_.beginRedraw();
    // Serials, not pointers: a drawing callback may send commands that change the scene.
    std::vector<std::pair<KhItemId, std::uint64_t>> order;
    // The list is fixed before any callback runs, so an instance created during this redraw is
    // first drawn in the next one.
    for (const SceneItem &item : scene_.items()) {
        auto servers = item.servers.find(KH_CLASS_CUSTOM_OBJECT_HANDLER);
        if (servers != item.servers.end())
            for (const AppliedServer &server : servers->second)
                if (server.instance)
                    order.emplace_back(item.id, server.serial);
    }
    drawingNow_ = true;
    for (int view = 0; view < viewports_; ++view)
        for (const auto &[id, serial] : order) {
            // Looked up afresh for each call, because an earlier callback may have destroyed this
            // instance. A missing instance, record or evaluate callback just skips the entry.
            auto funcs = customObjects_.find(serial);
            KhInstance instance = instanceOf(id, KH_CLASS_CUSTOM_OBJECT_HANDLER, serial);
            if (!instance || funcs == customObjects_.end() || !funcs->second.evaluate)
                continue;
            funcs->second.evaluate(instance, drawing_.access(view, id));
        }
    drawingNow_ = false;
    return drawing_.redraws();
}

// Finds an instance by serial among the item's servers of one class. A null answer covers a
// missing item, no servers of that class and an unknown serial, so callers must test it.
KhInstance Host::instanceOf(KhItemId item, const std::string &className, std::uint64_t serial) const
{
    const SceneItem *found = scene_.find(item);
    if (!found)
        return nullptr;
    auto servers = found->servers.find(className);
    if (servers == found->servers.end())
        return nullptr;
    for (const AppliedServer &server : servers->second)
        if (server.serial == serial)
            return server.instance;
    return nullptr;
}

// The range is checked before the count is stored, so a refused value keeps the old one.
void Host::setViewports(int count)
{
    if (count < 1 || count > kMaxViewports)
        throw HostError("A host has 1 to " + std::to_string(kMaxViewports) + " viewports, not " + std::to_string(count) + ".");
    viewports_ = count;
}

void Host::snapshot(const std::string &path, const RasterOptions &options, int view)
{
    // Views count from 0: with 2 viewports, 0 and 1 pass and 2 throws.
    if (view < 0 || view >= viewports_)
        throw HostError("There is no viewport " + std::to_string(view) + " (the host has " + std::to_string(viewports_) + ").");
    // Drawn anew so the picture shows the scene as it is now, not as it was at the last redraw.
    redraw();
    writeSnapshot(drawing_.callsOfView(view), path, options);
}

// Places a shading node in a surface, found through the object's file name and the surface's name.
// Object, file, surface and server are all checked before the node is made, so these errors leave
// the editor unchanged.
NodeModel &Host::addNode(KhItemId object, const std::string &surfaceName, const std::string &server)
{
    const SceneItem *item = scene_.find(object);
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("Nodes go into a surface of an object.");
    const std::string *file = surfaceModels_.objectFile(object);
    if (!file)
        throw HostError("The object " + item->name + " has no file name: set one first.");
    SurfaceModel *surface = surfaceModels_.find(*file, surfaceName);
    if (!surface)
        throw HostError("The object " + item->name + " has no surface " + surfaceName + ".");
    bool known = false;
    // Once one module has the server, the short circuit spares the remaining modules the search.
    for (const auto &module : modules_)
        known = known || module->findServer(KH_CLASS_NODE_HANDLER, server);
    if (!known)
        throw HostError("No loaded module has the node " + server + ".");

    NodeModel &node = nodeEditor_.addNode(*surface, server);
    // The record lives on the stack while the module fills it, and is copied into the node only
    // after creation succeeds.
    KhNodeHandler record{};
    int activated = activate(KH_CLASS_NODE_HANDLER, server, offeredVersion(KH_CLASS_NODE_HANDLER), &record);
    const char *error = nullptr;
    KhInstance instance = nullptr;
    if (activated == KH_ACTIVATE_OK && record.create)
        instance = record.create(nullptr, NodeEditor::handle(node), &error);
    // The create callback may have sent commands; the node is looked up again.
    NodeModel *placed = nodeEditor_.node(NodeEditor::handle(node));
    // Either half can be missing. An instance whose node has gone is destroyed here, since nothing
    // else holds it; a node left without an instance is taken out of the editor again.
    if (!instance || !placed) {
        if (instance && record.instance.destroy)
            record.instance.destroy(instance);
        if (placed)
            nodeEditor_.removeNode(*placed);
        // The earliest failure wins: a refused activation is reported before a missing create
        // callback, and that before the callback's own error text.
        std::string reason = activated != KH_ACTIVATE_OK ? "activation gave " + std::to_string(activated)
                             : !record.create                ? std::string("the server filled no node create callback")
                             : error                         ? std::string(error)
                                                             : std::string("the server made no node");
        if (error)
            messages_.add(MessageKind::Error, error, nullptr);
        throw HostError("The node " + server + " was not placed: " + reason + ".");
    }
    // The serial is given last, to a node that already has its handler and instance;
    // newTimeNodes() finds the node by it.
    placed->handler = record;
    placed->instance = instance;
    placed->serial = nextSerial_++;
    return *placed;
}

NodeModel &Host::nodeNamed(std::string_view name) const
{
    NodeModel *node = nodeEditor_.find(name);
    if (!node)
        throw HostError("There is no node " + std::string(name) + ".");
    return *node;
}

// Unknown node and output names throw, so the shading call below works on a pair that exists.
ShadeResult Host::shade(std::string_view nodeName, std::string_view outputName, const std::array<double, 3> &position)
{
    NodeModel &node = nodeNamed(nodeName);
    NodeOutputModel *output = node.output(outputName);
    if (!output)
        throw HostError("The node " + node.name + " has no output " + std::string(outputName) + ".");
    return nodeEditor_.shade(node, *output, position);
}

// Activates the interface of the node's server with a record that carries the node's instance,
// then opens the panel the server put there.
int Host::editNode(std::string_view nodeName)
{
    NodeModel &node = nodeNamed(nodeName);
    KhInterface &local = interfaceRecords_.emplace_back(KhInterface{node.instance, nullptr, nullptr, nullptr});
    int activated = activate(KH_CLASS_NODE_INTERFACE, node.server, offeredVersion(KH_CLASS_NODE_INTERFACE), &local);
    if (activated != KH_ACTIVATE_OK)
        throw HostError("The node's interface " + node.server + " gave " + std::to_string(activated) + ".");
    // An interface without a panel counts as success: there is simply nothing to open.
    if (!local.panel)
        return KH_COMMAND_OK;
    NodeModel *still = nodeEditor_.node(NodeEditor::handle(node));
    if (!still)
        throw HostError("The node went away while its interface was activated.");
    // Stored before the panel is opened, so that destroyNode() can close it together with the
    // node.
    still->panel = local.panel;
    KhFormPanelService *service = panels_.service();
    if (!service->open(service->host, local.panel))
        throw HostError("The node's interface gave a panel this host cannot open.");
    return KH_COMMAND_OK;
}

void Host::removeNode(std::string_view nodeName)
{
    NodeModel &node = nodeNamed(nodeName);
    // The destroy step comes first because it needs the panel and the handler kept in the node.
    destroyNode(node);
    nodeEditor_.removeNode(node);
}

// Closes the node's panel, then destroys its instance, in that order because an open panel may
// still call back into the instance. The node itself stays in the editor.
void Host::destroyNode(NodeModel &node)
{
    if (node.panel) {
        FormPanelModel *panel = panels_.model(std::exchange(node.panel, nullptr));
        if (panel && panel->isOpen())
            panels_.close(panel);
    }
    // The pointer is cleared before the callback runs, so a nested call for the same node finds
    // null and does not destroy the instance twice.
    KhInstance instance = std::exchange(node.instance, nullptr);
    if (instance && node.handler.instance.destroy)
        node.handler.instance.destroy(instance);
}

// Works in two passes: every panel is closed before the first instance is destroyed, so no panel
// is open while its node's instance goes away.
void Host::destroyNodes()
{
    for (const auto &node : nodeEditor_.nodes())
        if (node->panel) {
            FormPanelModel *panel = panels_.model(std::exchange(node->panel, nullptr));
            if (panel && panel->isOpen())
                panels_.close(panel);
        }
    // A destroy callback could remove nodes; the list is taken first.
    std::vector<KhNode *> handles;
    for (const auto &node : nodeEditor_.nodes())
        handles.push_back(NodeEditor::handle(*node));
    // Each handle is looked up again, and one whose node an earlier callback removed is skipped.
    for (KhNode *handle : handles)
        if (NodeModel *node = nodeEditor_.node(handle))
            destroyNode(*node);
}

// Tells each node of the new time, in the editor's order. Serials are collected first, so a node
// added by a callback is not told in this round and one removed by a callback finds no match.
void Host::newTimeNodes(int frame, double time)
{
    std::vector<std::uint64_t> order;
    for (const auto &node : nodeEditor_.nodes())
        if (node->instance)
            order.push_back(node->serial);
    for (std::uint64_t serial : order)
        for (const auto &node : nodeEditor_.nodes())
            if (node->serial == serial) {
                if (node->instance && node->handler.render.newTime)
                    node->handler.render.newTime(node->instance, frame, time);
                // Leaving the inner loop right after the callback matters: the callback may have
                // changed the node list, and stepping on through it could use an invalid iterator.
                break;
            }
}

} // namespace kestrano::headless
